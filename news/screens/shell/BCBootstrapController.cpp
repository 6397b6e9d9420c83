/*
 * Drives the news kit's start-up: it configures ads, engagement and remote notifications, picks
 * the first root screen from the stored instances, and keeps the instance list fresh from the
 * server. create registers foreground, logout and reachability observers that reach back through a
 * weak reference, and the destructor removes them. A listing goes listInstances,
 * willListInstances, the remote list, then didListInstances, which records the listing time and
 * switches between the loading, side-menu and error screens. Fewer than two stored instances is
 * treated as having nothing real to read. Launch and listing must run on the main thread.
 */
#include "news/screens/shell/BCBootstrapController.h"

#include "libs/ads/AdServer.h"
#include "libs/accounts/HSAccount.h"
#include "libs/accounts/HSAccountCredential.h"
#include "libs/environments/HSEnvironment.h"
#include "news/screens/ads/BCAdSettings.h"
#include "news/screens/shell/BCSideMenuViewController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/shell/CensusClient.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/model/BCThema.h"
#include "news/services/service/BCClient.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/store/FetchRequest.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/MainThread.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/ValueConversions.h"

CORE_DEFINE_CLASS(BCBootstrapController, core::Object)

namespace {

// Every store operation in this controller uses the default document's context.
core::Ref<store::ManagedObjectContext> newsContext() {
    return BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
}

// Strings pass as they are, nil or null become empty text, and any other value becomes its
// description, so a numeric setting still reaches registerApp as text.
std::string settingText(const core::Value& value) {
    if (value.isString()) return value.string();
    if (value.isNil() || value.isNull()) return {};
    return value.description();
}

}  // namespace

core::Ref<BCBootstrapController> BCBootstrapController::create() {
    auto bootstrap = std::make_shared<BCBootstrapController>();
    services::CensusClient::sharedClient().setAppContext(services::CensusClient::applicationContext());
    bootstrap->reachability_ = net::Reachability::reachabilityForInternetConnection();
    bootstrap->instances_ = BCInstanceRemoteArrayController::create();
    core::WeakRef<BCBootstrapController> weak = bootstrap;
    auto& center = core::NotificationCenter::defaultCenter();
    // Each token is kept so the destructor can remove its observer.
    bootstrap->tokens_.push_back(
        center.addObserver(ui::ApplicationWillEnterForegroundNotification, nullptr, [weak](const auto&) {
            if (auto self = weak.lock()) self->awake();
        }));
    bootstrap->tokens_.push_back(
        center.addObserver(BCClientDidLogoutNotification, BCClient::sharedClient().get(), [weak](const auto&) {
            if (auto self = weak.lock()) self->didLogout();
        }));
    // Only this controller's reachability object is observed, and its notifier starts after the
    // observer is in place.
    bootstrap->tokens_.push_back(center.addObserver(net::kNetworkHSReachabilityChangedNotification,
                                                    bootstrap->reachability_.get(), [weak](const auto&) {
                                                        if (auto self = weak.lock()) self->reachabilityDidChange();
                                                    }));
    bootstrap->reachability_->startNotifier();
    customizeUI();
    // Makes the user's own instance too.
    BCThema::getOrCreateUserThemaWithManagedObjectContext(newsContext());
    return bootstrap;
}

BCBootstrapController::~BCBootstrapController() {
    for (auto token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
    if (reachability_) reachability_->stopNotifier();
}

// Built once and then reused, so setRoot and showsErrorScreen can compare the screens by identity.
const core::Ref<BCLoadingViewController>& BCBootstrapController::loadingViewController() {
    if (!loading_) loading_ = std::make_shared<BCLoadingViewController>();
    return loading_;
}

const core::Ref<BCErrorViewController>& BCBootstrapController::errorViewController() {
    if (!error_) error_ = BCErrorViewController::create();
    return error_;
}

// Fetches the store again before counting; callers also rely on arrangedObjects being current
// afterwards.
std::size_t BCBootstrapController::storedInstanceCount() {
    instances_->fetch(nullptr);
    return instances_->arrangedObjects().size();
}

void BCBootstrapController::setRoot(const core::Ref<ui::ViewController>& root) {
    // A root that is already shown is not set again, and no window means no change, yet retry_ is
    // told on every call.
    if (window_ && window_->rootViewController() != root) window_->setRootViewController(root);
    retry_.rootDidChange();
}

bool BCBootstrapController::showsErrorScreen() const {
    return window_ && error_ && window_->rootViewController() == error_;
}

core::Ref<ui::ViewController> BCBootstrapController::launchWithOptions(const core::Dictionary&) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    core::Value settings = HSEnvironment::sharedEnvironment()->settings();
    ads::AdServer::configure(BCUnsignedSetting("smartadserver.siteID"), BCTextSetting("smartadserver.hostname"));

    std::vector<std::shared_ptr<engagement::Module>> modules{
        engagement::TrackingModule::forAdServers({engagement::AdServerKestrelAds}),
        engagement::ReachModule::withNotificationIcon(BCKitImageNamed("icon.png"))};
    const auto& agent = engagement::Agent::sharedAgent();
    // A setting that is missing reaches the agent as empty text.
    agent->registerApp(settingText(settings["capptain.appID"]), settingText(settings["capptain.sdk.key"]), modules);
    // The cast gives null unless this object is also a push delegate.
    agent->setPushDelegate(std::dynamic_pointer_cast<engagement::PushDelegate>(ref()));
    ui::Application::sharedApplication()->registerForRemoteNotificationTypes(
        ui::RemoteNotificationTypeBadge | ui::RemoteNotificationTypeSound | ui::RemoteNotificationTypeAlert);
    services::CensusClient::sharedClient().setLabels({{"ns_site", "redavudavi"}});

    // Refreshes arrangedObjects so that the launch choice and lastInstances_ reflect the store as
    // it is now.
    storedInstanceCount();
    lastInstances_ = instances_->arrangedObjects();
    autoLoginAttempt();
    core::Ref<ui::ViewController> root;
    // With more than one stored instance the side menu shows at once; otherwise the loading screen
    // waits for the listing.
    if (lastInstances_.size() > 1)
        root = BCSideMenuViewController::create();
    else
        root = loadingViewController();
    listInstances();
    return root;
}

