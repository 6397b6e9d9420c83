// The development server's video list channel: ready once the first row's
// thumbnail shows; "play": once the first video plays in its row.
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableView.h"
#include "radio/core/lists/KRVideoRemoteArrayController.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "radio/screens/videos/KRVideoCellController.h"
#include "radio/screens/videos/KRVideoListViewController.h"
#include "radio/screens/videos/KRVideoPlayerView.h"

namespace {

// The first row of the video list, when it is on screen.
core::Ref<KRVideoCellController> firstVideoRow(KRVideoListViewController& list) {
    // Gives null while there is no table controller or section 0 has no rows, so the readiness
    // check keeps polling instead of asking for a row that does not exist.
    if (!list.tableController() || list.tableView()->numberOfRowsInSection(0) == 0) return nullptr;
    // The cast gives null when the controller at row 0 of section 0 is not a
    // KRVideoCellController, and the caller then answers not ready.
    return std::dynamic_pointer_cast<KRVideoCellController>(
        list.tableController()->cellControllerForRowAtIndexPath({0, 0}));
}

// The scenario is added as this namespace-scope constant is initialised, so the registration needs
// no call from elsewhere.
const bool listRegistered = scenarios::add({
    .name = "KRVideoListViewController",
    .family = "radio/videos",
    .states = {"list", "play"},
    .help = "list: the first thumbnail shown; play: the first video plays in its row",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        // Any state other than "play", "list" included, takes the thumbnail check below.
        bool play = request.state == "play";
        // This sets the process-wide host override, so every player view loads its videos from the
        // request's server instead of the environment's setting.
        KRVideoPlayerView::setMediaHostURL(core::URL::parse(request.serverURL));
        auto screen = KRVideoListViewController::initWithVideoChannel(
            krscenarios::videoChannel("youtube", "Vidéos", KRVideoChannelTypeList), krscenarios::dependencies(request));
        // Held weakly so that the check does not keep the screen alive; once the screen is gone,
        // the check answers false.
        std::weak_ptr<KRVideoListViewController> shown = screen;
        return {krscenarios::inRadioNavigation(screen), [shown, play] {
                    auto list = shown.lock();
                    // The list reaches its data state only after a listing succeeded with at least
                    // one video, so an empty or failed listing never becomes ready.
                    if (!list || list->dataState() != ui::ContentStateData) return false;
                    auto row = firstVideoRow(*list);
                    if (!row) return false;
                    // In the "list" state, the scenario is ready once the first row's remote image
                    // view holds an image.
                    if (!play)
                        return row->remoteImageController()->imageView() &&
                               row->remoteImageController()->imageView()->image();
                    // Pressed once; ready when a picture of the clip shows.
                    if (row->state() == KRVideoCellStateIdle && !row->playerView()->player()) row->startPlayer(nullptr);
                    // Playing alone is not enough: a decoded frame must be shown and the player
                    // view must be fully opaque.
                    return row->state() == KRVideoCellStatePlaying && row->playerView()->currentFrame() &&
                           row->playerView()->alpha() >= 1.0;
                }};
    },
    .playsRadio = false,
});

}  // namespace
