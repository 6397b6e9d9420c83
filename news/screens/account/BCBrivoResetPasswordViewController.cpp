/*
 * Implements the reset wrapper: it embeds the reset form over its whole view and passes the form's
 * cancel and reset on to its weakly held delegate, adding its instance to the reset.
 */
#include "news/screens/account/BCBrivoResetPasswordViewController.h"

CORE_DEFINE_CLASS(BCBrivoResetPasswordViewController, BCBaseViewController)

core::Ref<BCBrivoResetPasswordViewController> BCBrivoResetPasswordViewController::initWithInstance(
    core::Ref<BCInstance> instance) {
    return make<BCBrivoResetPasswordViewController>(std::move(instance),
                                                    &BCResetPasswordViewController::initWithInstance);
}

void BCBrivoResetPasswordViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    embedScreen(view().get());
}

void BCBrivoResetPasswordViewController::didCancel(BCResetPasswordViewController&) {
    // When the delegate is gone or does not answer, the cancel is dropped and the wrapper stays on
    // screen.
    if (auto d = delegate_.lock(); d && d->answersDidCancel()) d->didCancel(*this);
}

void BCBrivoResetPasswordViewController::didResetPasswordForUsername(BCResetPasswordViewController&,
                                                                     const std::string& username) {
    // The wrapper's own instance is added, so the delegate knows which instance the name belongs
    // to.
    if (auto d = delegate_.lock(); d && d->answersDidResetPassword())
        d->didResetPasswordForUsername(*this, username, instance_);
}
