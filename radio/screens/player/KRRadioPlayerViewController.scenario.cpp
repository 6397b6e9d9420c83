// The radio player in its host, full or as the footer, playing the radio
// the program chose on the server: ready once the stream plays (or failed)
// and the current track's cover shows.
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/ValueConversions.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/scenarios/KRPlayerHostViewController.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRRadioPlayerViewController",
    .family = "radio/player",
    .states = {"full.playing", "footer.playing"},
    .help = "full.playing: the home screen's player; footer.playing: the bar at the bottom of the other screens; the "
            "handed radio playing (or failed)",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool full = request.state.starts_with("full");
        auto player = KRRadioPlayerViewController::initWithMode(full ? KRRadioPlayerModeFull : KRRadioPlayerModeFooter);
        // A test's own player controller (over scripted audio players).
        if (request.standIns) request.standIns(*player);
        auto host = std::make_shared<KRPlayerHostViewController>(player);
        std::weak_ptr<KRRadioPlayerViewController> shown = player;
        return {krscenarios::inRadioNavigation(host), [shown] {
                    auto screen = shown.lock();
                    if (!screen) return false;
                    const auto& controller = screen->radioPlayerController();
                    bool settled = controller->state() == KRRadioPlayerStatePlaying ||
                                   controller->state() == KRRadioPlayerStateFailed;
                    auto track = controller->radio() ? controller->radio()->currentTrack() : nullptr;
                    auto cover = screen->currentTrackImageView();
                    bool coverShown = cover && ui::nameOfImage(cover->image()) != "current_track_placeholder";
                    return settled && track && coverShown;
                }};
    },
});

}  // namespace
