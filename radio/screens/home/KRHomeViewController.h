#pragma once
// KRHomeViewController: the first screen of the application. From top to
// bottom: the show on air of the playing radio (a strip that hides itself
// when there is none), the full radio player over a blurred copy of the
// track's cover, the playing radio's name and the radio picker under the
// title "OUR RADIOS".
//
//   auto home = KRHomeViewController::create(dependencies_);   // observes the player's radio
//   auto navigation = std::make_shared<ui::NavigationController>(home);
//
// The radio that plays at start is the one picked last (the user-defaults
// integer "diz.tenvora.kLastPickedRadioKey", enabled or not), else the first
// enabled radio. Whoever changes the player's radio (this screen's picker,
// the side menu), the picker's mark, the show on air and the stored
// identifier follow; a player left without a radio (the audio stopped at
// exit, a podcast playing) keeps the stored one. A swipe across the screen
// changes nothing here: it belongs to the side panel, whose pan opens the
// menu, so one gesture has one effect.
//
// One interstitial is asked of the ad server per screen (so per run): it is
// put on top of the window, with the status bar hidden and its page tag,
// only while the screen's window is on screen and the screen shows;
// otherwise it is dropped without any of those. Main thread only.

#include <cstdint>
#include <memory>

#include "libs/ads/AdView.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "platform/ui/nib/Outlet.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/core/View.h"

class KRClient;
class KRCurrentShowRemoteObjectController;
class KRRadio;
class KRRadioPlayerController;
class KRRadioPlayerViewController;
class RIRemoteController;
namespace ui {
class ImageView;
class Label;
class LayoutConstraint;
class View;
}  // namespace ui

class KRHomeViewController : public KRBaseViewController,
                             public KRRadioPickerViewControllerDelegate,
                             public ads::AdViewDelegate {
    UI_OBJECT(KRHomeViewController)
public:
    // The user-defaults key of the radio picked last.
    static constexpr const char* LastPickedRadioKey = "diz.tenvora.kLastPickedRadioKey";
    // The observation context of the screen.
    static constexpr const char* ObservationContextName = "diz.tenvora.kKRHomeViewControllerContext";
    // The show strip's height while shown.
    static constexpr double HeaderHeight = 45.0;
    // A view shorter than this hides the show strip.
    static constexpr double MinimumHeightForHeader = 416.0;
    // The header's fade.
    static constexpr double HeaderAnimationDuration = 0.3;
    // The blur of the background cover.
    static constexpr double BackgroundBlurRadius = 2.0;
    // The interstitial's load timeout.
    static constexpr double InterstitialTimeout = 5.0;

    // The screen over the player controller and client it is handed (the
    // environment's host for an empty client); observes the controller's
    // radio. The list of shows it opens gets the same.
    static core::Ref<KRHomeViewController> create(const KRScreenDependencies& dependencies);
    KRHomeViewController();
    ~KRHomeViewController() override;

    // ---- outlets ---------------------------------------------------------------
    UI_OUTLET(ui::View, headerView)
    UI_OUTLET(ui::LayoutConstraint, currentShowViewHeightConstraint)
    UI_OUTLET(ui::Label, currentShowTitleLabel)
    UI_OUTLET(RIRemoteController, currentShowRemoteImageController)
    UI_OUTLET(ui::View, playerContainerView)
    UI_OUTLET(ui::ImageView, currentTrackBackgroundImageView)
    UI_OUTLET(ui::Label, radioTitleLabel)
    UI_OUTLET(ui::Label, menuTitleLabel)
    UI_OUTLET(ui::View, footerView)

    // ---- what the screen holds ---------------------------------------------------
    const core::Ref<KRRadioPlayerViewController>& trackPlayerViewController() const {
        return trackPlayerViewController_;
    }
    const core::Ref<KRRadioPickerViewController>& radioPickerViewController() const {
        return radioPickerViewController_;
    }
    const core::Ref<KRCurrentShowRemoteObjectController>& currentShowRemoteObjectController() const {
        return currentShowRemoteObjectController_;
    }
    const core::Ref<KRRadioPlayerController>& radioPlayerController() const { return radioPlayerController_; }
    const core::Ref<ads::InterstitialView>& adInterstitial() const { return adInterstitial_; }
    bool statusBarHidden() const { return statusBarHidden_; }
    bool prefersStatusBarHidden() const override { return statusBarHidden_; }
    bool isRegisteredForRadioObservance() const { return registeredForRadio_; }

    void registerForFavoriteChangeNotification();
    void unregisterForFavoriteChangeNotification();

    // ---- actions ------------------------------------------------------------------
    void share(core::Object* sender);
    void openAllShows(core::Object* sender);
    // Named actions that do nothing: a swipe over the home is the side
    // panel's (the menu opens), never a change of radio.
    void didSwipeToRight(core::Object* sender);
    void didSwipeToLeft(core::Object* sender);

    // Shows or hides the show strip; an animated change fades the strip and
    // animates its height. A later call wins over an animation under way.
    void hideHeaderView(bool hide, bool animated);
    void reloadShow();

    // ---- life cycle -----------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

    // ---- the picker and the ad server ------------------------------------------------
    bool answersDidPickRadio() const override { return true; }
    void didPickRadio(KRRadioPickerViewController& viewController, const core::Ref<KRRadio>& radio) override;
    void adViewDidLoad(ads::AdView& adView) override;
    void adViewDidFailToLoad(ads::AdView& adView, const core::ErrorPtr& error) override;
    // The status bar comes back as the interstitial begins to fade, so the
    // screen showing through is laid out under it from the first frame.
    void adViewWillDisappear(ads::AdView& adView) override;
    void adViewDidDisappear(ads::AdView& adView) override;

    // Whether the screen is on a window that is on screen, and shows.
    bool isOnVisibleWindow() const;

private:
    void chooseStartRadio();
    void createInterstitial();
    void storeLastPickedRadio(const core::Ref<KRRadio>& radio);
    void setupBindings();
    void tearDownBindings();
    void showHeaderDidRead(bool success, const core::ErrorPtr& error);
    void setStatusBarHidden(bool hidden);

    core::Ref<KRRadioPlayerViewController> trackPlayerViewController_;
    core::Ref<KRRadioPickerViewController> radioPickerViewController_;
    core::Ref<KRCurrentShowRemoteObjectController> currentShowRemoteObjectController_;
    core::Ref<KRRadioPlayerController> radioPlayerController_;
    core::Ref<ads::InterstitialView> adInterstitial_;
    // What it was handed, handed on to the screens it opens.
    KRScreenDependencies dependencies_;
    bool statusBarHidden_ = false;
    bool registeredForRadio_ = false;
    bool bound_ = false;
    // The header's state once the animation under way ends; each change
    // counts, so that only the latest animation's end applies.
    bool headerTargetHidden_ = false;
    std::uint64_t headerChange_ = 0;
    bool inLayout_ = false;
};
