/*
 * Helpers the radio scenarios call to build a screen's surroundings: navigation stacks styled like
 * the radio's or the side panel's centre, a client pointed at the request's server, the
 * controllers a screen is handed, and store data (news instances, radios, video channels) fetched
 * or made before a screen reads it. listNewsInstances reports back through its callback, while
 * listRadiosNowUnlessStored blocks by turning the main run loop, so a caller can build its screen
 * as soon as it returns. Each call to radioClient, and so each call to dependencies, makes a new
 * client rather than sharing one.
 */
#include "radio/screens/scenarios/KRScenarioSupport.h"

#include "news/services/lists/BCInstanceRemoteArrayController.h"
#include "news/services/service/BCClient.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/ValueConversions.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/core/service/KRClient.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/base/KRScreenDependencies.h"

namespace krscenarios {

core::Ref<ui::NavigationController> inRadioNavigation(const core::Ref<ui::ViewController>& root) {
    auto navigation = std::make_shared<ui::NavigationController>(root);
    navigation->navigationBar()->setBarTintColor(kr_navigationBarColor());
    navigation->navigationBar()->setTranslucent(false);
    navigation->navigationBar()->setTitleTextAttributes(
        core::Dictionary{{"NSFont", core::Value("Gotham-Medium 17")}, {"NSColor", core::Value("#FFFFFF")}});
    return navigation;
}

core::Ref<ui::NavigationController> inCentreNavigation(const core::Ref<ui::ViewController>& root) {
    auto navigation = std::make_shared<ui::NavigationController>(root);
    kr_customizeCentreNavigationBar(*navigation);
    // What the application gives every bar when it starts (the headless
    // host starts with no appearance): the title and the buttons white.
    navigation->navigationBar()->setTitleTextAttributes(kr_navigationBarTitleTextAttributes());
    // The white tint is set only on systems reporting 7.0 or later; earlier ones keep the tint
    // kr_customizeCentreNavigationBar gave the bar.
    if (kr_systemVersionAtLeast("7.0")) navigation->navigationBar()->setTintColor(gfx::Color::white());
    return navigation;
}

void listNewsInstances(const scenarios::Request& request, std::function<void()> done) {
    BCClient::sharedClient()->setHostURL(core::URL::parse(request.serverURL));
    auto instances = BCInstanceRemoteArrayController::create();
    // The completion captures `instances` so the controller stays alive until it answers; a
    // failure is reported, but `done` still runs.
    bool started = instances->listObjectsWithCompletionBlock([instances, done](bool, core::ErrorPtr error) {
        if (error) scenarios::reportFailure("the news instances could not be listed", error);
        done();
    });
    // When the listing does not start, `done` is called here so the caller is not left waiting.
    if (!started) done();
}

bool listRadiosNowUnlessStored(const scenarios::Request& request) {
    // A radio already in the store means nothing is fetched and false is returned.
    if (KRRadio::firstRadio()) return false;
    auto listed = std::make_shared<bool>(false);
    radioClient(request)->listRadios([listed](const core::Value& radios, core::ErrorPtr error) {
        if (error || !radios.isArray()) scenarios::reportFailure("the radios could not be listed", error);
        *listed = true;
    });
    // Blocks until the callback sets `listed` or the 30 limit passes; true is returned either way,
    // so true only means a listing was asked for.
    core::RunLoop::main().runUntil([listed] { return *listed; }, 30);
    return true;
}

core::Ref<KRClient> radioClient(const scenarios::Request& request) {
    auto client = std::make_shared<KRClient>();
    client->setHostURL(core::URL::parse(request.serverURL));
    return client;
}

KRScreenDependencies dependencies(const scenarios::Request& request) {
    // Each controller is the request's own part of that type when it has one, else the shared
    // instance; the client is always a new one.
    auto radio = request.part<KRRadioPlayerController>();
    auto podcast = request.part<KRPodcastPlayerController>();
    auto audio = request.part<KRAudioController>();
    return KRScreenDependencies{
        .radioPlayerController = radio ? radio : KRRadioPlayerController::sharedInstance(),
        .client = radioClient(request),
        .podcastPlayerController = podcast ? podcast : KRPodcastPlayerController::sharedInstance(),
        .audioController = audio ? audio : KRAudioController::sharedInstance()};
}

core::Ref<KRVideoChannel> videoChannel(const std::string& identifier, const std::string& title, long type) {
    auto context = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
    return KRVideoChannel::getOrCreateVideoChannelWithIdentifier(identifier, title, core::Value(type), type, context);
}

StandInPage::StandInPage() {
    // No extended edges, so the page's view starts below the opaque bar rather than under it.
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    setTitle("Kestrel Radio");
}

void StandInPage::viewDidLoad() { view()->setBackgroundColor(kr_backgroundColor()); }

bool imageShown(const core::Ref<ui::ImageView>& view, const char* placeholder) {
    // False for a missing view, a view with no image, or one still showing the named placeholder.
    return view && view->image() && ui::nameOfImage(view->image()) != placeholder;
}

}  // namespace krscenarios
