// A web-site video channel of the development server: its page, ready a
// moment after it loaded and faded in.
#include <chrono>
#include <optional>

#include "platform/ui/web/WebView.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "radio/screens/videos/KRVideoWebsiteViewController.h"

namespace {

const bool websiteRegistered = scenarios::add({
    .name = "KRVideoWebsiteViewController",
    .family = "radio/videos",
    .states = {"loaded", "noAddress"},
    .help = "loaded: the development server's channel site; noAddress: a channel without one",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        auto channel = krscenarios::videoChannel("tv", "Kestrel TV", KRVideoChannelTypeWebsite);
        bool noAddress = request.state == "noAddress";
        channel->setWebsiteURLString(noAddress ? std::string() : request.serverURL + "/channel/index.html");
        auto screen = KRVideoWebsiteViewController::initWithVideoChannel(channel, krscenarios::dependencies(request));
        std::weak_ptr<KRVideoWebsiteViewController> shown = screen;
        auto loadedAt = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
        return {krscenarios::inRadioNavigation(screen), [shown, loadedAt, noAddress] {
                    auto site = shown.lock();
                    if (noAddress) return site && site->isViewLoaded() && site->dataState() == ui::ContentStateNoData;
                    bool loaded = site && site->isViewLoaded() && site->dataState() != ui::ContentStateLoading &&
                                  site->webView() && !site->webView()->isLoading() && site->webView()->alpha() >= 1.0;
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
