// The home screen playing the radio it starts with (the stored radios',
// the server's listed first when the store holds none): ready once the
// stream plays (or failed), the track's cover and its blurred copy show,
// the show on air shows in its strip and the picker shows every logo.
// "interstitial" asks the server's ad host for the run's interstitial first.
#include "libs/ads/AdServer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/ValueConversions.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/home/KRHomeViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "radio/screens/home/KRHomeScenarioSupport.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRHomeViewController",
    .family = "radio/home",
    .states = {"show", "interstitial"},
    .help = "show: the show on air over the playing radio; interstitial: the run's interstitial from the server's ad "
            "host first",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        if (request.state == "interstitial") ads::AdServer::configure(1, request.serverURL);
        // The home plays the radio picked last, else the first stored.
        krscenarios::listRadiosNowUnlessStored(request);
        auto home = KRHomeViewController::create(krscenarios::dependencies(request));
        std::weak_ptr<KRHomeViewController> shown = home;
        return {krscenarios::inRadioNavigation(home), [shown] {
                    auto screen = shown.lock();
                    return screen && krscenarios::homeShowsItsRadio(*screen);
                }};
    },
});

}  // namespace
