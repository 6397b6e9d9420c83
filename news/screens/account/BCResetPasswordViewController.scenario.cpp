// The reset-password form of the server's first news instance, filling the
// screen as when it is presented: the sample reader's login in its field
// ("form"), or an address no account has, sent, ready once the server's
// refusal shows ("error"); either once the instance's logo has loaded in
// the header (or its load is over).
#include "news/screens/account/BCResetPasswordViewController.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"

namespace {

// The header's picture until the instance's logo has loaded.
constexpr const char* PlaceholderName = "placeholder-transparent-76x76.png";

const bool resetRegistered = scenarios::add({
    .name = "BCResetPasswordViewController",
    .family = "news/account",
    .states = {"form", "error"},
    .help = "form: the sample reader's login in the field; error: an address no account has, sent",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        bool unknown = request.state == "error";
        auto reset = BCResetPasswordViewController::initWithInstance(instance);
        reset->setOriginalUsername(unknown ? "personne@example.org" : bcscenarios::SampleLogin);
        std::weak_ptr<BCResetPasswordViewController> shown = reset;
        auto sent = std::make_shared<bool>(false);
        auto logoLoading = std::make_shared<bool>(false);
        // Once shown (the error: sent as the button does, the server's
        // refusal shown), and the instance's logo in the header has loaded,
        // or its load is over.
        return {reset, [shown, sent, logoLoading, unknown] {
                    auto form = shown.lock();
                    if (!form || !form->isViewLoaded()) return false;
                    if (unknown && !*sent) {
                        *sent = true;
                        form->reset(nullptr);
                    }
                    if (unknown && (form->isResetting() || form->errorLabel()->isHidden())) return false;
                    // The logo shows, or its load, seen under way, has ended
                    // without it.
                    const auto& logo = form->remoteImageController();
                    if (!logo || !logo->url().isURL()) return true;
                    if (logo->loading()) *logoLoading = true;
                    auto view = logo->imageView();
                    bool shownLogo = view && view->image() &&
                                     view->image() != BCImageNamed(core::Bundle::mainBundle(), PlaceholderName);
                    return shownLogo || (*logoLoading && !logo->loading());
                }};
    },
    .playsRadio = false,
});

}  // namespace
