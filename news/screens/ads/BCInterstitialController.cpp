/*
 * Keeps the interstitial pace in the standard user defaults, not in memory: each request reads the
 * stored count and either stores it plus one and answers null, or makes a loading ad and stores 0.
 * The background observer, held for the shared controller's life, stores Pace, which makes the
 * next request due.
 */
#include "news/screens/ads/BCInterstitialController.h"

#include "news/screens/ads/BCAdSettings.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/MainThread.h"

const std::shared_ptr<BCInterstitialController>& BCInterstitialController::sharedInstance() {
    static const std::shared_ptr<BCInterstitialController> shared = std::make_shared<BCInterstitialController>();
    return shared;
}

// The observer captures this; the destructor removes it, so no call arrives after destruction.
BCInterstitialController::BCInterstitialController() {
    backgroundToken_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationDidEnterBackgroundNotification, nullptr,
        [this](const core::Notification&) { didEnterBackgroundNotification(); });
}

BCInterstitialController::~BCInterstitialController() {
    core::NotificationCenter::defaultCenter().removeObserver(backgroundToken_);
}

core::Ref<ads::InterstitialView> BCInterstitialController::gimmeAnInterstitialForView(ui::View* view) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (!view) return nullptr;
    auto defaults = core::UserDefaults::standardUserDefaults();
    // A negative count (stored by anything else) is due, as is one of five or more.
    std::int64_t stored = defaults->integerForKey(CountKey);
    // Stored 0 gives 1, which is stored and answers null; stored 5 gives 6, not below Pace, so an
    // ad is made and 0 stored. After the background, stored 6 gives 7: an ad.
    auto count = static_cast<unsigned long>(stored) + 1;
    if (stored >= 0 && count < Pace) {
        defaults->setInteger(static_cast<std::int64_t>(count), CountKey);
        return nullptr;
    }
    auto ad = std::make_shared<ads::InterstitialView>(view->bounds(), 2);
    ad->loadFormatID(BCUnsignedSetting("smartadserver.interstitialFormatId"),
                     BCTextSetting("smartadserver.interstitialPageId"), true, "", LoadTimeout);
    defaults->setInteger(0, CountKey);
    return ad;
}

void BCInterstitialController::didEnterBackgroundNotification() {
    core::UserDefaults::standardUserDefaults()->setInteger(static_cast<std::int64_t>(Pace), CountKey);
}
