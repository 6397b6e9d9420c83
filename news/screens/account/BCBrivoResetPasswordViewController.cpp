#include "news/screens/account/BCBrivoResetPasswordViewController.h"

#include "platform/ui/controllers/ChildEmbedding.h"

CORE_DEFINE_CLASS(BCBrivoResetPasswordViewController, BCBaseViewController)

core::Ref<BCBrivoResetPasswordViewController> BCBrivoResetPasswordViewController::initWithInstance(
    core::Ref<BCInstance> instance) {
    auto wrapper = std::make_shared<BCBrivoResetPasswordViewController>();
    wrapper->instance_ = instance;
    wrapper->form_ = BCResetPasswordViewController::initWithInstance(std::move(instance));
    wrapper->form_->setDelegate(std::static_pointer_cast<BCBrivoResetPasswordViewController>(wrapper->ref()));
    return wrapper;
}

void BCBrivoResetPasswordViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    form_->setOriginalUsername(originalUsername_);
    ui::embedChildViewController(*this, form_, view().get());
}

void BCBrivoResetPasswordViewController::didCancel(BCResetPasswordViewController&) {
    if (auto d = delegate_.lock(); d && d->answersDidCancel()) d->didCancel(*this);
}

void BCBrivoResetPasswordViewController::didResetPasswordForUsername(BCResetPasswordViewController&,
                                                                     const std::string& username) {
    if (auto d = delegate_.lock(); d && d->answersDidResetPassword())
        d->didResetPasswordForUsername(*this, username, instance_);
}
