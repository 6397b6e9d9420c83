// What the scenarios share of the profile family: the signed-in reader's
// profile with its host, and the check that it lists its dossiers.
#include "news/screens/scenarios/BCScenarioSupport.h"

#include "news/screens/profile/BCProfileHeaderViewController.h"
#include "news/screens/profile/BCProfileViewController.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCUser.h"
#include "platform/ui/lists/TableView.h"

namespace bcscenarios {

namespace {

// The profile's host: it gives the header (with the signed-in reader) and
// hears the chosen dossier and the header's button.
class ProfileHost : public BCProfileViewControllerDataSource,
                    public BCProfileViewControllerDelegate,
                    public BCProfileHeaderViewControllerDelegate,
                    public std::enable_shared_from_this<ProfileHost> {
public:
    bool answersHeaderViewController() const override { return true; }
    core::Ref<ui::ViewController> headerViewControllerForProfileViewController(BCProfileViewController&) override {
        auto header = BCProfileHeaderViewController::create();
        auto user = BCUser::currentUser();
        header->userObjectController()->setContent(user ? core::Value(user) : core::Value());
        header->setDelegate(shared_from_this());
        return header;
    }
    bool answersDidSelectDossier() const override { return true; }
    void didSelectDossier(BCProfileViewController&, const core::Ref<BCDossier>& dossier) override {
        scenarios::reportStep("dossier " + dossier->name() + " chosen");
    }
    bool answersDidTapProfileButton() const override { return true; }
    void didTapProfileButton(BCProfileHeaderViewController&, ui::Button*) override {
        scenarios::reportStep("the header's button was tapped");
    }
};

// Delegates are weak: the host lives as long as the program.
const std::shared_ptr<ProfileHost>& profileHost() {
    static const auto host = std::make_shared<ProfileHost>();
    return host;
}

}  // namespace

core::Ref<BCProfileViewController> showProfile(const core::Ref<ui::NavigationController>& navigation,
                                               const core::Ref<BCInstance>& instance,
                                               const std::function<void(ui::ViewController&)>& standIns) {
    auto profile = BCProfileViewController::initWithUser(BCUser::currentUser(), instance);
    profile->setDataSource(profileHost());
    profile->setDelegate(profileHost());
    profile->setTitle("Mon profil");
    if (standIns) standIns(*profile);
    navigation->setNavigationBarHidden(false);
    navigation->setViewControllers({profile}, false);
    return profile;
}

bool profileShowsDossiers(const core::Ref<BCProfileViewController>& profile) {
    if (!profile || !profile->isViewLoaded() || !profile->tableView()) return false;
    const auto& dossiers = profile->userDossiersRemoteArrayController();
    return dossiers && !dossiers->isSyncing() && profile->tableView()->numberOfRowsInSection(0) > 0;
}

}  // namespace bcscenarios
