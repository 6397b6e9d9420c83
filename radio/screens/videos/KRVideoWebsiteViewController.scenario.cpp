// A web-site video channel of the development server: its page, ready a
// moment after it loaded and faded in (or once its load failed). The site is
// named at the development server's usual address, as its sample data name
// their pages, so the screen names the same page whichever port the server
// in use listens on (a window over a server on another port shows the
// page's failure). The footer's player, when nothing was handed to it, is
// stopped: no radio, its button offered.
#include <chrono>
#include <optional>

#include "platform/ui/web/WebView.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "radio/screens/videos/KRVideoWebsiteViewController.h"

namespace {

// The channel's site on the development server's usual address.
constexpr const char* ChannelSiteURL = "http://127.0.0.1:8642/channel/index.html";

const bool websiteRegistered = scenarios::add({
    .name = "KRVideoWebsiteViewController",
    .family = "radio/videos",
    .states = {"loaded", "noAddress"},
    .help = "loaded: the development server's channel site (at 127.0.0.1:8642); noAddress: a channel without one",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        auto channel = krscenarios::videoChannel("tv", "Kestrel TV", KRVideoChannelTypeWebsite);
        bool noAddress = request.state == "noAddress";
        channel->setWebsiteURLString(noAddress ? std::string() : std::string(ChannelSiteURL));
        KRScreenDependencies dependencies = krscenarios::dependencies(request);
        // A player that has no radio shows stopped, never preparing.
        if (!dependencies.radioPlayerController->radio()) dependencies.radioPlayerController->stop();
        auto screen = KRVideoWebsiteViewController::initWithVideoChannel(channel, dependencies);
        std::weak_ptr<KRVideoWebsiteViewController> shown = screen;
        auto loadedAt = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
        return {krscenarios::inRadioNavigation(screen), [shown, loadedAt, noAddress] {
                    auto site = shown.lock();
                    if (!site || !site->isViewLoaded()) return false;
                    if (noAddress) return site->dataState() == ui::ContentStateNoData;
                    // The page's load failed: the screen says so, nothing more comes.
                    if (site->dataState() == ui::ContentStateNoData) return true;
                    bool loaded = site->dataState() != ui::ContentStateLoading && site->webView() &&
                                  !site->webView()->isLoading() && site->webView()->alpha() >= 1.0;
                    // The web engine paints in its own process: give it a
                    // moment after the load (and the fade) before the picture.
                    if (!loaded) return false;
                    if (!*loadedAt) *loadedAt = std::chrono::steady_clock::now();
                    return std::chrono::steady_clock::now() - **loadedAt > std::chrono::milliseconds(1500);
                }};
    },
    .playsRadio = false,
});

}  // namespace
