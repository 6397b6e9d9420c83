// The last hour of the playing radio: ready once the first row shows its
// track's cover ("rows"), once an hour that played nothing is answered and
// the header's logo shows ("empty"), or once the refusing host's failure
// shows the no-data view ("error").
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRTrackHistoryRemoteArrayController.h"
#include "radio/screens/history/KRTrackCellController.h"
#include "radio/screens/history/KRWhatTrackViewController.h"
#include "radio/screens/picker/KRRadioCollectionViewCell.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRWhatTrackViewController",
    .family = "radio/history",
    .states = {"rows", "empty", "error"},
    .help = "rows: the playing radio's last hour; empty: an hour that played nothing (a server that answers no "
            "track: the development server always has some); error: its history asked of a refusing host",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool failing = request.state == "error";
        bool empty = request.state == "empty";
        scenarios::Request asked = request;
        if (failing) asked.serverURL = scenarios::RefusingHostURL;
        auto dependencies = krscenarios::dependencies(asked);
        auto screen = KRWhatTrackViewController::create(dependencies);
        std::weak_ptr<KRWhatTrackViewController> shown = screen;
        auto player = dependencies.radioPlayerController;
        return {krscenarios::inRadioNavigation(screen), [shown, failing, empty, player] {
                    auto history = shown.lock();
                    if (!history || !history->isViewLoaded()) return false;
                    // The program hands the radio to the player after the
                    // screen appeared: show it as the next appearance would.
                    const auto& playing = player->radio();
                    if (playing && !history->radio()) history->setRadio(playing);
                    if (history->activityIndicator()->isAnimating()) return false;
                    if (failing) return history->radio() && !history->noDataView()->isHidden();
                    auto table = history->tableView();
                    if (!table) return false;
                    if (empty) {
                        // Answered (no spinner once asked) and the header's logo
                        // loaded, so that the tree does not depend on timing.
                        if (!history->radio() ||
                            !history->trackHistoryRemoteArrayController()->arrangedObjects().empty() ||
                            table->numberOfRowsInSection(0) != 0)
                            return false;
                        auto cell = std::dynamic_pointer_cast<KRRadioCollectionViewCell>(
                            history->radioPickerViewController()->collectionView()->cellForItemAtIndexPath({0, 0}));
                        return cell && cell->imageView()->image() &&
                               ui::nameOfImage(cell->imageView()->image()) != "img_logo";
                    }
                    if (table->numberOfRowsInSection(0) == 0) return false;
                    auto row = std::dynamic_pointer_cast<KRTrackCellController>(
                        history->tableController()->cellControllerForRowAtIndexPath({0, 0}));
                    return row && row->remoteImageController() && row->remoteImageController()->imageView() &&
                           row->remoteImageController()->imageView()->image();
                }};
    },
    .testServerStates = {"empty"},
});

}  // namespace
