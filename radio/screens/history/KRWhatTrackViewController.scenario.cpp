// The last hour of the playing radio: ready once the first row shows its
// track's cover.
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableView.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRTrackHistoryRemoteArrayController.h"
#include "radio/screens/history/KRTrackCellController.h"
#include "radio/screens/history/KRWhatTrackViewController.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRWhatTrackViewController",
    .family = "radio/history",
    .states = {"rows", "error"},
    .help = "rows: the playing radio's last hour; error: its history asked of a refusing host",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool failing = request.state == "error";
        auto screen = KRWhatTrackViewController::create();
        scenarios::Request asked = request;
        if (failing) asked.serverURL = scenarios::RefusingHostURL;
        screen->trackHistoryRemoteArrayController()->setClient(krscenarios::radioClient(asked));
        std::weak_ptr<KRWhatTrackViewController> shown = screen;
        return {krscenarios::inRadioNavigation(screen), [shown, failing] {
                    auto history = shown.lock();
                    if (!history || !history->isViewLoaded()) return false;
                    // The program hands the radio to the player after the
                    // screen appeared: show it as the next appearance would.
                    const auto& playing = KRRadioPlayerController::sharedInstance()->radio();
                    if (playing && !history->radio()) history->setRadio(playing);
                    if (history->activityIndicator()->isAnimating()) return false;
                    if (failing) return history->radio() && !history->noDataView()->isHidden();
                    auto table = history->tableView();
                    if (!table || table->numberOfRowsInSection(0) == 0) return false;
                    auto row = std::dynamic_pointer_cast<KRTrackCellController>(
                        history->tableController()->cellControllerForRowAtIndexPath({0, 0}));
                    return row && row->remoteImageController() && row->remoteImageController()->imageView() &&
                           row->remoteImageController()->imageView()->image();
                }};
    },
});

}  // namespace
