// The news profile at the root of the kit's navigation: the sample
// reader's, logged in first, ready once it shows the reader's followed
// dossiers and their pictures, from the server in use, and the reader's own
// picture has come or failed ("dossiers"); or nobody's, a reader logged out
// first, ready once shown ("notConnected").
#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/dossier/BCDossierCellController.h"
#include "news/screens/profile/BCProfileHeaderViewController.h"
#include "news/screens/profile/BCProfileViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClient.h"
#include "platform/ui/lists/TableView.h"

namespace {

// Whether the followed dossiers' pictures show and the header's picture of
// the reader has come or failed (its host names the media server).
bool profilePicturesShown(BCProfileViewController& profile) {
    auto* table = profile.tableView().get();
    for (long row = 0; row < table->numberOfRowsInSection(0); ++row) {
        auto cell = std::dynamic_pointer_cast<BCDossierCellController>(
            profile.tableController()->cellControllerForRowAtIndexPath(ui::IndexPath(0, row)));
        if (cell && !bcscenarios::pictureLoaded(cell->remoteImageController())) return false;
    }
    auto header = std::dynamic_pointer_cast<BCProfileHeaderViewController>(profile.headerViewController());
    if (!header) return true;
    const auto& picture = header->profileRemoteImageController();
    return bcscenarios::pictureSettled(picture, bcscenarios::pictureLoaded(picture));
}

const bool registered = scenarios::add({
    .name = "BCProfileViewController",
    .family = "news/profile",
    .states = {"dossiers", "notConnected"},
    .help = "dossiers: the sample reader, logged in first; notConnected: nobody signed in (a reader logged out first)",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool signedIn = request.state == "dossiers";
        auto navigation = bcscenarios::inNewsNavigation();
        std::weak_ptr<ui::NavigationController> weak = navigation;
        auto shown = std::make_shared<std::weak_ptr<BCProfileViewController>>();
        bcscenarios::withFirstInstance(request, [weak, shown, signedIn, standIns = request.standIns,
                                                 serverURL = request.serverURL](core::Ref<BCInstance> instance) {
            // The followed dossiers' pictures from the server in use too
            // (the instance's media host names the development server's
            // fixed address).
            instance->setMediaHostURL(core::URL::parse(serverURL));
            auto show = [weak, shown, instance, standIns] {
                if (auto nav = weak.lock()) *shown = bcscenarios::showProfile(nav, instance, standIns);
            };
            if (signedIn) return bcscenarios::signInSampleReader(show);
            if (!BCUser::currentUser()) return show();
            BCClient::sharedClient()->logoutCompletion([show](bool, core::ErrorPtr) { show(); });
        });
        return {navigation, [shown, signedIn] {
                    auto profile = shown->lock();
                    if (signedIn) return bcscenarios::profileShowsDossiers(profile) && profilePicturesShown(*profile);
                    return profile && profile->isViewLoaded() && !BCUser::currentUser();
                }};
    },
    .playsRadio = false,
});

}  // namespace
