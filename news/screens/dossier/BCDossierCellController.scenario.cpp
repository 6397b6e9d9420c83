// The followed dossiers' rows as the profile lists them, in a table of the
// table kit under a navigation bar titled "Mes dossiers": two stored
// dossiers, "Festival d'été" with 3 unread articles and "Elections" with no
// count, in the application's colour; a row's remove button is heard by the
// screen along the responder chain. Ready once both rows show. It needs no
// server.
#include "libs/controllers/HSArrayController.h"
#include "libs/scenarios/ScreenScenario.h"
#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODTableViewController.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "news/services/model/BCDossier.h"
#include "news/services/resources/BCColors.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/lists/TableView.h"

namespace bcdossiercellscenario {

// The screen listing the dossiers in one table of rows 80 points high, under
// the bar; the table kit picks the dossier row for every BCDossier. The
// table controller is the table's delegate.
class DossierRowsScreen : public ui::ViewController, public DODTableViewControllerDataSource {
    CORE_OBJECT(DossierRowsScreen)
public:
    DossierRowsScreen() {
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        dossiers_->setAutomaticallyRearrangesObjects(true);
    }
    const core::Ref<HSArrayController>& dossiers() const { return dossiers_; }
    void loadView() override {
        auto root = std::make_shared<ui::View>(gfx::Rect{0, 0, 375, 603});
        root->setBackgroundColor(bc_brivoFrProfileSectionBackgroundColor());
        auto table = std::make_shared<ui::TableView>(root->bounds());
        table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        root->addSubview(table);
        setView(root);
        tableController_ = DODTableViewController::makeWithTableView(table);
        tableController_->setNumberOfSections(1);
        tableController_->setDataSource(std::dynamic_pointer_cast<DODTableViewControllerDataSource>(ref()));
        tableController_->reloadData();
    }
    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController&, long) override {
        auto section = DODArrayControllerSectionDescription::make(dossiers_);
        section->rowHeight = 80;
        return section;
    }
    void subscribeToDossierToggle(core::Object*) { scenarios::reportStep("a dossier's remove button was tapped"); }

private:
    core::Ref<HSArrayController> dossiers_ = std::make_shared<HSArrayController>();
    core::Ref<DODTableViewController> tableController_;
};

}  // namespace bcdossiercellscenario

CORE_DEFINE_CLASS(bcdossiercellscenario::DossierRowsScreen, ui::ViewController,
                  [](core::ClassBuilder<bcdossiercellscenario::DossierRowsScreen>& c) {
                      ui::registerAction(c, "subscribeToDossierToggle:",
                                         &bcdossiercellscenario::DossierRowsScreen::subscribeToDossierToggle);
                  })

namespace {

// A dossier of the kit's store, not saved.
core::Value newDossier(const std::string& identifier, const std::string& name, core::Value count) {
    auto context = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    auto dossier = context->insertNewObject("Dossier");
    dossier->setValueForKey(core::Value(identifier), "identifier");
    dossier->setValueForKey(core::Value(name), "name");
    if (!count.isNil()) dossier->setValueForKey(count, "notificationCount");
    return core::Value(std::static_pointer_cast<core::Object>(dossier));
}

const bool registered = scenarios::add({
    .name = "BCDossierCellController",
    .family = "news/dossier",
    .states = {"rows"},
    .help = "rows: two followed dossiers' rows, one with 3 unread articles, one without a count (no server)",
    .make = [](const scenarios::Request&, std::string*) -> scenarios::Scene {
        auto screen = std::make_shared<bcdossiercellscenario::DossierRowsScreen>();
        screen->dossiers()->setContent(core::Value(core::Array{newDossier("501", "Festival d'été", core::Value(3)),
                                                               newDossier("502", "Elections", core::Value())}));
        screen->setTitle("Mes dossiers");
        auto navigation = std::make_shared<ui::NavigationController>(screen);
        std::weak_ptr<bcdossiercellscenario::DossierRowsScreen> weak = screen;
        return {navigation, [weak] {
                    auto shown = weak.lock();
                    if (!shown || !shown->isViewLoaded() || shown->view()->subviews().empty()) return false;
                    auto table = std::dynamic_pointer_cast<ui::TableView>(shown->view()->subviews().front());
                    return table && table->numberOfRowsInSection(0) == 2;
                }};
    },
    .playsRadio = false,
});

}  // namespace
