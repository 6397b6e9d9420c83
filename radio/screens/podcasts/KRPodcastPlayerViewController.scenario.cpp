// A podcast's player pushed over a stand-in show page: the first podcast of
// the server's first show. Ready once it plays ("playing"; "paused": then
// paused) with its times shown, or failed, and its picture's load is over;
// "failed": its file asked of a host that refuses the connection, ready once
// the player failed.
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/service/KRClient.h"
#include "radio/screens/podcasts/KRPodcastPlayerViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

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
    .help = "playing (or failed), or paused once it played: the first podcast of the server's first show; failed: "
            "its file asked of a refusing host",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool paused = request.state == "paused";
        bool failed = request.state == "failed";
        auto navigation = krscenarios::inRadioNavigation(std::make_shared<krscenarios::StandInPage>());
        auto shown = std::make_shared<std::weak_ptr<KRPodcastPlayerViewController>>();
        pushFirstPodcast(krscenarios::dependencies(request), navigation, failed,
                         [shown, standIns = request.standIns](core::Ref<KRPodcastPlayerViewController> screen) {
                             *shown = screen;
                             // A test's scripted players and times.
                             if (standIns) standIns(*screen);
                         });
        return {navigation, [shown, paused, failed] {
                    auto screen = shown->lock();
                    if (!screen || !screen->isViewLoaded()) return false;
                    // Playing with its times shown (the first refresh after
                    // the duration is known), or failed.
                    auto state = screen->podcastPlayerController()->state();
                    auto remaining = screen->remainingTimeLabel();
                    bool timed = remaining && !remaining->text().empty() && remaining->text() != "-00:00";
                    // Paused as the pause button does, once it played with its times.
                    if (paused && state == KRPodcastPlayerStatePlaying && timed)
                        screen->podcastPlayerController()->pause();
                    state = screen->podcastPlayerController()->state();
                    if (failed && state != KRPodcastPlayerStateFailed) return false;
                    bool settled =
                        (state == (paused ? KRPodcastPlayerStatePaused : KRPodcastPlayerStatePlaying) && timed) ||
                        state == KRPodcastPlayerStateFailed;
                    const auto& pictures = screen->remoteImageController();
                    auto image = pictures ? pictures->imageView() : nullptr;
                    return settled && bcscenarios::pictureSettled(pictures, krscenarios::imageShown(image, "img_logo"));
                }};
    },
    .playsRadio = false,
});

}  // namespace
