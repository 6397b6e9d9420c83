/*
 * Wraps the news kit's reset-password form in a full-screen radio page and relays the form's two
 * outcomes to a weakly held delegate, adding the instance on a reset.
 */
#include "radio/screens/account/KRResetPasswordViewController.h"

#include "platform/ui/core/Screen.h"

CORE_DEFINE_CLASS(KRResetPasswordViewController, KRBaseViewController)

core::Ref<KRResetPasswordViewController> KRResetPasswordViewController::initFromInstance(
    core::Ref<BCInstance> instance) {
    return make<KRResetPasswordViewController>(std::move(instance), &BCResetPasswordViewController::initWithInstance);
}

// A plain full-screen view: the form fills it.
void KRResetPasswordViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen()->bounds());
    root->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    setView(root);
}

void KRResetPasswordViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    embedScreen(view().get());
}

void KRResetPasswordViewController::didCancel(BCResetPasswordViewController&) {
    // With no live delegate, the cancel is dropped.
    if (auto d = delegate_.lock()) d->resetPasswordControllerDidCancel(*this);
}

void KRResetPasswordViewController::didResetPasswordForUsername(BCResetPasswordViewController&,
                                                                const std::string& username) {
    // The reset name is passed on with the instance this page was built for, so the login screen
    // can show that name.
    if (auto d = delegate_.lock()) d->resetPasswordControllerDidReset(*this, username, instance_);
}
