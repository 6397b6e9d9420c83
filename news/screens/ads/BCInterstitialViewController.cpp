/*
 * Ties the paced interstitial to this screen's appearances: viewDidAppear asks
 * BCInterstitialController for one with the screen's window and becomes its delegate, the load
 * callback adds it over the window, and viewWillDisappear dismisses it and records whether a
 * presentation is the reason, which the next viewDidAppear consumes.
 */
#include "news/screens/ads/BCInterstitialViewController.h"

#include <utility>

#include "news/screens/ads/BCInterstitialController.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"

CORE_DEFINE_CLASS(BCInterstitialViewController, BCBaseViewController)

BCInterstitialViewController::~BCInterstitialViewController() {
    // Detaching the delegate keeps an interstitial that outlives the controller from calling back
    // into it.
    if (adInterstitial_) adInterstitial_->setDelegate({});
}

void BCInterstitialViewController::viewDidAppear(bool animated) {
    BCBaseViewController::viewDidAppear(animated);
    // Back from a screen presented over it (a login, say): the person goes
    // on with the page they were reading, nothing comes on screen anew.
    if (std::exchange(coveredByPresentation_, false)) return;
    if (adInterstitial_) adInterstitial_->setDelegate({});
    // With no loaded view or no window, the request passes null, which the pace controller neither
    // counts nor answers with an ad.
    ui::View* window = isViewLoaded() ? view()->window() : nullptr;
    adInterstitial_ = BCInterstitialController::sharedInstance()->gimmeAnInterstitialForView(window);
    if (adInterstitial_) adInterstitial_->setDelegate(std::dynamic_pointer_cast<ads::AdViewDelegate>(ref()));
}

void BCInterstitialViewController::viewWillDisappear(bool animated) {
    BCBaseViewController::viewWillDisappear(animated);
    coveredByPresentation_ = presentedViewController() != nullptr;
    if (adInterstitial_) adInterstitial_->dismiss();
}

void BCInterstitialViewController::adViewDidLoad(ads::AdView& adView) {
    if (&adView != adInterstitial_.get()) return;
    ui::Window* window = isViewLoaded() ? view()->window() : nullptr;
    // A window lost between the request and the load means the ad is not shown.
    if (!window) return;
    ui::Application::sharedApplication()->setStatusBarHidden(true, true);
    window->addSubview(adInterstitial_);
}

void BCInterstitialViewController::adViewDidFailToLoad(ads::AdView& adView, const core::ErrorPtr&) { adView.dismiss(); }

void BCInterstitialViewController::adViewWillDisappear(ads::AdView& adView) { adViewDidDisappear(adView); }

void BCInterstitialViewController::adViewDidDisappear(ads::AdView& adView) {
    if (&adView != adInterstitial_.get()) return;
    ui::Application::sharedApplication()->setStatusBarHidden(false, true);
}
