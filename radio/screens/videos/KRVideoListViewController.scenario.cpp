// The development server's video channels: the list (ready once the first
// row's thumbnail shows; "play": once the first video plays in its row) and
// the channel's site in its web page (ready a moment after the page loaded
// and faded in).
#include <chrono>
#include <optional>

#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/web/WebView.h"
#include "radio/core/lists/KRVideoRemoteArrayController.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "radio/screens/videos/KRVideoCellController.h"
#include "radio/screens/videos/KRVideoListViewController.h"
#include "radio/screens/videos/KRVideoPlayerView.h"
#include "radio/screens/videos/KRVideoWebsiteViewController.h"

namespace {

// The development server's video channel of one kind, made in the store.
core::Ref<KRVideoChannel> videoChannel(const std::string& identifier, const std::string& title, long type) {
    auto context = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
    return KRVideoChannel::getOrCreateVideoChannelWithIdentifier(identifier, title, core::Value(type), type, context);
}

// The first row of the video list, when it is on screen.
core::Ref<KRVideoCellController> firstVideoRow(KRVideoListViewController& list) {
    if (!list.tableController() || list.tableView()->numberOfRowsInSection(0) == 0) return nullptr;
    return std::dynamic_pointer_cast<KRVideoCellController>(
        list.tableController()->cellControllerForRowAtIndexPath({0, 0}));
}

const bool listRegistered = scenarios::add({
    .name = "KRVideoListViewController",
    .family = "videos",
    .states = {"", "play"},
    .help = "play: the first video plays in its row",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool play = request.state == "play";
        KRVideoPlayerView::setMediaHostURL(core::URL::parse(request.serverURL));
        auto screen =
            KRVideoListViewController::initWithVideoChannel(videoChannel("youtube", "Vidéos", KRVideoChannelTypeList));
        screen->videoRemoteArrayController()->setClient(krscenarios::radioClient(request));
        std::weak_ptr<KRVideoListViewController> shown = screen;
        return {krscenarios::inRadioNavigation(screen), [shown, play] {
                    auto list = shown.lock();
                    if (!list || list->dataState() != ui::ContentStateData) return false;
                    auto row = firstVideoRow(*list);
                    if (!row) return false;
                    if (!play)
                        return row->remoteImageController()->imageView() &&
                               row->remoteImageController()->imageView()->image();
                    // Pressed once; ready when a picture of the clip shows.
                    if (row->state() == KRVideoCellStateIdle && !row->playerView()->player()) row->startPlayer(nullptr);
                    return row->state() == KRVideoCellStatePlaying && row->playerView()->currentFrame() &&
                           row->playerView()->alpha() >= 1.0;
                }};
    },
    .playsRadio = false,
});

const bool websiteRegistered = scenarios::add({
    .name = "KRVideoWebsiteViewController",
    .family = "videos",
    .help = "the development server's channel site",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        auto channel = videoChannel("tv", "Kestrel TV", KRVideoChannelTypeWebsite);
        channel->setWebsiteURLString(request.serverURL + "/channel/index.html");
        auto screen = KRVideoWebsiteViewController::initWithVideoChannel(channel);
        std::weak_ptr<KRVideoWebsiteViewController> shown = screen;
        auto loadedAt = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
        return {krscenarios::inRadioNavigation(screen), [shown, loadedAt] {
                    auto site = shown.lock();
                    bool loaded = site && site->isViewLoaded() && site->dataState() != ui::ContentStateLoading &&
                                  site->webView() && !site->webView()->isLoading() && site->webView()->alpha() >= 1.0;
                    // The web engine paints in its own process: give it a
                    // moment after the load (and the fade) before the picture.
                    if (!loaded) return false;
                    if (!*loadedAt) *loadedAt = std::chrono::steady_clock::now();
                    return std::chrono::steady_clock::now() - **loadedAt > std::chrono::milliseconds(1500);
                }};
    },
    .playsRadio = false,
});

}  // namespace