void BCBootstrapController::autoLoginAttempt() {
    const auto& client = BCClient::sharedClient();
    // Runs only when the client is logged in and its account holds a credential; the stored OAuth
    // token and secret are sent as login and password, a missing one as empty text.
    if (!client->isLoggedIn()) return;
    auto account = client->account();
    auto credential = account ? account->credential() : nullptr;
    if (!credential) return;
    client->loginWithOptions(
        core::Dictionary{{BCClientLoginKey, core::Value(credential->oauthToken().value_or(""))},
                         {BCClientPasswordKey, core::Value(credential->oauthTokenSecret().value_or(""))}},
        nullptr);
}

// Coming back to the foreground repeats the silent login.
void BCBootstrapController::awake() { autoLoginAttempt(); }

void BCBootstrapController::didRegisterForRemoteNotificationsWithDeviceToken(const core::Data& token) {
    engagement::Agent::sharedAgent()->registerDeviceToken(token);
}

void BCBootstrapController::didReceiveRemoteNotification(const core::Dictionary& userInfo) {
    engagement::Agent::sharedAgent()->handleRemoteNotification(userInfo);
}

void BCBootstrapController::didLogout() {
    // On logout the user's thema loses its articles and every stored User object is deleted, then
    // the store is saved; a failed save is only logged.
    auto context = newsContext();
    if (auto thema = BCThema::getOrCreateUserThemaWithManagedObjectContext(context))
        thema->setValueForKey(core::Value(core::Set{}), "articleSet");
    store::FetchRequest request("User");
    core::ErrorPtr error;
    if (auto users = context->executeFetchRequest(request, &error))
        for (const auto& user : *users) context->deleteObject(user);
    if (!context->save(&error))
        CORE_LOG("the store could not be saved after the logout: %s",
                 error ? error->localizedDescription().c_str() : "");
}

void BCBootstrapController::reachabilityDidChange() {
    // The user's own feed is always stored: only a real instance counts.
    if (reachability_->currentReachabilityStatus() != net::NotReachable && storedInstanceCount() < 2) listInstances();
}

bool BCBootstrapController::shouldListInstances() {
    // With no real instance it always lists; otherwise only once more than ListingInterval seconds
    // have passed since the last successful listing, whose time is kept under LastRemoteListKey.
    if (storedInstanceCount() < 2) return true;
    double last = core::UserDefaults::standardUserDefaults()->doubleForKey(LastRemoteListKey);
    return core::Date::now().secondsSince1970 - last > ListingInterval;
}

void BCBootstrapController::listInstances() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (!shouldListInstances()) return;
    // A listing that starts while one runs compares with what that one
    // leaves, not with what was there before both.
    if (listingsInFlight_ == 0) lastInstances_ = instances_->arrangedObjects();
    willListInstances();
    // The counter goes up before the request, so a completion that runs at once still balances it.
    ++listingsInFlight_;
    core::WeakRef<BCBootstrapController> weak = std::static_pointer_cast<BCBootstrapController>(ref());
    // The shared flag lets the completion count only once, and lets a request that never started
    // undo its own increment without a later completion undoing it a second time.
    auto applied = std::make_shared<bool>(false);
    bool started = instances_->listObjectsWithCompletionBlock([weak, applied](bool success, core::ErrorPtr error) {
        if (*applied) return;
        *applied = true;
        auto self = weak.lock();
        if (!self) return;
        --self->listingsInFlight_;
        self->didListInstances(success, error);
    });
    if (!started && !*applied) {
        *applied = true;
        --listingsInFlight_;
    }
}

