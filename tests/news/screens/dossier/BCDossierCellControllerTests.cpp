// The followed dossiers' row in a table of the table kit, as the profile
// lists them: the table kit picks BCDossierCellController for "BCDossier"
// objects; the name and the picture follow the dossier through the row's
// bindings; the badge shows the unread count ("0" without one) in the
// application's colour, or in the ambient colour of the instance that the
// section carries; the remove button reaches the screen along the responder
// chain, the button as sender; a reused row shows the placeholder.
#include <gtest/gtest.h>

#include "libs/controllers/HSArrayController.h"
#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODTableViewController.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/dossier/BCDossierCellController.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCInstance.h"
#include "news/services/resources/BCColors.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/lists/TableView.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "platform/ui/controllers/NavigationController.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace dossiercelltest {

// A section that carries an instance, as the profile's does.
class InstanceSection : public DODArrayControllerSectionDescription {
    CORE_OBJECT(InstanceSection)
public:
    // Exposed below as the "instance" property through CORE_DEFINE_CLASS; the colour test expects
    // a row in a section carrying an instance to take that instance's ambient colour.
    core::Ref<BCInstance> instance() const { return instance_; }
    void setInstance(core::Ref<BCInstance> instance) { instance_ = std::move(instance); }

private:
    // Null unless the screen passes one in, so sections of a default screen carry no instance and
    // the rows keep the application's colour.
    core::Ref<BCInstance> instance_;
};

// A screen listing dossiers in one table; it answers the rows' remove button.
class DossiersScreen : public ui::ViewController, public DODTableViewControllerDataSource {
    CORE_OBJECT(DossiersScreen)
public:
    // One array controller shared by every section that sectionDescriptionAtIndex makes, so its
    // content decides the row count; tests fill it before the screen opens.
    core::Ref<HSArrayController> dossiers = std::make_shared<HSArrayController>();
    // Copied into each new section; it must be set before the view loads, because the section is
    // made while the table first reloads.
    core::Ref<BCInstance> sectionInstance;
    core::Ref<ui::TableView> table;
    core::Ref<DODTableViewController> tableController;
    // Raw addresses of the senders of the remove action, in tap order; nothing owns them here, and
    // they are only compared with the button's address.
    std::vector<core::Object*> toggleSenders;

    DossiersScreen() {
        // Without this the table would start under the navigation bar and the golden's rows would
        // be offset.
        setEdgesForExtendedLayout(ui::RectEdgeNone);  // the rows start under the bar
        dossiers->setAutomaticallyRearrangesObjects(true);
    }
    // Builds a 375x603 root with an autoresizing table over its bounds, then hands the table to a
    // table-kit controller with one section and this screen as data source; reloadData runs last
    // so the data source is already set when the sections are asked for.
    void loadView() override {
        auto root = std::make_shared<ui::View>(gfx::Rect{0, 0, 375, 603});
        root->setBackgroundColor(bc_brivoFrProfileSectionBackgroundColor());
        table = std::make_shared<ui::TableView>(root->bounds());
        table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        root->addSubview(table);
        setView(root);
        tableController = DODTableViewController::makeWithTableView(table);
        tableController->setNumberOfSections(1);
        // ref() gives the screen's own reference, and the cast picks its data-source base; the
        // table-kit controller holds the screen through that base.
        tableController->setDataSource(std::dynamic_pointer_cast<DODTableViewControllerDataSource>(ref()));
        tableController->reloadData();
    }
    // A fresh section on each call whatever the index, as there is only one section; rows are 80
    // high and the section carries the screen's current instance.
    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController&, long) override {
        auto section = std::make_shared<InstanceSection>();
        section->setArrayController(dossiers);
        section->rowHeight = 80;
        section->setInstance(sectionInstance);
        return section;
    }
    // The target of the rows' remove button; it only records the sender so a test can check it was
    // the button itself.
    void subscribeToDossierToggle(core::Object* sender) { toggleSenders.push_back(sender); }
};

}  // namespace dossiercelltest

// Registers the section class with its base and an "instance" property, which lets the section's
// instance be read by key.
CORE_DEFINE_CLASS(dossiercelltest::InstanceSection, DODArrayControllerSectionDescription,
                  [](core::ClassBuilder<dossiercelltest::InstanceSection>& c) {
                      c.property("instance", &dossiercelltest::InstanceSection::instance,
                                 &dossiercelltest::InstanceSection::setInstance);
                  })
CORE_DEFINE_CLASS(dossiercelltest::DossiersScreen, ui::ViewController,
                  [](core::ClassBuilder<dossiercelltest::DossiersScreen>& c) {
                      // Binds the selector name "subscribeToDossierToggle:" to the member; a
                      // button action sent along the responder chain reaches the screen only by
                      // this name, so without it the tap test records no sender.
                      ui::registerAction(
                          c, "subscribeToDossierToggle:", &dossiercelltest::DossiersScreen::subscribeToDossierToggle);
                  })

