#pragma once
// BCInterstitialController: the pace of the kit's full-screen ads. Every
// sixth request gets an interstitial, and so does the first request after
// the application has been in the background; the count of requests since
// the last interstitial is kept in the user defaults under
// "diz.tenvora.interstitial.count" (absent reads as 0).
//
//   auto ad = BCInterstitialController::sharedInstance()->gimmeAnInterstitialForView(window);
//   if (ad) ad->setDelegate(screen);   // shown once the ad server loaded it
//
// A request for no view (a screen with no window) is not a request: it
// answers null and leaves the count alone, so that nothing is used up while
// nothing could be shown. Main thread only.

#include <memory>

#include "libs/ads/AdView.h"
#include "platform/core/objects/NotificationCenter.h"

class BCInterstitialController {
public:
    static constexpr const char* CountKey = "diz.tenvora.interstitial.count";
    // The requests that make one interstitial.
    static constexpr unsigned long Pace = 6;
    static constexpr double LoadTimeout = 5.0;

    // The one controller; it starts following the background notification
    // when made (at the first request).
    static const std::shared_ptr<BCInterstitialController>& sharedInstance();
    BCInterstitialController();
    ~BCInterstitialController();
    BCInterstitialController(const BCInterstitialController&) = delete;
    BCInterstitialController& operator=(const BCInterstitialController&) = delete;

    // A new interstitial of `view`'s bounds, asked to load, when one is due;
    // null otherwise. Counts the request (not for a null view).
    core::Ref<ads::InterstitialView> gimmeAnInterstitialForView(ui::View* view);
    // The application went to the background: the next request shows one.
    void didEnterBackgroundNotification();

private:
    core::NotificationCenter::Token backgroundToken_;
};
