#pragma once
// BCInterstitialViewController: a screen base that asks for a paced
// interstitial (BCInterstitialController) each time it comes on screen and
// shows the one it gets on top of its window once the ad server has loaded
// it, with the status bar hidden until it goes. Leaving the screen
// dismisses it. A screen presented over it (or over its containers) takes
// it out of the window and puts it back when dismissed: that return is not
// a coming on screen and asks for nothing. Only the current interstitial
// counts: callbacks from an older one change nothing.
//
// Subclasses that override viewDidAppear or viewWillDisappear call the base
// first. Main thread only.

#include "libs/ads/AdView.h"
#include "news/screens/base/BCBaseViewController.h"

class BCInterstitialViewController : public BCBaseViewController, public ads::AdViewDelegate {
    CORE_OBJECT(BCInterstitialViewController)
public:
    BCInterstitialViewController() = default;
    ~BCInterstitialViewController() override;

    // The interstitial obtained at the last appearance, or null.
    const core::Ref<ads::InterstitialView>& adInterstitial() const { return adInterstitial_; }

    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void adViewDidLoad(ads::AdView& adView) override;
    void adViewDidFailToLoad(ads::AdView& adView, const core::ErrorPtr& error) override;
    // The status bar comes back as the interstitial begins to fade (and at
    // the latest once it is gone).
    void adViewWillDisappear(ads::AdView& adView) override;
    void adViewDidDisappear(ads::AdView& adView) override;

private:
    core::Ref<ads::InterstitialView> adInterstitial_;
    // It left the screen for a presentation over it.
    bool coveredByPresentation_ = false;
};
