#pragma once
// KRBootstrapController: starts the radio application for its delegate. It
// sets the application-wide look, sets up the ad-server client and the
// engagement agent (whose push delegate it is), registers for pushes, shows
// the radios and news instances already stored, and chooses the window's
// root: the side panel (handed the application's shared players, which it
// hands on to every screen it shows) when both are stored, else the loading screen while
// it lists them from the two web services, then the side panel, or the
// error screen when no radio can be listed or none is known; that screen
// always says why (the listing's error, else the general reason: no radio
// could be listed, or the service listed none), and the log says it too. It lists again
// when the web service comes back while radios or instances are missing,
// and empties the stored news users on a news logout.
// While the error screen shows, it lists again by itself (HSErrorScreenRetry).
//
//   auto bootstrap = KRBootstrapController::create();
//   bootstrap->setWindow(window);
//   window->setRootViewController(bootstrap->launchWithOptions({}));
//
// A listing lists the radios, then (unless the radios failed with none
// stored) the news instances. The time of the last listing (user default
// "diz.tenvora.kLastRemoteListKey", seconds since 1970) is stored only when
// both lists succeeded, so that a failed listing is tried again at the next
// launch; with both lists stored a launch lists again only after 86400
// seconds. Each listing compares the radios with those known when it began
// and posts KRRadiosDidChangeSignificantlyNotification when they differ
// (count, or identifier at any index), also when listings overlap. Many
// stored radios are read over several turns of the main loop
// (HSArrayController::fetchOverTurns): they count as stored meanwhile, and
// a listing waits for them. Main thread only.

#include <memory>
#include <vector>

#include "libs/controllers/HSErrorScreenRetry.h"
#include "libs/engagement/EngagementAgent.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/core/Window.h"

class BCInstanceRemoteArrayController;
class KRErrorViewController;
class KRLoadingViewController;
class KRRadioRemoteArrayController;
class KRSideViewPanelController;

class KRBootstrapController : public core::Object, public engagement::PushDelegate {
    CORE_OBJECT(KRBootstrapController)
public:
    static constexpr const char* LastRemoteListKey = "diz.tenvora.kLastRemoteListKey";
    static constexpr double RelistInterval = 86400;
    // The reasons the error screen gives when the listing brought none
    // (keys of the main bundle's string table).
    static constexpr const char* CannotListRadiosText = "Les radios ne peuvent pas être chargées pour le moment.";
    static constexpr const char* CannotListInstancesText =
        "Les actualités ne peuvent pas être chargées pour le moment.";
    static constexpr const char* NoRadioText = "Aucune radio n'est disponible pour le moment.";

    // Made, then set up (init: its observations hold it weakly).
    static core::Ref<KRBootstrapController> create();
    KRBootstrapController();
    ~KRBootstrapController() override;

    const core::Ref<ui::Window>& window() const { return window_; }
    void setWindow(core::Ref<ui::Window> window) { window_ = std::move(window); }

    core::Ref<ui::ViewController> launchWithOptions(const core::Dictionary& options);
    bool handleOpenURL(const core::URL& url) { return false; }
    void didRegisterForRemoteNotificationsWithDeviceToken(const core::Data& token);
    void didReceiveRemoteNotification(const core::Dictionary& notification);

    bool hasRadiosAndInstances() const;
    bool shouldListRadiosAndInstances() const;
    void willListRadiosAndInstances();
    void listRadiosAndInstances();
    static bool radiosAreSimilar(const core::Array& radios, const core::Array& others);
    void reachabilityDidChange();
    void didLogout();
    static void customizeUI();

    // Listings started and not yet ended.
    int listingsInFlight() const { return listingsInFlight_; }
    // Whether the error screen is the window's root.
    bool showsErrorScreen() const;

    const core::Ref<net::Reachability>& reachability() const { return reachability_; }
    const core::Ref<KRRadioRemoteArrayController>& radioRemoteArrayController() const { return radios_; }
    const core::Ref<BCInstanceRemoteArrayController>& instanceRemoteArrayController() const { return instances_; }
    const core::Ref<KRSideViewPanelController>& sidePanelViewController();
    const core::Ref<KRLoadingViewController>& loadingViewController();
    const core::Ref<KRErrorViewController>& errorViewController();
    const core::Array& lastRadios() const { return lastRadios_.array(); }

    // engagement::PushDelegate: the launch message's fetch shows the
    // network indicator for its length (the indicator counts its users).
    void willRetrieveLaunchMessage() override;
    void didFinishRetrievingLaunchMessage(bool received) override;

private:
    void setUp();
    // `radiosBefore`: the radios known when the listing began (an array
    // value, shared by its steps and with the controller's arrangement:
    // 100,000 radios are not copied).
    void didListRadios(bool success, const core::ErrorPtr& error, const core::Value& radiosBefore);
    void didListInstances(bool radiosSucceeded, bool success, const core::ErrorPtr& error,
                          const core::Value& radiosBefore);
    void setRoot(const core::Ref<ui::ViewController>& controller);
    // The error screen becomes the root, with `error`, or with the text of
    // `reasonKey` when `error` is missing or has no sentence.
    void showErrorScreen(const core::ErrorPtr& error, const char* reasonKey);
    // The stored radios are read: a listing asked for meanwhile starts.
    void radiosFetched();

    core::Ref<ui::Window> window_;
    core::Ref<net::Reachability> reachability_;
    core::Ref<KRRadioRemoteArrayController> radios_;
    core::Ref<BCInstanceRemoteArrayController> instances_;
    core::Ref<KRSideViewPanelController> sidePanel_;
    core::Ref<KRLoadingViewController> loading_;
    core::Ref<KRErrorViewController> error_;
    core::Value lastRadios_{core::Array()};  // always an array
    int listingsInFlight_ = 0;
    bool listAfterFetch_ = false;
    bool retrievingLaunchMessage_ = false;
    std::vector<core::NotificationCenter::Token> tokens_;
    // Declared last, destroyed first: its timer never outlives what its try uses.
    HSErrorScreenRetry retry_{{.listNow = [this] { listRadiosAndInstances(); },
                               .showsErrorScreen = [this] { return showsErrorScreen(); },
                               .listingUnderWay = [this] { return listingsInFlight_ > 0; }}};
};
