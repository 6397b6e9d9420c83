/*
 * Implements the kit's login wrapper. It embeds the login form over its whole view and relays
 * login and cancel to its own delegate. It opens the registration page through the application for
 * account creation. It presents the reset wrapper, and a successful reset fills the form's login
 * entry with the reset name before that wrapper is dismissed.
 */
#include "news/screens/account/BCBrivoLoginViewController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/services/service/BCClient.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/core/Application.h"

CORE_DEFINE_CLASS(BCBrivoLoginViewController, BCBaseViewController)

void BCDismissPresented(ui::ViewController& host, bool animated, std::function<void()> completion) {
    if (ui::ViewController* presented = host.presentedViewController())
        presented->dismissViewController(animated, std::move(completion));
    else
        host.dismissViewController(animated, std::move(completion));
}

core::Ref<BCBrivoLoginViewController> BCBrivoLoginViewController::initFromInstance(core::Ref<BCInstance> instance) {
    return make<BCBrivoLoginViewController>(std::move(instance), &BCLoginViewController::initFromInstance);
}

void BCBrivoLoginViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    embedScreen(view().get());
}

void BCBrivoLoginViewController::didLogin(BCLoginViewController&, const core::Ref<BCUser>& user) {
    // Forwarded only while the delegate still lives and answers; otherwise the login ends with no
    // one told.
    if (auto d = delegate(); d && d->answersDidLogin()) d->didLogin(*this, user);
}

void BCBrivoLoginViewController::didCancel(BCLoginViewController&) {
    if (auto d = delegate(); d && d->answersDidCancel()) d->didCancel(*this);
}

std::string BCBrivoLoginViewController::registrationURLString() {
    auto host = BCClient::sharedClient()->hostURL();
    // Without a host URL, only the localized relative string remains.
    return (host ? host->absoluteString() : std::string()) +
           core::Bundle::mainBundle()->localizedString("registration_relative_url");
}

void BCBrivoLoginViewController::shouldCreateUserAccount(BCLoginViewController&) {
    auto url = core::URL::parse(registrationURLString());
    auto application = ui::Application::sharedApplication();
    // Nothing opens when the string does not parse or the application cannot open it, and the form
    // gets no feedback.
    if (url && application->canOpenURL(*url)) application->openURL(*url);
}

void BCBrivoLoginViewController::shouldResetPassword(BCLoginViewController& form) {
    auto reset = BCBrivoResetPasswordViewController::initWithInstance(instance_);
    // The name typed in the login form is copied before presenting, because the reset form reads
    // it when its view loads.
    reset->setOriginalUsername(form.username());
    // The wrapper itself becomes the reset's delegate, which holds it weakly.
    reset->setDelegate(std::dynamic_pointer_cast<BCBrivoResetPasswordViewControllerDelegate>(ref()));
    presentViewController(reset, true);
}

void BCBrivoLoginViewController::didResetPasswordForUsername(BCBrivoResetPasswordViewController&,
                                                             const std::string& username,
                                                             const core::Ref<BCInstance>&) {
    // The reset name goes into the login form's "login" entry, so the form shows the name just
    // reset.
    screen_->fill(core::Dictionary{{"login", core::Value(username)}});
    BCDismissPresented(*this, true);
}

// A cancelled reset is dismissed without touching the login form.
void BCBrivoLoginViewController::didCancel(BCBrivoResetPasswordViewController&) { BCDismissPresented(*this, true); }
