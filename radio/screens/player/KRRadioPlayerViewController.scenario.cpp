// The radio player in its host, full or as the footer. "full.playing" and
// "footer.playing": the server's first radio (or the one the program chose)
// over the shared player, ready once the stream plays (or failed) and the
// current track's cover shows; "full.stopped": the same, then stopped as its
// button does; "full.noradio": over a player controller of its own that has
// no radio (ready once shown); "full.failed" and "footer.failed": that radio
// over an audio controller of its own whose streams come from a host that
// refuses the connection, ready once the failure shows. A test's own player
// controller (in the request's parts) is handed no radio: the test drives it.
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "radio/screens/player/KRPlayerScenarioSupport.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

// A player controller that is not the application's, over `audio`.
core::Ref<KRRadioPlayerController> ownRadioPlayerController(const core::Ref<KRAudioController>& audio,
                                                            const scenarios::Request& request) {
    auto controller =
        std::make_shared<KRRadioPlayerController>(audio, std::make_shared<KRPodcastPlayerController>(audio));
    controller->trackRemoteObjectController()->setClient(krscenarios::radioClient(request));
    return controller;
}

// An audio controller whose players ask the refusing host for every stream.
core::Ref<KRAudioController> refusedAudioController() {
    auto audio = std::make_shared<KRAudioController>();
    audio->setPlayerFactory([](const core::URL&) {
        return media::AudioPlayer::playerWithURL(*core::URL::parse(std::string(scenarios::RefusingHostURL) + "/live"));
    });
    return audio;
}

// Lists the server's radios and hands the first to `controller`, its track
// read from that server, unless a radio was handed to it meanwhile (the
// program's choice). The listing keeps itself until it answers.
void handFirstRadio(const core::Ref<KRRadioPlayerController>& controller, const scenarios::Request& request) {
    auto client = krscenarios::radioClient(request);
    std::weak_ptr<KRRadioPlayerController> handed = controller;
    client->listRadios([client, handed](const core::Value& radios, core::ErrorPtr error) {
        auto player = handed.lock();
        if (!player || player->radio()) return;
        if (error || !radios.isArray() || radios.array().empty())
            return scenarios::reportFailure("the radios could not be listed", error);
        auto radio = radios.array()[0].objectAs<KRRadio>();
        if (!radio) return scenarios::reportFailure("the first radio is not a radio", nullptr);
        scenarios::reportStep("radio " + radio->title());
        player->trackRemoteObjectController()->setClient(client);
        player->setRadio(radio);
    });
}

// Whether the player shows the track of its radio with its cover, its
// stream playing (or failed).
bool showsTheTrackPlaying(const KRRadioPlayerViewController& screen) {
    const auto& controller = screen.radioPlayerController();
    bool settled = controller->state() == KRRadioPlayerStatePlaying || controller->state() == KRRadioPlayerStateFailed;
    auto track = controller->radio() ? controller->radio()->currentTrack() : nullptr;
    auto cover = screen.currentTrackImageView();
    bool coverShown = cover && ui::nameOfImage(cover->image()) != "current_track_placeholder";
    return settled && track && coverShown;
}

const bool registered = scenarios::add({
    .name = "KRRadioPlayerViewController",
    .family = "radio/player",
    .states = {"full.playing", "footer.playing", "full.noradio", "full.stopped", "full.failed", "footer.failed"},
    .help = "full.playing: the home screen's player; footer.playing: the bar at the bottom of the other screens; the "
            "server's first radio (or the one handed) playing (or failed); full.noradio: no radio handed yet; "
            "full.stopped: stopped by its "
            "button once it played; full.failed, footer.failed: its stream asked of a refusing host",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        const std::string& state = request.state;
        bool full = state.starts_with("full");
        // A test's own player controller (over scripted audio players), else
        // the program's; one of its own where the state needs no radio yet
        // or a refusing host.
        auto played = request.part<KRRadioPlayerController>();
        bool scripted = played != nullptr;
        if (!played && state == "full.noradio")
            played = ownRadioPlayerController(KRAudioController::sharedInstance(), request);
        bool failed = state.ends_with(".failed");
        if (!played && failed) played = ownRadioPlayerController(refusedAudioController(), request);
        if (!played) played = krscenarios::dependencies(request).radioPlayerController;
        auto player =
            KRRadioPlayerViewController::initWithMode(full ? KRRadioPlayerModeFull : KRRadioPlayerModeFooter, played);
        auto host = std::make_shared<KRPlayerHostViewController>(player);
        std::weak_ptr<KRRadioPlayerViewController> shown = player;
        auto root = krscenarios::inRadioNavigation(host);
        if (state == "full.noradio") return scenarios::readyOnceLoaded(root, player);
        // The radio: the server's first, unless the program chose one.
        if (!scripted) handFirstRadio(played, request);
        if (failed)
            return {root,
                    [shown, full] {
                        auto screen = shown.lock();
                        if (!screen || !screen->isViewLoaded()) return false;
                        const auto& controller = screen->radioPlayerController();
                        const auto& line = full ? screen->errorLabel() : screen->footerErrorLabel();
                        return controller->radio() && controller->state() == KRRadioPlayerStateFailed &&
                               !line->isHidden();
                    },
                    player};
        bool stopped = state == "full.stopped";
        return {root,
                [shown, stopped] {
                    auto screen = shown.lock();
                    if (!screen) return false;
                    const auto& controller = screen->radioPlayerController();
                    // Stopped as its button does, once it played.
                    if (stopped && controller->state() == KRRadioPlayerStatePlaying && showsTheTrackPlaying(*screen))
                        controller->tooglePlayStop();
                    if (stopped)
                        return controller->state() == KRRadioPlayerStateStopped && controller->radio() &&
                               controller->radio()->currentTrack() &&
                               ui::nameOfImage(screen->currentTrackImageView()->image()) != "current_track_placeholder";
                    return showsTheTrackPlaying(*screen);
                },
                player};
    },
});

}  // namespace
