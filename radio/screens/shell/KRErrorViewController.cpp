/*
 * An error screen that keeps its own reachability monitor and mirrors it into the observable
 * hasInternetConnectivity property. create builds the object, then runs setUp, which starts the
 * monitor, seeds the flag from its current status and subscribes to its change notifications
 * through a weak reference; the destructor undoes all three. Loading and each appearance call
 * showStatus, which hands the stored error to HSShowConnectionStatus to fill the status label.
 */
#include "radio/screens/shell/KRErrorViewController.h"

#include "libs/bindings/HSConnectionStatus.h"
#include "libs/bindings/HSBindings.h"
#include "platform/core/files/Bundle.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/shell/KRLoadingViewController.h"

CORE_DEFINE_CLASS(KRErrorViewController, KRBaseViewController, [](core::ClassBuilder<KRErrorViewController>& c) {
    using C = KRErrorViewController;
    c.factory([] { return std::static_pointer_cast<core::Object>(C::create()); });
    c.property("hasInternetConnectivity", &C::hasInternetConnectivity, &C::setHasInternetConnectivity);
})

namespace {
// A function-local static, made on first use, holding the one factory every screen's
// makeReachability call reads.
KRErrorViewController::ReachabilityFactory& factory() {
    static KRErrorViewController::ReachabilityFactory f;
    return f;
}
}  // namespace

void KRErrorViewController::setReachabilityFactory(ReachabilityFactory f) { factory() = std::move(f); }

core::Ref<net::Reachability> KRErrorViewController::makeReachability() {
    // An unset factory, or one that returns null, falls back to the internet connection's monitor.
    if (factory())
        if (auto monitor = factory()()) return monitor;
    return net::Reachability::reachabilityForInternetConnection();
}

core::Ref<KRErrorViewController> KRErrorViewController::create() {
    auto screen = std::make_shared<KRErrorViewController>();
    // setUp calls shared_from_this, which needs the object already owned by a shared_ptr, so it
    // cannot run in the constructor.
    screen->setUp();
    return screen;
}

KRErrorViewController::KRErrorViewController() = default;

KRErrorViewController::~KRErrorViewController() {
    // Unbinds the status label's "text", so the label is not left bound to this screen once it is
    // released.
    if (auto label = connectionStatusLabel_) HSBindings::unbind(*label, "text");
    if (reachability_) reachability_->stopNotifier();
    core::NotificationCenter::defaultCenter().removeObserver(reachabilityToken_);
}

void KRErrorViewController::setUp() {
    reachability_ = makeReachability();
    reachability_->startNotifier();
    hasInternetConnectivity_ = reachability_->currentReachabilityStatus() != net::NotReachable;
    std::weak_ptr<KRErrorViewController> weak = std::static_pointer_cast<KRErrorViewController>(shared_from_this());
    reachabilityToken_ = core::NotificationCenter::defaultCenter().addObserver(
        net::kNetworkHSReachabilityChangedNotification, reachability_.get(), [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->reachabilityDidChange();
        });
}

void KRErrorViewController::reachabilityDidChange() {
    setHasInternetConnectivity(reachability_ && reachability_->currentReachabilityStatus() != net::NotReachable);
}

void KRErrorViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    view()->setBackgroundColor(kr_backgroundColor());
    if (auto image = imageView()) image->setImage(kr_launchImage());
    for (const auto& label : {errorLabel(), connectionStatusLabel()}) {
        if (!label) continue;
        // Keeps each label's nib point size in the bold font, or 15 when the label has no font.
        label->setFont(kr_boldFontWith(label->font() ? label->font()->pointSize() : 15.0));
        label->setTextColor(kr_menuItemTextColor());
    }
    showStatus();
}

void KRErrorViewController::viewWillAppear(bool animated) {
    KRBaseViewController::viewWillAppear(animated);
    showStatus();
}

// The error given for this appearance, fixed; without one, the live
// connectivity text.
void KRErrorViewController::showStatus() {
    auto label = connectionStatusLabel();
    if (!label) return;
    HSShowConnectionStatus(*label, *this, error_, bound_, [](const std::string& key) {
        return core::Bundle::mainBundle()->localizedString(key, "", "Localizable");
    });
}