namespace {

using dossiercelltest::DossiersScreen;

// Inserts a dossier into the shared news context and sets its fields by key; a nil count leaves
// notificationCount unset.
core::Ref<BCDossier> storedDossier(const std::string& identifier, const std::string& name, core::Value count) {
    auto dossier = std::dynamic_pointer_cast<BCDossier>(newstest::newsContext()->insertNewObject("Dossier"));
    dossier->setValueForKey(core::Value(identifier), "identifier");
    dossier->setValueForKey(core::Value(name), "name");
    if (!count.isNil()) dossier->setValueForKey(count, "notificationCount");
    return dossier;
}

// The tests compare this with == against the row's image view, so the placeholder is looked up by
// the same bundle and name the row would use.
gfx::ImagePtr placeholder() { return BCImageNamed(core::Bundle::mainBundle(), "placeholder-152x152.png"); }

bool sameColor(gfx::Color a, gfx::Color b) {
    auto near = [](double x, double y) { return std::abs(x - y) < 0.01; };
    return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue) && near(a.alpha, b.alpha);
}

class BCDossierCellTest : public testsupport::ScreenFixture {
protected:
    // Null when the row has no visible cell, and also when the cell's controller is not a
    // BCDossierCellController, which is how the tests check the table kit's choice of controller.
    core::Ref<BCDossierCellController> rowController(long row) {
        auto cell = screen->table->cellForRowAtIndexPath(ui::IndexPath(0, row));
        return cell ? std::dynamic_pointer_cast<BCDossierCellController>(
                          screen->tableController->cellControllerForCell(cell.get()))
                    : nullptr;
    }
    // Sets the content before the screen opens so the first reload already lists the dossiers,
    // then waits until the table's row count equals the number of dossiers given.
    void show(std::vector<core::Ref<BCDossier>> dossiers) {
        core::Array content;
        for (const auto& d : dossiers) content.push_back(core::Value(std::static_pointer_cast<core::Object>(d)));
        screen->dossiers->setContent(core::Value(content));
        open(screen, {.navigation = true});
        screen->setTitle("Mes dossiers");
        ASSERT_TRUE(runUntil([&] { return screen->table->numberOfRowsInSection(0) == long(dossiers.size()); }));
    }

    // A new screen for every test, so toggleSenders and sectionInstance start empty.
    core::Ref<DossiersScreen> screen = std::make_shared<DossiersScreen>();
};

// The scenario's two rows: "Festival d'été" with 3 unread articles and
// "Elections" without a count.
class BCDossierCellScenarioTest : public testsupport::ScenarioFixture {
protected:
    // Opens the "rows" scenario with no base URL, then finds the table as the first subview of the
    // top view controller's view and its table-kit controller as the table's delegate.
    void openRows() {
        ASSERT_TRUE(openScenario("BCDossierCellController", "rows", ""));
        ASSERT_TRUE(runUntilScenarioReady());
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(scenarioRoot());
        ASSERT_TRUE(navigation && !navigation->viewControllers().empty());
        const auto& subviews = navigation->viewControllers().back()->view()->subviews();
        ASSERT_FALSE(subviews.empty());
        table = std::dynamic_pointer_cast<ui::TableView>(subviews.front());
        ASSERT_TRUE(table);
        tableController = std::dynamic_pointer_cast<DODTableViewController>(table->delegate());
        ASSERT_TRUE(tableController);
    }
    // Same lookup as the plain fixture's, but against the table the scenario built.
    core::Ref<BCDossierCellController> rowController(long row) {
        auto cell = table->cellForRowAtIndexPath(ui::IndexPath(0, row));
        return cell ? std::dynamic_pointer_cast<BCDossierCellController>(
                          tableController->cellControllerForCell(cell.get()))
                    : nullptr;
    }

    core::Ref<ui::TableView> table;
    core::Ref<DODTableViewController> tableController;
};

