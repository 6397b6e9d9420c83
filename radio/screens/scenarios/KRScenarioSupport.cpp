#include "radio/screens/scenarios/KRScenarioSupport.h"

#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/lists/BCInstanceRemoteArrayController.h"
#include "news/services/service/BCClient.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/lists/CollectionView.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/core/service/KRClient.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/home/KRHomeViewController.h"
#include "radio/screens/picker/KRRadioCollectionViewCell.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/shell/KRSideViewPanelController.h"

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
    KRSideViewPanelController::customizeNavigationControllerUI(*navigation);
    // What the application gives every bar when it starts (the headless
    // host starts with no appearance): the title and the buttons white.
    navigation->navigationBar()->setTitleTextAttributes(kr_navigationBarTitleTextAttributes());
    if (kr_systemVersionAtLeast("7.0")) navigation->navigationBar()->setTintColor(gfx::Color::white());
    return navigation;
}

void listNewsInstances(const scenarios::Request& request, std::function<void()> done) {
    BCClient::sharedClient()->setHostURL(core::URL::parse(request.serverURL));
    auto instances = BCInstanceRemoteArrayController::create();
    bool started = instances->listObjectsWithCompletionBlock([instances, done](bool, core::ErrorPtr error) {
        if (error) scenarios::reportFailure("the news instances could not be listed", error);
        done();
    });
    if (!started) done();
}

bool listRadiosNowUnlessStored(const scenarios::Request& request) {
    if (KRRadio::firstRadio()) return false;
    auto listed = std::make_shared<bool>(false);
    radioClient(request)->listRadios([listed](const core::Value& radios, core::ErrorPtr error) {
        if (error || !radios.isArray()) scenarios::reportFailure("the radios could not be listed", error);
        *listed = true;
    });
    core::RunLoop::main().runUntil([listed] { return *listed; }, 30);
    return true;
}

core::Ref<KRClient> radioClient(const scenarios::Request& request) {
    auto client = std::make_shared<KRClient>();
    client->setHostURL(core::URL::parse(request.serverURL));
    return client;
}

KRScreenDependencies dependencies(const scenarios::Request& request) {
    return KRScreenDependencies{.radioPlayerController = request.part<KRRadioPlayerController>(),
                                .client = radioClient(request),
                                .podcastPlayerController = request.part<KRPodcastPlayerController>(),
                                .audioController = request.part<KRAudioController>()}
        .resolved();
}

core::Ref<KRVideoChannel> videoChannel(const std::string& identifier, const std::string& title, long type) {
    auto context = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
    return KRVideoChannel::getOrCreateVideoChannelWithIdentifier(identifier, title, core::Value(type), type, context);
}

StandInPage::StandInPage() {
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    setTitle("Kestrel Radio");
}

void StandInPage::viewDidLoad() { view()->setBackgroundColor(kr_backgroundColor()); }

bool homeShowsItsRadio(const KRHomeViewController& home) {
    if (!home.isViewLoaded()) return false;
    const auto& controller = home.radioPlayerController();
    auto radio = controller->radio();
    bool settled = controller->state() == KRRadioPlayerStatePlaying || controller->state() == KRRadioPlayerStateFailed;
    auto cover = home.trackPlayerViewController()->currentTrackImageView();
    bool coverShown = cover && ui::nameOfImage(cover->image()) != "current_track_placeholder";
    bool showShown =
        radio && radio->currentShow() && !home.headerView()->isHidden() && home.headerView()->alpha() == 1.0;
    if (!settled || !coverShown || !showShown || !home.currentTrackBackgroundImageView()->image()) return false;
    // The show's picture in the strip: shown, or its load over.
    const auto& showPicture = home.currentShowRemoteImageController();
    if (!bcscenarios::pictureSettledOrNone(showPicture,
                                           showPicture && imageShown(showPicture->imageView(), "img_logo")))
        return false;
    const auto& picker = home.radioPickerViewController();
    return picker && pickerShowsEveryLogo(*picker);
}

bool pickerShowsEveryLogo(const KRRadioPickerViewController& picker) {
    const auto& radios = picker.collectionView();
    long count = radios ? radios->numberOfItemsInSection(0) : 0;
    for (long row = 0; row < count; ++row) {
        auto cell = std::dynamic_pointer_cast<KRRadioCollectionViewCell>(radios->cellForItemAtIndexPath({0, row}));
        if (!cell || !imageShown(cell->imageView(), "img_logo")) return false;
    }
    return count > 0;
}

bool imageShown(const core::Ref<ui::ImageView>& view, const char* placeholder) {
    return view && view->image() && ui::nameOfImage(view->image()) != placeholder;
}

}  // namespace krscenarios
