/*
 * Builds the kit's error screen: create gives the screen its own reachability monitor and keeps
 * hasInternetConnectivity current through a notification observer that holds only a weak
 * reference, so the observer never keeps the screen alive. The connection label is refreshed
 * through HSShowConnectionStatus when the view loads and whenever setError runs on a loaded view.
 * The destructor undoes the binding, stops the notifier and removes the observer.
 */
#include "news/screens/shell/BCErrorViewController.h"

#include "libs/bindings/HSConnectionStatus.h"
#include "libs/bindings/HSBindings.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/shell/BCLoadingViewController.h"
#include "news/services/resources/BCColors.h"

CORE_DEFINE_CLASS(BCErrorViewController, BCBaseViewController, [](core::ClassBuilder<BCErrorViewController>& c) {
    using C = BCErrorViewController;
    // Registers the flag as a named property of the class, the name that
    // setHasInternetConnectivity passes to setProperty.
    c.property("hasInternetConnectivity", &C::hasInternetConnectivity, &C::setHasInternetConnectivity);
})

core::Ref<BCErrorViewController> BCErrorViewController::create() {
    auto screen = std::make_shared<BCErrorViewController>();
    screen->reachability_ = net::Reachability::reachabilityForInternetConnection();
    screen->reachability_->startNotifier();
    // Seeds the flag before any change arrives; any status other than NotReachable counts as
    // connected.
    screen->setHasInternetConnectivity(screen->reachability_->currentReachabilityStatus() != net::NotReachable);
    core::WeakRef<BCErrorViewController> weak = screen;
    screen->token_ = core::NotificationCenter::defaultCenter().addObserver(
        net::kNetworkHSReachabilityChangedNotification, screen->reachability_.get(), [weak](const auto&) {
            if (auto self = weak.lock())
                self->setHasInternetConnectivity(self->reachability_->currentReachabilityStatus() != net::NotReachable);
        });
    return screen;
}

BCErrorViewController::~BCErrorViewController() {
    // Unbinds only when bound_ records that a binding was made.
    if (auto label = connectionStatusLabel(); label && bound_) HSBindings::unbind(*label, "text");
    if (reachability_) reachability_->stopNotifier();
    core::NotificationCenter::defaultCenter().removeObserver(token_);
}

void BCErrorViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    view()->setBackgroundColor(bc_backgroundColor());
    if (auto image = imageView()) image->setImage(BCLaunchImage());
    if (auto label = errorLabel()) {
        label->setFont(bc_boldFontWith(label->font() ? label->font()->pointSize() : 17));
        label->setTextColor(bc_brivoGrayColor());
    }
    if (auto label = connectionStatusLabel())
        label->setFont(bc_boldFontWith(label->font() ? label->font()->pointSize() : 15));
    showConnectionText();
}

void BCErrorViewController::setError(core::ErrorPtr error) {
    error_ = std::move(error);
    // Before the view loads the label does not exist yet; viewDidLoad shows the text then.
    if (isViewLoaded()) showConnectionText();
}

void BCErrorViewController::showConnectionText() {
    auto label = connectionStatusLabel();
    if (!label) return;
    HSShowConnectionStatus(*label, *this, error_, bound_,
                           [](const std::string& key) { return BCKitLocalizedString(key); });
}
