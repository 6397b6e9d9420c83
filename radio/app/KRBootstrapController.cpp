#include "radio/app/KRBootstrapController.h"

#include "libs/ads/AdServer.h"
#include "libs/environments/HSEnvironment.h"
#include "libs/pipeline/core/RUDNetworkActivityIndicator.h"
#include "news/services/lists/BCInstanceRemoteArrayController.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/service/BCClient.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/core/formats/Date.h"
#include "platform/core/threads/AfterFirstFrame.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/ValueConversions.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRRadioRemoteArrayController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/base/KRLocalized.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "radio/screens/shell/KRErrorViewController.h"
#include "radio/screens/shell/KRLoadingViewController.h"
#include "radio/screens/shell/KRSideViewPanelController.h"

CORE_DEFINE_CLASS(KRBootstrapController, core::Object, [](core::ClassBuilder<KRBootstrapController>& c) {
    c.factory([] { return std::static_pointer_cast<core::Object>(KRBootstrapController::create()); });
})

core::Ref<KRBootstrapController> KRBootstrapController::create() {
    auto bootstrap = std::make_shared<KRBootstrapController>();
    bootstrap->setUp();
    return bootstrap;
}

KRBootstrapController::KRBootstrapController() = default;

KRBootstrapController::~KRBootstrapController() {
    for (auto token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
    if (reachability_) reachability_->stopNotifier();
    if (retrievingLaunchMessage_) RUDNetworkActivityIndicator::sharedActivityIndicator()->popActivity();
}

void KRBootstrapController::setUp() {
    reachability_ = KRErrorViewController::makeReachability();
    radios_ = KRRadioRemoteArrayController::create();
    instances_ = BCInstanceRemoteArrayController::create();
    std::weak_ptr<KRBootstrapController> weak = std::static_pointer_cast<KRBootstrapController>(shared_from_this());
    auto& center = core::NotificationCenter::defaultCenter();
    tokens_.push_back(center.addObserver(net::kNetworkHSReachabilityChangedNotification, reachability_.get(),
                                         [weak](const core::Notification&) {
                                             if (auto self = weak.lock()) self->reachabilityDidChange();
                                         }));
    tokens_.push_back(center.addObserver(BCClientDidLogoutNotification, BCClient::sharedClient().get(),
                                         [weak](const core::Notification&) {
                                             if (auto self = weak.lock()) self->didLogout();
                                         }));
    // The system's network monitor loads its modules when first asked: that
    // waits for the first frame, which needs no network status.
    core::AfterFirstFrame::perform([weak] {
        if (auto self = weak.lock()) self->reachability_->startNotifier();
    });
    customizeUI();
}

void KRBootstrapController::customizeUI() {
    // Every navigation bar: its title white in the bar's face, its buttons white.
    auto& bars = ui::Appearance::forClass("ui::NavigationBar");
    bars.setValue(kr_navigationBarTitleTextAttributes(), "titleTextAttributes");
    if (!kr_systemVersionAtLeast("7.0")) return;
    bars.setValue(core::Value("#FFFFFF"), "tintColor");
    // A search bar's buttons ("Annuler") in the menu's face and grey.
    gfx::FontPtr cell = kr_menuCellFontWith(12.0);
    ui::Appearance::whenContainedIn("ui::BarButtonItem", "ui::SearchBar")
        .setValue(
            core::Dictionary{{"NSFont", core::Value(cell ? cell->fontName() + " 12" : std::string("Gotham-Book 12"))},
                             {"NSColor", core::Value(kr_menuSectionTextColor().hexString())}},
            "titleTextAttributes");
}

const core::Ref<KRSideViewPanelController>& KRBootstrapController::sidePanelViewController() {
    // The application's own players, which every screen is handed from
    // here; the lists read from the environment's host (no client).
    if (!sidePanel_)
        sidePanel_ =
            KRSideViewPanelController::create({.radioPlayerController = KRRadioPlayerController::sharedInstance(),
                                               .podcastPlayerController = KRPodcastPlayerController::sharedInstance(),
                                               .audioController = KRAudioController::sharedInstance()});
    return sidePanel_;
}

const core::Ref<KRLoadingViewController>& KRBootstrapController::loadingViewController() {
    if (!loading_) loading_ = std::make_shared<KRLoadingViewController>();
    return loading_;
}

const core::Ref<KRErrorViewController>& KRBootstrapController::errorViewController() {
    if (!error_) error_ = KRErrorViewController::create();
    return error_;
}

core::Ref<ui::ViewController> KRBootstrapController::launchWithOptions(const core::Dictionary&) {
    auto environment = HSEnvironment::sharedEnvironment();
    core::Value settings = environment->settings();
    const core::Value& siteID = settings["smartadserver.siteID"];
    const core::Value& adHost = settings["smartadserver.hostname"];
    ads::AdServer::configure(siteID.isNumber() ? static_cast<unsigned long>(siteID.integerValue()) : 0,
                             adHost.isString() ? adHost.string() : std::string());
    ads::AdServer::setLoggingEnabled(true);

    const core::Value& appID = settings["capptain.appID"];
    const core::Value& key = settings["capptain.sdk.key"];
    auto agent = engagement::Agent::sharedAgent();
    agent->registerApp(
        appID.isString() ? appID.string() : std::string(), key.isString() ? key.string() : std::string(),
        {engagement::TrackingModule::forAdServers({engagement::AdServerKestrelAds}),
         engagement::ReachModule::withNotificationIcon(ui::imageNamed("icon.png", core::Bundle::mainBundle()))});
    agent->setPushDelegate(std::static_pointer_cast<KRBootstrapController>(shared_from_this()));
    ui::Application::sharedApplication()->registerForRemoteNotificationTypes(
        ui::RemoteNotificationTypeBadge | ui::RemoteNotificationTypeSound | ui::RemoteNotificationTypeAlert);

    // Many stored radios are read over several turns (the side panel shows
    // meanwhile); the listing waits for them, so that it compares its
    // radios with those stored.
    std::weak_ptr<KRBootstrapController> weakSelf = std::static_pointer_cast<KRBootstrapController>(shared_from_this());
    radios_->fetchOverTurns([weakSelf] {
        if (auto self = weakSelf.lock()) self->radiosFetched();
    });
    lastRadios_ = radios_->arrangedObjectsValue();
    instances_->fetch();
    core::Ref<ui::ViewController> first;
    if (hasRadiosAndInstances())
        first = sidePanelViewController();
    else
        first = loadingViewController();
    // Listing starts once the first screen is on screen: what it sets up
    // (the fetcher, the pipeline, the first request) would delay it.
    core::AfterFirstFrame::perform([weak = std::weak_ptr<KRBootstrapController>(
                                        std::static_pointer_cast<KRBootstrapController>(shared_from_this()))] {
        if (auto self = weak.lock()) self->listRadiosAndInstances();
    });
    return first;
}

void KRBootstrapController::didRegisterForRemoteNotificationsWithDeviceToken(const core::Data& token) {
    engagement::Agent::sharedAgent()->registerDeviceToken(token);
}

void KRBootstrapController::didReceiveRemoteNotification(const core::Dictionary& notification) {
    engagement::Agent::sharedAgent()->handleRemoteNotification(notification);
}

bool KRBootstrapController::hasRadiosAndInstances() const {
    // Radios read over several turns are more than a turn's share: stored.
    bool radios = radios_->isFetchingOverTurns() || !radios_->arrangedObjects().empty();
    return radios && !instances_->arrangedObjects().empty();
}

void KRBootstrapController::radiosFetched() {
    if (!listAfterFetch_) return;
    listAfterFetch_ = false;
    listRadiosAndInstances();
}

bool KRBootstrapController::shouldListRadiosAndInstances() const {
    if (!hasRadiosAndInstances()) return true;
    double last = core::UserDefaults::standardUserDefaults()->doubleForKey(LastRemoteListKey);
    return core::Date::now().secondsSince1970 - last > RelistInterval;
}

void KRBootstrapController::setRoot(const core::Ref<ui::ViewController>& controller) {
    if (window_ && window_->rootViewController() != controller) window_->setRootViewController(controller);
    retry_.rootDidChange();
}

bool KRBootstrapController::showsErrorScreen() const {
    return window_ && error_ && window_->rootViewController() == error_;
}

void KRBootstrapController::willListRadiosAndInstances() {
    // A listing again from the error screen keeps it until one succeeds.
    if (!hasRadiosAndInstances() && !retry_.isListingAgain()) setRoot(loadingViewController());
}

void KRBootstrapController::listRadiosAndInstances() {
    if (!shouldListRadiosAndInstances()) return;
    if (radios_->isFetchingOverTurns()) {
        listAfterFetch_ = true;
        return;
    }
    // Listed now: the end of the fetch (its `done` comes a turn later) does
    // not list again.
    listAfterFetch_ = false;
    lastRadios_ = radios_->arrangedObjectsValue();
    // Each listing compares with the radios known when it began, so that
    // overlapping listings each tell a change they saw.
    core::Value radiosBefore = lastRadios_;
    willListRadiosAndInstances();
    ++listingsInFlight_;
    auto self = std::static_pointer_cast<KRBootstrapController>(shared_from_this());
    auto done = [self, radiosBefore](bool success, core::ErrorPtr error) {
        self->didListRadios(success, error, radiosBefore);
    };
    // A list that cannot start now calls nothing back: it is a failed one.
    if (!radios_->listObjectsWithCompletionBlock(done) && !radios_->throttlesReadRequests())
        done(false, core::Error::make("diz.tenvora.error", 0, localized(CannotListRadiosText)));
}

void KRBootstrapController::didListRadios(bool success, const core::ErrorPtr& error, const core::Value& radiosBefore) {
    bool failed = !success || error;
    if (failed && radios_->arrangedObjects().empty()) {
        --listingsInFlight_;
        // The screen shows the error's sentence (or, with none, why in
        // general); the log keeps its whole description (domain, code, the
        // parser's or library's own text).
        showErrorScreen(error, CannotListRadiosText);
        CORE_LOG("cannot list Radios: %s", error ? error->description().c_str() : "no error given");
        return;
    }
    auto self = std::static_pointer_cast<KRBootstrapController>(shared_from_this());
    auto done = [self, radiosBefore, failed](bool ok, core::ErrorPtr instancesError) {
        self->didListInstances(!failed, ok, instancesError, radiosBefore);
    };
    if (!instances_->listObjectsWithCompletionBlock(done) && !instances_->throttlesReadRequests())
        done(false, core::Error::make("diz.tenvora.error", 0, localized(CannotListInstancesText)));
}

void KRBootstrapController::didListInstances(bool radiosSucceeded, bool success, const core::ErrorPtr& error,
                                             const core::Value& radiosBefore) {
    --listingsInFlight_;
    bool failed = !success || error;
    if (error) CORE_LOG("cannot list Instances: %s", error->description().c_str());
    // Only a listing of both lists counts: a failed one is tried again at
    // the next launch, not a day later.
    if (radiosSucceeded && !failed) {
        auto defaults = core::UserDefaults::standardUserDefaults();
        defaults->setDouble(core::Date::now().secondsSince1970, LastRemoteListKey);
        defaults->synchronize();
    }
    const core::Array& radios = radios_->arrangedObjects();
    if (!radiosBefore.array().empty()) {
        setRoot(sidePanelViewController());
        if (!radiosAreSimilar(radios, radiosBefore.array()))
            core::NotificationCenter::defaultCenter().post(KRRadiosDidChangeSignificantlyNotification, this,
                                                           core::Dictionary{{"radios", core::Value(radios)}});
        return;
    }
    if (!radios.empty()) {
        setRoot(sidePanelViewController());
        return;
    }
    // Listed, and no radio: the error screen says so (not the connection's
    // state, which is fine), and the log keeps it.
    showErrorScreen(nullptr, NoRadioText);
    CORE_LOG("no Radio listed: the service answered an empty list");
}

void KRBootstrapController::showErrorScreen(const core::ErrorPtr& error, const char* reasonKey) {
    // An error without a sentence of its own reads as the general reason.
    core::ErrorPtr shown = error;
    if (!shown || shown->localizedDescription().empty())
        shown = core::Error::make("diz.tenvora.error", 0, localized(reasonKey));
    errorViewController()->setError(shown);
    setRoot(errorViewController());
    retry_.listingDidFail();
}

bool KRBootstrapController::radiosAreSimilar(const core::Array& radios, const core::Array& others) {
    if (radios.size() != others.size()) return false;
    for (std::size_t i = 0; i < radios.size(); ++i) {
        auto a = radios[i].objectAs<KRRadio>();
        auto b = others[i].objectAs<KRRadio>();
        if (!a || !b) return false;
        const core::Value ia = a->identifier(), ib = b->identifier();
        if (!ia.isNumber() || !ib.isNumber() || ia.integerValue() != ib.integerValue()) return false;
    }
    return true;
}

void KRBootstrapController::reachabilityDidChange() {
    if (reachability_->currentReachabilityStatus() != net::NotReachable && !hasRadiosAndInstances())
        listRadiosAndInstances();
}

void KRBootstrapController::didLogout() {
    auto context = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    core::ErrorPtr error;
    auto users = context->executeFetchRequest(store::FetchRequest("User"), &error);
    if (!users) return;
    for (const auto& user : *users) context->deleteObject(user);
    context->save(&error);
}

void KRBootstrapController::willRetrieveLaunchMessage() {
    if (retrievingLaunchMessage_) return;
    retrievingLaunchMessage_ = true;
    auto indicator = RUDNetworkActivityIndicator::sharedActivityIndicator();
    indicator->pushActivity();
    ui::Application::sharedApplication()->setNetworkActivityIndicatorVisible(
        indicator->networkActivityIndicatorVisible());
}

void KRBootstrapController::didFinishRetrievingLaunchMessage(bool) {
    if (!retrievingLaunchMessage_) return;
    retrievingLaunchMessage_ = false;
    auto indicator = RUDNetworkActivityIndicator::sharedActivityIndicator();
    indicator->popActivity();
    // Other requests still under way keep the indicator.
    ui::Application::sharedApplication()->setNetworkActivityIndicatorVisible(
        indicator->networkActivityIndicatorVisible());
}
