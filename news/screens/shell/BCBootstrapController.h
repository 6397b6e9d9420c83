#pragma once
// BCBootstrapController: starts an application built on the news kit
// alone. It configures the ad client and the engagement agent, shows the
// stored news instances at once when there are any (the kit's side-menu
// container), lists the instances from the news service at most once a day
// (the loading screen while nothing can be shown, the error screen when
// nothing could be listed, saying why: the listing's error, else the
// general reason, never the connection's state), logs the stored reader in again at launch and
// at each return to the foreground, forwards pushes to the engagement
// agent, cleans the stored users after a logout and sets the look of the
// bars.
//
//   auto bootstrap = BCBootstrapController::create();
//   bootstrap->setWindow(window);
//   window->setRootViewController(bootstrap->launchWithOptions({}));
//
// The user's own feed (identifier -1) is always stored, so "an instance to
// show" means a real one: two stored instances or more. A listing that
// starts while another runs applies its own result once, against what the
// earlier one left. Main thread only.
// While the error screen shows, it lists again by itself (HSErrorScreenRetry).

#include "libs/controllers/HSErrorScreenRetry.h"
#include "libs/engagement/EngagementAgent.h"
#include "news/screens/shell/BCErrorViewController.h"
#include "news/screens/shell/BCLoadingViewController.h"
#include "news/services/lists/BCInstanceRemoteArrayController.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/core/Window.h"

class BCBootstrapController : public core::Object, public engagement::PushDelegate {
    CORE_OBJECT(BCBootstrapController)
public:
    static constexpr const char* LastRemoteListKey = "diz.tenvora.kLastRemoteListKey";
    static constexpr const char* InstancesDidChangeNotification =
        "diz.tenvora.kBCInstancesDidChangeSignificantlyNotification";
    static constexpr double ListingInterval = 86400;
    // The reasons the error screen gives when the listing brought none
    // (keys of the kit bundle's string table).
    static constexpr const char* CannotListInstancesText =
        "Les actualités ne peuvent pas être chargées pour le moment.";
    static constexpr const char* NoInstanceText = "Aucune actualité n'est disponible pour le moment.";

    static core::Ref<BCBootstrapController> create();
    BCBootstrapController() = default;
    ~BCBootstrapController() override;

    const core::Ref<ui::Window>& window() const { return window_; }
    void setWindow(core::Ref<ui::Window> window) { window_ = std::move(window); }
    const core::Ref<net::Reachability>& reachability() const { return reachability_; }
    const core::Ref<BCInstanceRemoteArrayController>& instanceRemoteArrayController() const { return instances_; }
    const core::Ref<BCLoadingViewController>& loadingViewController();
    const core::Ref<BCErrorViewController>& errorViewController();
    const core::Array& lastInstances() const { return lastInstances_; }
    // Listings started and not yet completed.
    int listingsInFlight() const { return listingsInFlight_; }
    // Whether the error screen is the window's root.
    bool showsErrorScreen() const;

    // The root screen to show; starts the listing when one is due.
    core::Ref<ui::ViewController> launchWithOptions(const core::Dictionary& options);
    bool handleOpenURL(const core::URL&) { return false; }
    void didRegisterForRemoteNotificationsWithDeviceToken(const core::Data& token);
    void didReceiveRemoteNotification(const core::Dictionary& userInfo);

    void awake();
    void didLogout();
    void reachabilityDidChange();
    void listInstances();
    bool shouldListInstances();
    void willListInstances();
    void didListInstances(bool success, const core::ErrorPtr& error);
    static bool instancesAreSimilarTo(const core::Array& instances, const core::Array& others);
    static void customizeUI();

    // engagement::PushDelegate: the network indicator while the launch
    // message is fetched.
    void willRetrieveLaunchMessage() override;
    void didFinishRetrievingLaunchMessage(bool received) override;

private:
    void autoLoginAttempt();
    std::size_t storedInstanceCount();
    void setRoot(const core::Ref<ui::ViewController>& root);
    // The error screen becomes the root, with `error`, or with the text of
    // `reasonKey` when `error` is missing or has no sentence.
    void showErrorScreen(const core::ErrorPtr& error, const char* reasonKey);

    core::Ref<ui::Window> window_;
    core::Ref<net::Reachability> reachability_;
    core::Ref<BCInstanceRemoteArrayController> instances_;
    core::Ref<BCLoadingViewController> loading_;
    core::Ref<BCErrorViewController> error_;
    core::Array lastInstances_;
    int listingsInFlight_ = 0;
    std::vector<core::NotificationCenter::Token> tokens_;
    // Declared last, destroyed first: its timer never outlives what its try uses.
    HSErrorScreenRetry retry_{{.listNow = [this] { listInstances(); },
                               .showsErrorScreen = [this] { return showsErrorScreen(); },
                               .listingUnderWay = [this] { return listingsInFlight_ > 0; }}};
};
