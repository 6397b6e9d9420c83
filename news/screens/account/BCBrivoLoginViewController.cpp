#include "news/screens/account/BCBrivoLoginViewController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/services/service/BCClient.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Application.h"

CORE_DEFINE_CLASS(BCBrivoLoginViewController, BCBaseViewController)
CORE_DEFINE_CLASS(BCBrivoResetPasswordViewController, BCBaseViewController)
CORE_DEFINE_CLASS(BCBrivoChangePasswordViewController, BCBaseViewController)

namespace {

// The form fills the wrapper's view.
void embed(ui::ViewController& parent, const core::Ref<ui::ViewController>& child, ui::View& container) {
    parent.addChildViewController(child);
    child->view()->setFrame(container.bounds());
    child->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    container.addSubview(child->view());
    child->didMoveToParentViewController(&parent);
}

}  // namespace

void BCDismissPresented(ui::ViewController& host, bool animated, std::function<void()> completion) {
    if (ui::ViewController* presented = host.presentedViewController())
        presented->dismissViewController(animated, std::move(completion));
    else
        host.dismissViewController(animated, std::move(completion));
}

// ---- login -----------------------------------------------------------------------

core::Ref<BCBrivoLoginViewController> BCBrivoLoginViewController::initFromInstance(core::Ref<BCInstance> instance) {
    auto wrapper = std::make_shared<BCBrivoLoginViewController>();
    wrapper->instance_ = instance;
    wrapper->form_ = BCLoginViewController::initFromInstance(std::move(instance));
    wrapper->form_->setDelegate(std::static_pointer_cast<BCBrivoLoginViewController>(wrapper->ref()));
    return wrapper;
}

void BCBrivoLoginViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    embed(*this, form_, *view());
}

void BCBrivoLoginViewController::didLogin(BCLoginViewController&, const core::Ref<BCUser>& user) {
    if (auto d = delegate(); d && d->answersDidLogin()) d->didLogin(*this, user);
}

void BCBrivoLoginViewController::didCancel(BCLoginViewController&) {
    if (auto d = delegate(); d && d->answersDidCancel()) d->didCancel(*this);
}

std::string BCBrivoLoginViewController::registrationURLString() {
    auto host = BCClient::sharedClient()->hostURL();
    return (host ? host->absoluteString() : std::string()) +
           core::Bundle::mainBundle()->localizedString("registration_relative_url");
}

void BCBrivoLoginViewController::shouldCreateUserAccount(BCLoginViewController&) {
    auto url = core::URL::parse(registrationURLString());
    auto application = ui::Application::sharedApplication();
    if (url && application->canOpenURL(*url)) application->openURL(*url);
}

void BCBrivoLoginViewController::shouldResetPassword(BCLoginViewController& form) {
    auto reset = BCBrivoResetPasswordViewController::initWithInstance(instance_);
    reset->setOriginalUsername(form.username());
    reset->setDelegate(std::dynamic_pointer_cast<BCBrivoResetPasswordViewControllerDelegate>(ref()));
    presentViewController(reset, true);
}

void BCBrivoLoginViewController::didResetPasswordForUsername(BCBrivoResetPasswordViewController&,
                                                             const std::string& username,
                                                             const core::Ref<BCInstance>&) {
    form_->fill(core::Dictionary{{"login", core::Value(username)}});
    BCDismissPresented(*this, true);
}

void BCBrivoLoginViewController::didCancel(BCBrivoResetPasswordViewController&) { BCDismissPresented(*this, true); }

// ---- reset ------------------------------------------------------------------------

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
    embed(*this, form_, *view());
}

void BCBrivoResetPasswordViewController::didCancel(BCResetPasswordViewController&) {
    if (auto d = delegate_.lock(); d && d->answersDidCancel()) d->didCancel(*this);
}

void BCBrivoResetPasswordViewController::didResetPasswordForUsername(BCResetPasswordViewController&,
                                                                     const std::string& username) {
    if (auto d = delegate_.lock(); d && d->answersDidResetPassword())
        d->didResetPasswordForUsername(*this, username, instance_);
}

// ---- change ------------------------------------------------------------------------

core::Ref<BCBrivoChangePasswordViewController> BCBrivoChangePasswordViewController::initWithInstance(
    core::Ref<BCInstance> instance) {
    auto wrapper = std::make_shared<BCBrivoChangePasswordViewController>();
    wrapper->instance_ = instance;
    wrapper->form_ = BCChangePasswordViewController::initWithInstance(std::move(instance));
    wrapper->form_->setDelegate(std::static_pointer_cast<BCBrivoChangePasswordViewController>(wrapper->ref()));
    return wrapper;
}

void BCBrivoChangePasswordViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    setTitle(BCKitLocalizedString("Paramètres"));
    setupBackBarButtonItem();
    embed(*this, form_, *contentContainerView_);
    // The kit has no footer player: the footer takes no height.
    footerHeightLayoutConstraint_->setConstant(0);
}

void BCBrivoChangePasswordViewController::didCancel(BCChangePasswordViewController&) {
    if (auto* navigation = navigationController()) navigation->popViewController(true);
}

void BCBrivoChangePasswordViewController::didChangePassword(BCChangePasswordViewController&) {
    if (auto* navigation = navigationController()) navigation->popViewController(true);
}
