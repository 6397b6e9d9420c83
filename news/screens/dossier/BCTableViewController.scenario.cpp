// The table-kit controller of the dossier page alone: a screen of one table
// that it fills, one section of 30 ready-made rows ("Ligne 1" to "Ligne 30"),
// its scrolls told to the delegate a caller gives it; ready once shown. It
// needs no server.
#include "libs/scenarios/ScreenScenario.h"
#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "news/screens/dossier/BCTableViewController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Label.h"

namespace bctablescenario {

// The table's screen: the table fills the view; the controller is the
// table's delegate (reached as `tableView.delegate()`).
class RowsScreen : public ui::ViewController, public DODTableViewControllerDataSource {
    CORE_OBJECT(RowsScreen)
public:
    void viewDidLoad() override {
        ui::ViewController::viewDidLoad();
        auto table = std::make_shared<ui::TableView>(view()->bounds());
        table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        view()->addSubview(table);
        for (int i = 0; i < 30; ++i) {
            auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
            cell->textLabel()->setText("Ligne " + std::to_string(i + 1));
            section_->cells.push_back(cell);
        }
        tableController_ = BCTableViewController::makeWithTableView(table);
        tableController_->setDataSource(std::static_pointer_cast<RowsScreen>(shared_from_this()));
        tableController_->reloadData();
    }
    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController&, long) override {
        return section_;
    }

private:
    core::Ref<DODArrayControllerSectionDescription> section_ = DODArrayControllerSectionDescription::make(nullptr);
    core::Ref<BCTableViewController> tableController_;
};

}  // namespace bctablescenario

CORE_DEFINE_CLASS(bctablescenario::RowsScreen, ui::ViewController)

namespace {

const bool registered = scenarios::add({
    .name = "BCTableViewController",
    .family = "news/dossier",
    .states = {"rows"},
    .help = "rows: one table of 30 ready-made rows that the controller fills (no server)",
    .make = [](const scenarios::Request&, std::string*) -> scenarios::Scene {
        auto screen = std::make_shared<bctablescenario::RowsScreen>();
        return scenarios::readyOnceLoaded(screen, screen);
    },
    .playsRadio = false,
});

}  // namespace