void BCBootstrapController::willListInstances() {
    // A listing again from the error screen keeps it until one succeeds.
    if (storedInstanceCount() < 2 && !retry_.isListingAgain()) setRoot(loadingViewController());
}

void BCBootstrapController::didListInstances(bool success, const core::ErrorPtr& error) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (success && !error) {
        auto defaults = core::UserDefaults::standardUserDefaults();
        // Only a successful listing restarts the listing interval.
        defaults->setDouble(core::Date::now().secondsSince1970, LastRemoteListKey);
        defaults->synchronize();
        // Fetches again so arrangedObjects holds what the listing stored.
        storedInstanceCount();
        const core::Array& now = instances_->arrangedObjects();
        // When several instances were already known, a changed list is only broadcast and the root
        // stays; going from one or none to several installs the side menu.
        if (lastInstances_.size() > 1) {
            if (!instancesAreSimilarTo(now, lastInstances_))
                core::NotificationCenter::defaultCenter().post(InstancesDidChangeNotification, this,
                                                               core::Dictionary{{"instances", core::Value(now)}});
        } else if (now.size() > 1) {
            setRoot(BCSideMenuViewController::create());
        } else {
            // Listed, and nothing to read: the error screen says so.
            showErrorScreen(nullptr, NoInstanceText);
            CORE_LOG("no Instance listed: the service answered no news to show");
        }
        // The new list is the reference for the next comparison, whichever branch ran.
        lastInstances_ = now;
        return;
    }
    // A failure replaces the screen only when nothing real is stored; in every case it is logged.
    if (storedInstanceCount() < 2) showErrorScreen(error, CannotListInstancesText);
    CORE_LOG("cannot list Instances: %s", error ? error->description().c_str() : "(no error)");
}

void BCBootstrapController::showErrorScreen(const core::ErrorPtr& error, const char* reasonKey) {
    // An error without a sentence of its own reads as the general reason,
    // never as the connection's state.
    core::ErrorPtr shown = error;
    if (!shown || shown->localizedDescription().empty())
        shown = core::Error::make("diz.tenvora.error", 0, BCKitLocalizedString(reasonKey));
    errorViewController()->setError(shown);
    setRoot(errorViewController());
    // retry_ hears of the failure after the error screen has become the root.
    retry_.listingDidFail();
}

// Similar means the same length and the same identifiers in the same order, and any entry that is
// not a BCInstance makes the lists differ; for example [A, B] and [B, A] are not similar.
bool BCBootstrapController::instancesAreSimilarTo(const core::Array& instances, const core::Array& others) {
    if (instances.size() != others.size()) return false;
    for (std::size_t i = 0; i < instances.size(); ++i) {
        auto a = instances[i].objectAs<BCInstance>();
        auto b = others[i].objectAs<BCInstance>();
        if (!a || !b || !(a->identifier() == b->identifier())) return false;
    }
    return true;
}

void BCBootstrapController::customizeUI() {
    auto application = ui::Application::sharedApplication();
    // Systems before 7.0 only get the status bar shown; the appearance settings below apply from
    // 7.0 on.
    if (ui::Screen::compareVersions(ui::Screen::mainScreen()->systemVersion(), "7.0") < 0) {
        application->setStatusBarHidden(false);
        return;
    }
    // Navigation bars get a white title in MuseoSans-500 at 17 points and a white tint.
    auto& bar = ui::Appearance::forClass("ui::NavigationBar");
    bar.setValue(
        core::Value(core::Dictionary{{"NSFont", core::Value("MuseoSans-500 17")}, {"NSColor", core::Value("#FFFFFF")}}),
        "titleTextAttributes");
    bar.setValue(core::Value("#FFFFFF"), "tintColor");
    ui::Appearance::forClass("ui::SearchBar").setValue(core::Value("#FFFFFF"), "tintColor");
    // A search bar's buttons ("Annuler"): white, in the system font of 14 points.
    ui::Appearance::whenContainedIn("ui::BarButtonItem", "ui::SearchBar")
        .setValue(
            core::Value(core::Dictionary{{"NSFont", core::ValueConversion<gfx::FontPtr>::to(gfx::Font::systemFont(14))},
                                         {"NSColor", core::Value("#FFFFFF")}}),
            "titleTextAttributes");
    application->setStatusBarStyle(ui::StatusBarStyle::LightContent);
}

// The network activity indicator stays on from the launch message request until it ends, whatever
// the outcome.
void BCBootstrapController::willRetrieveLaunchMessage() {
    ui::Application::sharedApplication()->setNetworkActivityIndicatorVisible(true);
}

void BCBootstrapController::didFinishRetrievingLaunchMessage(bool) {
    ui::Application::sharedApplication()->setNetworkActivityIndicatorVisible(false);
}
