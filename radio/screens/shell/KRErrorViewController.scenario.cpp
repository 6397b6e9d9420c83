// The error screen the application shows when no radio can be listed:
// "error" with the listing's error, "connectivity" with none (the live
// connectivity text). Ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "radio/screens/shell/KRErrorViewController.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRErrorViewController",
    .family = "radio/shell",
    .states = {"error", "connectivity"},
    .help = "error: the listing's error; connectivity: none, the connection's state",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        auto screen = KRErrorViewController::create();
        // The error of a listing whose server does not answer.
        if (request.state == "error") screen->setError(core::Error::make("kestrel", 1, "Le serveur ne répond pas"));
        std::weak_ptr<KRErrorViewController> shown = screen;
        return {screen, [shown] {
                    auto error = shown.lock();
                    return error && error->isViewLoaded();
                }};
    },
    .playsRadio = false,
});

}  // namespace
