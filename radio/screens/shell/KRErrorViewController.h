#pragma once
// KRErrorViewController: the screen the bootstrap controller shows when no
// radio can be listed or none is known: the launch image, a fixed message
// and a status line. The status line shows the listing error it was given
// or, with none, the live connectivity text ("Connexion Internet active" /
// "Aucune connexion Internet") of the screen's own reachability monitor.
//
//   auto screen = KRErrorViewController::create();   // starts its monitor
//   screen->setError(error);                          // before it shows
//   window->setRootViewController(screen);
//
// The error is read each time the screen appears, so a screen shown again
// with another error (or none) shows that one. The monitor watches the web
// service's host (KRErrorViewController::reachabilityFactory) from creation
// to release.

#include <functional>

#include "platform/core/objects/Error.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "platform/ui/nib/Outlet.h"

class KRErrorViewController : public KRBaseViewController {
    UI_OBJECT(KRErrorViewController)
public:
    // Made, then set up (its monitor and the observation hold it weakly).
    static core::Ref<KRErrorViewController> create();
    KRErrorViewController();
    ~KRErrorViewController() override;

    // The monitor every error screen and the bootstrap controller make: by
    // default the internet connection's; the application sets one that
    // watches its web service's host.
    using ReachabilityFactory = std::function<core::Ref<net::Reachability>()>;
    static void setReachabilityFactory(ReachabilityFactory factory);
    static core::Ref<net::Reachability> makeReachability();

    const core::ErrorPtr& error() const { return error_; }
    void setError(core::ErrorPtr error) { error_ = std::move(error); }

    bool hasInternetConnectivity() const { return hasInternetConnectivity_; }
    void setHasInternetConnectivity(bool value) {
        setProperty("hasInternetConnectivity", hasInternetConnectivity_, value);
    }
    const core::Ref<net::Reachability>& reachability() const { return reachability_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    UI_OUTLET(ui::Label, errorLabel)
    UI_OUTLET(ui::Label, connectionStatusLabel)
    UI_OUTLET(ui::ImageView, imageView)

    void reachabilityDidChange();

private:
    void setUp();
    void showStatus();

    core::ErrorPtr error_;
    bool hasInternetConnectivity_ = false;
    bool bound_ = false;
    core::Ref<net::Reachability> reachability_;
    core::NotificationCenter::Token reachabilityToken_{};
};
