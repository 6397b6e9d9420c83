// The loading screen the application shows while it lists its radios: the
// launch image and the waiting text; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "radio/screens/shell/KRLoadingViewController.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRLoadingViewController",
    .family = "radio/shell",
    .states = {"loading"},
    .help = "the launch image and the waiting text",
    .make = [](const scenarios::Request&, std::string*) -> scenarios::Scene {
        auto screen = std::make_shared<KRLoadingViewController>();
        std::weak_ptr<KRLoadingViewController> shown = screen;
        return {screen, [shown] {
                    auto loading = shown.lock();
                    return loading && loading->isViewLoaded();
                }};
    },
    .playsRadio = false,
});

}  // namespace
