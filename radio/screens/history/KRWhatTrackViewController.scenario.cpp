// The last hour of the playing radio (the first stored radio when the
// player has none; the server's radios listed first when the store holds
// none): ready once the first row shows its track's cover ("rows"), once an
// hour that played nothing is answered (the server asked for one first:
// krscenarios::SilentHourPath) and the header's logos show ("empty"), or
// once the refusing host's failure shows the no-data view ("error").
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/lists/TableView.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRTrackHistoryRemoteArrayController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/history/KRTrackCellController.h"
#include "radio/screens/history/KRWhatTrackViewController.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "radio/screens/scenarios/KRSampleData.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "radio/screens/picker/KRPickerScenarioSupport.h"

namespace {

// Asks the server for an hour that played nothing as its next history, the
// run loop turned until it has answered.
void askForASilentHour(const scenarios::Request& request) {
    auto url = core::URL::parse(request.serverURL + krscenarios::SilentHourPath);
    if (!url) return;
    auto answered = std::make_shared<bool>(false);
    auto fetcher = net::HTTPFetcher::fetcherWithRequest(net::URLRequest(*url));
    fetcher->beginFetch([answered](core::Data, core::ErrorPtr error) {
        if (error) scenarios::reportFailure("the server could not be asked for an hour that played nothing", error);
        *answered = true;
    });
    core::RunLoop::main().runUntil([answered] { return *answered; }, 30);
}

const bool registered = scenarios::add({
    .name = "KRWhatTrackViewController",
    .family = "radio/history",
    .states = {"rows", "empty", "error"},
    .help = "rows: the playing radio's last hour; empty: an hour that played nothing (asked of the server first); "
            "error: its history asked of a refusing host",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool failing = request.state == "error";
        bool empty = request.state == "empty";
        krscenarios::listRadiosNowUnlessStored(request);
        if (empty) askForASilentHour(request);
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
                    if (!history->radio()) history->setRadio(playing ? playing : KRRadio::firstRadio());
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
                        return krscenarios::pickerShowsEveryLogo(*history->radioPickerViewController());
                    }
                    if (table->numberOfRowsInSection(0) == 0) return false;
                    auto row = std::dynamic_pointer_cast<KRTrackCellController>(
                        history->tableController()->cellControllerForRowAtIndexPath({0, 0}));
                    return row && row->remoteImageController() && row->remoteImageController()->imageView() &&
                           row->remoteImageController()->imageView()->image();
                }};
    },
});

}  // namespace
