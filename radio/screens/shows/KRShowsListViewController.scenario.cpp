// The list of the server's shows (KRShowsListViewController) and the first
// show's page (KRShowDetailsViewController): ready once listed with every
// picture's load over.
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/controls/ImageView.h"
#include "radio/core/lists/KRPodcastRemoteArrayController.h"
#include "radio/core/lists/KRShowRemoteArrayController.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/service/KRClient.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "radio/screens/shows/KRShowCellController.h"
#include "radio/screens/shows/KRShowDetailsViewController.h"
#include "radio/screens/shows/KRShowsListViewController.h"

namespace {

// Whether the list shows rows and each row made has its picture's load over.
bool rowsShowPictures(KRShowsListViewController& list) {
    const auto& controllers = list.tableController()->cellControllers();
    if (controllers.empty()) return false;
    for (const auto& controller : controllers) {
        auto row = std::dynamic_pointer_cast<KRShowCellController>(controller);
        core::Ref<RIRemoteController> pictures = row ? row->remoteImageController() : nullptr;
        if (!pictures || !pictures->imageView()) return false;
        if (!bcscenarios::pictureSettled(pictures, pictures->imageView()->image() != nullptr)) return false;
    }
    return true;
}

const bool listRegistered = scenarios::add({
    .name = "KRShowsListViewController",
    .family = "shows",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        auto list = KRShowsListViewController::create();
        list->setClient(krscenarios::radioClient(request));
        std::weak_ptr<KRShowsListViewController> shown = list;
        return {krscenarios::inRadioNavigation(list), [shown] {
                    auto screen = shown.lock();
                    if (!screen || !screen->isViewLoaded() || screen->showRemoteArrayController()->isUpdating())
                        return false;
                    return rowsShowPictures(*screen);
                }};
    },
});

const bool detailsRegistered = scenarios::add({
    .name = "KRShowDetailsViewController",
    .family = "shows",
    .help = "the server's first show",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        auto client = krscenarios::radioClient(request);
        auto navigation = krscenarios::inRadioNavigation(std::make_shared<krscenarios::StandInPage>());
        std::weak_ptr<ui::NavigationController> weak = navigation;
        auto shown = std::make_shared<std::weak_ptr<KRShowDetailsViewController>>();
        client->listShowsWithOptions({}, [client, weak, shown](const core::Value& shows, core::ErrorPtr listError) {
            auto nav = weak.lock();
            if (!nav) return;
            if (listError || !shows.isArray() || shows.array().empty())
                return scenarios::reportFailure("the shows could not be listed", listError);
            auto show = shows.array()[0].objectAs<KRShow>();
            if (!show) return scenarios::reportFailure("the first show is not a show", nullptr);
            auto page = KRShowDetailsViewController::initWithShow(show, client);
            *shown = page;
            nav->setViewControllers({page}, false);
        });
        return {navigation, [shown] {
                    auto page = shown->lock();
                    if (!page || !page->isViewLoaded()) return false;
                    bool listed =
                        page->state() == KRShowDetailsStatePodcasts || page->state() == KRShowDetailsStateInfos;
                    const auto& pictures = page->remoteImageController();
                    auto image = pictures ? pictures->imageView() : nullptr;
                    return listed && !page->podcastsRemoteArrayController()->isUpdating() &&
                           bcscenarios::pictureSettled(pictures, krscenarios::imageShown(image, "img_logo"));
                }};
    },
});

}  // namespace