TEST_F(BCDossierCellScenarioTest, TheRowShowsTheDossierFollowsItsNameAndCountsItsUnreadArticles) {
    ASSERT_NO_FATAL_FAILURE(openRows());
    auto first = rowController(0);
    ASSERT_TRUE(first) << "the table kit picks the dossier row for a BCDossier";
    EXPECT_EQ(first->titleLabel()->text(), "Festival d'été");
    // The badge shows the dossier's notification count, 3, as text.
    EXPECT_EQ(first->badgeView()->text(), "3");
    EXPECT_TRUE(first->badgeView()->showsOutline());
    // The section carries no instance, so the badge and the button take the application's colour.
    EXPECT_TRUE(sameColor(first->badgeView()->badgeColor(), *bc_brivoAppColor()));
    EXPECT_TRUE(
        sameColor(first->subscribeButton()->backgroundColor().value_or(gfx::Color::clear()), *bc_brivoAppColor()));
    // The normal title is the remove label; the selected state holds the in-progress title shown
    // while a request runs.
    EXPECT_EQ(first->subscribeButton()->currentTitle(), "SUPPRIMER");
    EXPECT_EQ(first->subscribeButton()->titleForState(ui::ControlStateSelected), "EN COURS ...");
    EXPECT_EQ(first->remoteImageController()->imageView()->image(), placeholder());
    auto second = rowController(1);
    ASSERT_TRUE(second);
    // The second dossier has no count, and the badge still reads "0" rather than being empty.
    EXPECT_EQ(second->badgeView()->text(), "0") << "no count reads 0";
    // Animations are finished first so the snapshot compared with the golden is settled.
    host().finishAnimations();
    EXPECT_TRUE(matchesGolden("rows"));
    keepSnapshot("rows");

    // The name is bound: a renamed dossier shows its new name.
    auto festival = first->objectController()->content().objectAs<BCDossier>();
    ASSERT_TRUE(festival);
    // Renaming by key and reading the label at once, with no run loop turn, checks that the label
    // is bound to the name and updates immediately.
    festival->setValueForKey(core::Value("Festival d'été : toute la programmation"), "name");
    EXPECT_EQ(first->titleLabel()->text(), "Festival d'été : toute la programmation");
}

TEST_F(BCDossierCellTest, TheRemoveButtonGoesAlongTheResponderChainToTheScreen) {
    // A single dossier with count 3, so row 0 is the only row.
    show({storedDossier("501", "Festival", core::Value(3))});
    auto row = rowController(0);
    ASSERT_TRUE(row);
    ASSERT_TRUE(host().tap(*row->subscribeButton()));
    ASSERT_EQ(screen->toggleSenders.size(), 1u);
    // Pointer equality: the sender handed to the screen is the row's own button.
    EXPECT_EQ(screen->toggleSenders[0], row->subscribeButton().get());
}

TEST_F(BCDossierCellTest, ASectionThatCarriesAnInstanceGivesItsAmbientColour) {
    auto instance = std::dynamic_pointer_cast<BCInstance>(newstest::newsContext()->insertNewObject("Instance"));
    // The instance's identifier and its ambient colour string are set by key; the test never reads
    // the colour string itself, only what systemAmbientColor derives from it.
    instance->setValueForKey(core::Value(3), "identifier");
    instance->setValueForKey(core::Value("1E88E5"), "ambientColor");
    // Set before show, since the section is made when the table first reloads.
    screen->sectionInstance = instance;
    show({storedDossier("501", "Festival", core::Value(12))});
    auto row = rowController(0);
    ASSERT_TRUE(row);
    auto ambient = instance->systemAmbientColor();
    ASSERT_TRUE(ambient);
    // Both the badge and the remove button take the instance's colour instead of the
    // application's.
    EXPECT_TRUE(sameColor(row->badgeView()->badgeColor(), *ambient));
    EXPECT_TRUE(sameColor(row->subscribeButton()->backgroundColor().value_or(gfx::Color::clear()), *ambient));
    EXPECT_EQ(row->badgeView()->text(), "12");
}

TEST_F(BCDossierCellTest, AReusedRowShowsThePlaceholderAgain) {
    auto dossier = storedDossier("501", "Festival", core::Value(1));
    // With a picture, so the row's URL is bound to an address (read-only)
    // when the row is reused.
    dossier->setValueForKey(core::Value(9100), "mediaIdentifier");
    dossier->setValueForKey(core::Value(2), "mediaFingerprint");
    dossier->setValueForKey(core::Value("world"), "mediaType");
    show({dossier});
    auto row = rowController(0);
    ASSERT_TRUE(row);
    ASSERT_FALSE(row->remoteImageController()->url().isNilOrNull());
    auto image = row->remoteImageController()->imageView();
    // Clearing the image first means a placeholder seen afterwards must come from prepareForReuse
    // rather than from an earlier load.
    image->setImage(nullptr);
    row->prepareForReuse();
    EXPECT_EQ(image->image(), placeholder());
    EXPECT_TRUE(row->remoteImageController()->url().isNilOrNull());
    // Reuse clears the row's URL binding only; the dossier keeps its media identifier.
    EXPECT_EQ(dossier->valueForKey("mediaIdentifier"), core::Value(9100)) << "the dossier is left alone";
    // The next dossier's picture comes in through the binding again.
    row->configureForObject(core::Value(dossier));
    EXPECT_FALSE(row->remoteImageController()->url().isNilOrNull());
}

}  // namespace
