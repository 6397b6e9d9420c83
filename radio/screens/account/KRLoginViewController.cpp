/*
 * Wraps the news kit's login form in a full-screen radio page that is delegate to the form and to
 * the two screens it presents. A tap on sign-up or reset presents that screen with this page as
 * its delegate. That screen's result comes back here, fills the form, and dismisses the presented
 * screen. A finished login is recorded with the attribution tracker before it is passed to this
 * page's own delegate, which is held weakly.
 */
#include "radio/screens/account/KRLoginViewController.h"

#include "platform/ui/core/Screen.h"
#include "radio/screens/account/KRAttributionTracker.h"

CORE_DEFINE_CLASS(KRLoginViewController, KRBaseViewController)

core::Ref<KRLoginViewController> KRLoginViewController::initFromInstance(core::Ref<BCInstance> instance) {
    return make<KRLoginViewController>(std::move(instance), &BCLoginViewController::initFromInstance);
}

// A plain full-screen view: the form fills it.
void KRLoginViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen()->bounds());
    root->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    setView(root);
}

void KRLoginViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    embedScreen(view().get());
}

// The name typed in the form is both the tracker's identifier and its display name, and tracking
// happens even when no delegate is set.
void KRLoginViewController::didLogin(BCLoginViewController& form, const core::Ref<BCUser>& user) {
    auto tracker = KRAttributionTracker::sharedTracker();
    std::string name = form.username();
    tracker->setUserIdentifier(name);
    tracker->setUserName(name);
    tracker->recordAction("login");
    // The delegate is held weakly, so if the presenter is gone the login is not reported.
    if (auto d = delegate()) d->loginViewControllerDidLogin(*this, user);
}

void KRLoginViewController::didCancel(BCLoginViewController&) {
    if (auto d = delegate()) d->loginViewControllerDidCancel(*this);
}

void KRLoginViewController::shouldCreateUserAccount(BCLoginViewController&) {
    auto screen = KRCreateAccountViewController::initFromInstance(instance_);
    // Making this page the delegate routes the sign-up's result to
    // createAccountControllerDidCreateUser or createAccountControllerDidCancel below.
    screen->setDelegate(std::static_pointer_cast<KRLoginViewController>(shared_from_this()));
    presentViewController(screen, true);
}

void KRLoginViewController::shouldResetPassword(BCLoginViewController& form) {
    auto screen = KRResetPasswordViewController::initFromInstance(instance_);
    screen->setOriginalUsername(form.username());
    screen->setDelegate(std::static_pointer_cast<KRLoginViewController>(shared_from_this()));
    presentViewController(screen, true);
}

void KRLoginViewController::createAccountControllerDidCreateUser(KRCreateAccountViewController&,
                                                                 const core::Dictionary& user,
                                                                 const core::Ref<BCInstance>&) {
    // "login" and "password" make the form log in at once.
    screen_->fill(user);
    dismissViewController(true);
}

void KRLoginViewController::createAccountControllerDidCancel(KRCreateAccountViewController&) {
    dismissViewController(true);
}

void KRLoginViewController::resetPasswordControllerDidReset(KRResetPasswordViewController&, const std::string& username,
                                                            const core::Ref<BCInstance>&) {
    // Only "login" is set here, while a sign-up passes both "login" and "password".
    screen_->fill(core::Dictionary{{"login", username}});
    dismissViewController(true);
}

void KRLoginViewController::resetPasswordControllerDidCancel(KRResetPasswordViewController&) {
    dismissViewController(true);
}
