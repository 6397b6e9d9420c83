// The list of the server's shows: ready once listed with every picture's
// load over; "error": asked of a refusing host, ready once the listing
// ended (the shows stored before stay).
#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "platform/ui/controls/ImageView.h"
#include "radio/core/lists/KRShowRemoteArrayController.h"
#include "radio/core/service/KRClient.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "radio/screens/shows/KRShowCellController.h"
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
    .family = "radio/shows",
    .states = {"list", "error"},
    .help = "list: the server's shows; error: asked of a refusing host, the shows stored before kept",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool failing = request.state == "error";
        scenarios::Request asked = request;
        if (failing) asked.serverURL = scenarios::RefusingHostURL;
        auto list = KRShowsListViewController::create(krscenarios::dependencies(asked));
        std::weak_ptr<KRShowsListViewController> shown = list;
        return {krscenarios::inRadioNavigation(list), [shown, failing] {
                    auto screen = shown.lock();
                    if (!screen || !screen->isViewLoaded() || screen->showRemoteArrayController()->isUpdating())
                        return false;
                    return failing || rowsShowPictures(*screen);
                }};
    },
});

}  // namespace
