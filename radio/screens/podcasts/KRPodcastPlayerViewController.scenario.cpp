// A podcast's player pushed over a stand-in show page: the first podcast of
// the server's first show, played by the audio controller it is handed.
// "playing": ready once it plays, its times shown at its start (a moment
// played past it is sought back to it, so the times read the same on any
// machine); "paused": once it played, paused, then put at 3.5 seconds as the
// desktop's controls put it, ready once the screen shows that time; both
// once its picture's load is over. "failed": its file asked of a host that
// refuses the connection, ready once the player failed.
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/media/AudioPlayer.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/service/KRClient.h"
#include "radio/screens/podcasts/KRPodcastPlayerViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

// Where the "paused" state puts the episode (its files last six seconds):
// half a second from the whole seconds shown, so that a seek to the frame
// before it shows the same time.
constexpr double PausedPosition = 3.5;

// Lists the server's shows, then the first show's podcasts, and pushes the
// player of the first podcast onto `navigation` (its file asked of the
// refusing host when `refused`), over `dependencies`, handed to `shown`
// before it shows.
void pushFirstPodcast(const KRScreenDependencies& dependencies, std::weak_ptr<ui::NavigationController> navigation,
                      bool refused, std::function<void(core::Ref<KRPodcastPlayerViewController>)> shown) {
    auto client = dependencies.client;
    client->listShowsWithOptions({}, [=](const core::Value& shows, core::ErrorPtr error) {
        if (error || !shows.isArray() || shows.array().empty())
            return scenarios::reportFailure("the shows could not be listed", error);
        auto show = shows.array()[0].objectAs<KRShow>();
        if (!show) return scenarios::reportFailure("the first show is not a show", nullptr);
        client->listPodcastsForShow(show, {}, [=](const core::Value& podcasts, core::ErrorPtr listError) {
            if (listError || !podcasts.isArray() || podcasts.array().empty())
                return scenarios::reportFailure("the show's podcasts could not be listed", listError);
            auto podcast = podcasts.array()[0].objectAs<KRPodcast>();
            auto nav = navigation.lock();
            if (!podcast || !nav) return scenarios::reportFailure("the first podcast is not a podcast", nullptr);
            scenarios::reportStep("podcast " + podcast->name() + " of " + show->name());
            if (refused) {
                auto file = core::URL::parse(podcast->url());
                std::string path = file ? file->path() : std::string();
                podcast->setValueForKey(core::Value(std::string(scenarios::RefusingHostURL) + path), "url");
            }
            auto screen = KRPodcastPlayerViewController::initWithPodcast(podcast, nullptr, dependencies);
            shown(screen);
            nav->pushViewController(screen, false);
        });
    });
}

const bool registered = scenarios::add({
    .name = "KRPodcastPlayerViewController",
    .family = "radio/podcasts",
    .states = {"playing", "paused", "failed"},
    .help = "playing: the first podcast of the server's first show at its start; paused: paused once it played, at "
            "3.5 seconds; failed: its file asked of a refusing host",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool paused = request.state == "paused";
        bool failed = request.state == "failed";
        auto navigation = krscenarios::inRadioNavigation(std::make_shared<krscenarios::StandInPage>());
        auto shown = std::make_shared<std::weak_ptr<KRPodcastPlayerViewController>>();
        KRScreenDependencies dependencies = krscenarios::dependencies(request);
        pushFirstPodcast(dependencies, navigation, failed,
                         [shown, standIns = request.standIns](core::Ref<KRPodcastPlayerViewController> screen) {
                             *shown = screen;
                             // A test's scripted players and times.
                             if (standIns) standIns(*screen);
                         });
        std::weak_ptr<KRAudioController> audio = dependencies.audioController;
        // The time shown when the scene last sought ("" before any seek).
        auto soughtAt = std::make_shared<std::string>();
        return {navigation, [shown, audio, soughtAt, paused, failed] {
                    auto screen = shown->lock();
                    if (!screen || !screen->isViewLoaded()) return false;
                    const auto& pictures = screen->remoteImageController();
                    auto image = pictures ? pictures->imageView() : nullptr;
                    if (!bcscenarios::pictureSettled(pictures, krscenarios::imageShown(image, "img_logo")))
                        return false;
                    const auto& controller = screen->podcastPlayerController();
                    auto state = controller->state();
                    if (failed || state == KRPodcastPlayerStateFailed) return state == KRPodcastPlayerStateFailed;
                    // The times shown once the duration is known.
                    auto remaining = screen->remainingTimeLabel();
                    bool timed = remaining && !remaining->text().empty() && remaining->text() != "-00:00";
                    auto player = audio.lock() ? audio.lock()->avPlayer() : nullptr;
                    if (!timed || !player) return false;
                    const std::string& elapsed = screen->currentTimeLabel()->text();
                    if (!paused) {
                        if (state != KRPodcastPlayerStatePlaying) return false;
                        if (elapsed == "00:00") return true;
                        // Played a moment past its start: back to it (the
                        // seek's end shows its time), once for each time shown.
                        if (*soughtAt != elapsed) {
                            *soughtAt = elapsed;
                            player->seekToTime(0);
                        }
                        return false;
                    }
                    // Paused as the pause button does, once it played with
                    // its times, then put at its position.
                    bool sought = !soughtAt->empty();
                    if (state == KRPodcastPlayerStatePlaying && !sought) controller->pause();
                    if (controller->state() != KRPodcastPlayerStatePaused) return false;
                    if (!sought) {
                        *soughtAt = elapsed;
                        player->seekToTime(PausedPosition);
                    }
                    return elapsed ==
                           KRPodcastPlayerViewController::formatDuration(static_cast<std::int64_t>(PausedPosition));
                }};
    },
    .playsRadio = false,
});

}  // namespace
