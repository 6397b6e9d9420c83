// The page of the server's first show: ready once its podcasts (or its
// about) are listed and its picture's load is over.
#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "radio/core/lists/KRPodcastRemoteArrayController.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/service/KRClient.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "radio/screens/shows/KRShowDetailsViewController.h"

namespace {

// The constant exists only so that scenarios::add runs while this file's statics are initialised,
// which registers the scenario before any request.
const bool detailsRegistered = scenarios::add({
    .name = "KRShowDetailsViewController",
    .family = "radio/shows",
    .states = {"podcasts", "about"},
    .help = "the server's first show: podcasts, its podcasts listed; about: its presentation",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        // The dependencies are copied whole into the listing callback, so the show page gets the
        // same client and player as the request.
        auto dependencies = krscenarios::dependencies(request);
        auto client = dependencies.client;
        // The navigation is built at once with a first page, so the scene can be returned before
        // the listing answers; the callback later replaces its stack with the show's page.
        auto navigation = krscenarios::inRadioNavigation(std::make_shared<krscenarios::StandInPage>());
        // The callback holds the navigation weakly, so an answer arriving after the scene is gone
        // returns without making a page.
        std::weak_ptr<ui::NavigationController> weak = navigation;
        // This is one shared slot for the page: the callback fills it and the readiness check
        // reads it. It holds a weak pointer, so the check never keeps the page alive.
        auto shown = std::make_shared<std::weak_ptr<KRShowDetailsViewController>>();
        bool about = request.state == "about";
        auto standIns = request.standIns;
        client->listShowsWithOptions(
            {}, [dependencies, weak, shown, standIns](const core::Value& shows, core::ErrorPtr listError) {
                auto nav = weak.lock();
                if (!nav) return;
                // An error, a value that is not an array, or an empty array is reported and sets
                // no page, so the readiness check stays false.
                if (listError || !shows.isArray() || shows.array().empty())
                    return scenarios::reportFailure("the shows could not be listed", listError);
                // Only the first show is used; a first element that is not a KRShow yields null.
                auto show = shows.array()[0].objectAs<KRShow>();
                if (!show) return scenarios::reportFailure("the first show is not a show", nullptr);
                auto page = KRShowDetailsViewController::initWithShow(show, dependencies);
                *shown = page;
                // A test's own data for the show (its picture's host, its presentation).
                if (standIns) standIns(*page);
                // The first page is replaced without animation, so the show's page becomes the
                // only one in the stack.
                nav->setViewControllers({page}, false);
            });
        return {navigation, [shown, about] {
                    auto page = shown->lock();
                    if (!page || !page->isViewLoaded()) return false;
                    // Its podcasts listed, the presentation asked for by its tab.
                    if (about && page->state() == KRShowDetailsStatePodcasts &&
                        !page->podcastsRemoteArrayController()->isUpdating()) {
                        // The tab is chosen as a tap would choose it: index 1 is set and
                        // value-changed is sent, so the page's own action switches it to its
                        // presentation.
                        page->modeSegmentedControl()->setSelectedSegmentIndex(1);
                        page->modeSegmentedControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
                    }
                    // For "about", the scene is not ready until the page has switched to its
                    // presentation.
                    if (about && page->state() != KRShowDetailsStateInfos) return false;
                    // Any state other than podcasts or infos means the listing has not ended yet.
                    bool listed =
                        page->state() == KRShowDetailsStatePodcasts || page->state() == KRShowDetailsStateInfos;
                    const auto& pictures = page->remoteImageController();
                    // There is no image view when the page has no picture controller;
                    // pictureSettled decides with that controller and imageShown's answer for
                    // "img_logo".
                    auto image = pictures ? pictures->imageView() : nullptr;
                    return listed && !page->podcastsRemoteArrayController()->isUpdating() &&
                           bcscenarios::pictureSettled(pictures, krscenarios::imageShown(image, "img_logo"));
                }};
    },
});

}  // namespace
