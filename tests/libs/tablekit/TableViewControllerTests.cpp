// The table view controller over each kind of section, through a real table
// in the headless host: rows and cells, the registry's choice of cell
// controller, selection, deletion, heights and the faults around them.
#include <thread>
#include <cstdlib>
#include <limits>

#include "libs/controllers/HSArrayController.h"
#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODCellControllerPlugin.h"
#include "libs/tablekit/DODCellControllerRegistry.h"
#include "libs/tablekit/DODStaticCellController.h"
#include "libs/tablekit/DODStaticCellDescription.h"
#include "libs/tablekit/DODStaticContentSectionDescription.h"
#include "libs/tablekit/DODViewController.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/testing/TableDrivers.h"
#include "tests/libs/tablekit/TableKitTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/screens/ScreenFixture.h"

namespace tktest {

// Wraps one registration in a one-element array value, the shape each class function below
// returns; for example, registrations("tktest::SongCellController", "tktest::Song", 0) gives a
// list of one entry mapping Song to that controller at priority 0.
core::Value registrations(std::string controller, std::string object, int priority) {
    return core::Value(core::Array{core::Value(DODCellControllerRegistration::make(controller, object, priority))});
}

// Two controllers for songs: the one with the higher priority wins.
class SongCellController : public DODCellController {
    CORE_OBJECT(SongCellController)
};
class PreferredSongCellController : public DODCellController {
    CORE_OBJECT(PreferredSongCellController)
public:
    // Rows configured, each reload of the table configuring every row shown.
    static inline int configured = 0;
    // Counts every configuration, so a test can tell how many times rows were configured across
    // reloads. The "preferred " prefix is how the tests tell this controller's rows from any
    // other's.
    void configureForObject(const core::Value& object) override {
        ++configured;
        cell()->textLabel()->setText("preferred " + object.objectAs<Song>()->title());
    }
};
// Two controllers for the same name at equal priority: the first registered keeps it.
class FirstAlbumCellController : public DODCellController {
    CORE_OBJECT(FirstAlbumCellController)
};
class SecondAlbumCellController : public DODCellController {
    CORE_OBJECT(SecondAlbumCellController)
};

// A cell as tall as it is told to be.
class SizedCell : public ui::TableViewCell {
    CORE_OBJECT(SizedCell)
public:
    SizedCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "") {}
    // Keeps the offered width but ignores the offered height and reports the stored one, so a test
    // can make a row any height it likes.
    gfx::Size sizeThatFits(gfx::Size size) const override { return {size.width, fitted}; }
    double fitted = 60;
};
class SizedCellController : public DODCellController {
    CORE_OBJECT(SizedCellController)
public:
    static inline int made = 0;
    // Builds its own cell in place of the default one and counts each build in made. The cell's
    // reuse identifier is the section's identifier.
    void loadCell() override {
        ++made;
        auto cell = std::make_shared<SizedCell>();
        cell->setReuseIdentifier(sectionDescription()->sectionIdentifier());
        setCell(cell);
    }
    void configureForObject(const core::Value& object) override {
        auto title = object.objectAs<Song>()->title();
        // Picks the row's height from the song's title: "huge" gives 3000, "unbounded" gives the
        // largest float, and any other title gives 60.
        static_cast<SizedCell&>(*cell()).fitted = title == "huge"        ? 3000
                                                  : title == "unbounded" ? std::numeric_limits<float>::max()
                                                                         : 60;
    }
};

// Names an interface file that exists nowhere.
class MissingFileCellController : public DODCellController {
    CORE_OBJECT(MissingFileCellController)
public:
    std::string nibName() const override { return "NoSuchCellFile"; }
};

// Outbids the registry for albums and singles with a fixed score.
class Album : public core::Object {
    CORE_OBJECT(Album)
};
class Single : public core::Object {
    CORE_OBJECT(Single)
};
class Tie : public core::Object {
    CORE_OBJECT(Tie)
};
class RecordsPlugin : public core::Object, public DODCellControllerPlugin {
    CORE_OBJECT(RecordsPlugin)
public:
    std::string name() const override { return "records"; }
    // Scores by class name: Album 0.5, Single 2.0, Tie 1.0, anything else 0. A value whose
    // objectAs gives no object falls through to 0 by way of the empty name.
    float scoreForObject(const core::Value& object) override {
        auto instance = object.objectAs<core::Object>();
        std::string name = instance ? instance->className() : "";
        return name == "tktest::Album" ? 0.5f : name == "tktest::Single" ? 2.0f : name == "tktest::Tie" ? 1.0f : 0.0f;
    }
    // Whatever it outbids, the plugin offers SongCellController. That is how the tests tell the
    // plugin's choice from a registration's choice.
    const core::Class* cellControllerClass() override { return &SongCellController::staticClass(); }
};

}  // namespace tktest

CORE_DEFINE_CLASS(tktest::Album, core::Object)
CORE_DEFINE_CLASS(tktest::Single, core::Object)
CORE_DEFINE_CLASS(tktest::Tie, core::Object)
CORE_DEFINE_CLASS(tktest::RecordsPlugin, core::Object, [](core::ClassBuilder<tktest::RecordsPlugin>& c) {
    c.protocols({DODCellControllerPlugin::ProtocolName, HSPluginEntryPoint::ProtocolName});
})
CORE_DEFINE_CLASS(tktest::Song, core::Object, [](core::ClassBuilder<tktest::Song>& c) {
    c.property("title", &tktest::Song::title, &tktest::Song::setTitle);
})
CORE_DEFINE_CLASS(tktest::LiveSong, tktest::Song)
CORE_DEFINE_CLASS(tktest::SongCellController, DODCellController, [](auto& c) {
    // Registers SongCellController for Song at priority 0. PreferredSongCellController's entry at
    // priority 1 beats it, which is the outcome the registry test checks.
    c.classFunction("preferedMappedObjects", [](const core::Value&) {
        return tktest::registrations("tktest::SongCellController", "tktest::Song", 0);
    });
})
CORE_DEFINE_CLASS(tktest::PreferredSongCellController, DODCellController, [](auto& c) {
    c.classFunction("preferedMappedObjects", [](const core::Value&) {
        return tktest::registrations("tktest::PreferredSongCellController", "tktest::Song", 1);
    });
})
CORE_DEFINE_CLASS(tktest::FirstAlbumCellController, DODCellController, [](auto& c) {
    c.classFunction("preferedMappedObjects", [](const core::Value&) {
        return tktest::registrations("tktest::FirstAlbumCellController", "tktest::Album", 0);
    });
})
CORE_DEFINE_CLASS(tktest::SecondAlbumCellController, DODCellController, [](auto& c) {
    c.classFunction("preferedMappedObjects", [](const core::Value&) {
        // One class function can register for several model classes: Album at 0 (the same priority
        // FirstAlbumCellController already holds), Single at 5 and Tie at 1. Each .array()[0]
        // takes the single entry back out of its one-element list.
        core::Array all{tktest::registrations("tktest::SecondAlbumCellController", "tktest::Album", 0).array()[0],
                        tktest::registrations("tktest::SecondAlbumCellController", "tktest::Single", 5).array()[0],
                        tktest::registrations("tktest::SecondAlbumCellController", "tktest::Tie", 1).array()[0]};
        return core::Value(all);
    });
})
CORE_DEFINE_CLASS(tktest::SizedCell, ui::TableViewCell)
CORE_DEFINE_CLASS(tktest::SizedCellController, DODCellController)
CORE_DEFINE_CLASS(tktest::MissingFileCellController, DODCellController)

namespace tktest {
namespace {

// Titles are the prefix followed by the index: songs(3) gives "Song 0", "Song 1" and "Song 2", and
// songs(1, "B") gives "B0".
core::Array songs(int count, const std::string& prefix = "Song ") {
    core::Array array;
    for (int i = 0; i < count; ++i) array.emplace_back(Song::make(prefix + std::to_string(i)));
    return array;
}

// Sets the content and then rearranges, the same order of calls the content-change test uses, so
// the arranged objects are ready before a section is made over them.
core::Ref<HSArrayController> arrayOf(const core::Array& objects) {
    auto array = std::make_shared<HSArrayController>();
    array->setContent(core::Value(objects));
    array->rearrangeObjects();
    return array;
}

// Song has entries at priorities 0 and 1, so the controller at 1 wins. Album has two entries at 0,
// so the first one stays. LiveSong derives from Song but has no entry of its own, so the lookup
// gives null.
TEST(CellControllerRegistry, ChoosesByExactClassNameAndStrictlyHigherPriority) {
    auto registry = DODCellControllerRegistry::sharedRegistry();
    EXPECT_EQ(registry->cellControllerClassForObject(core::Value(Song::make("a"))),
              &PreferredSongCellController::staticClass());
    // On equal priorities the class registered first keeps the name.
    ASSERT_TRUE(registry->mapping().count("tktest::Album"));
    EXPECT_EQ(registry->mapping().at("tktest::Album")->cellControllerClassName(), "tktest::FirstAlbumCellController");
    // A subclass of a registered model class is not looked up by its base.
    EXPECT_EQ(registry->cellControllerClassForObject(core::Value(std::make_shared<LiveSong>())), nullptr);
    // The library's own static cell description is mapped to its static controller in the same
    // registry the test classes join.
    EXPECT_EQ(registry->mapping().at("DODStaticCellDescription")->cellControllerClassName(), "DODStaticCellController");
}

TEST(CellControllerRegistry, APlugInOutbidsARegistrationUnlessItsPriorityIsStrictlyHigher) {
    auto registry = DODCellControllerRegistry::sharedRegistry();
    const core::Class* plugin = &SongCellController::staticClass();
    // Album: priority 0 against 0.5; Tie: 1 against 1; Single: 5 against 2.
    EXPECT_EQ(registry->cellControllerClassForObject(core::Value(std::make_shared<Album>())), plugin);
    EXPECT_EQ(registry->cellControllerClassForObject(core::Value(std::make_shared<Tie>())), plugin);
    EXPECT_EQ(registry->cellControllerClassForObject(core::Value(std::make_shared<Single>())),
              &SecondAlbumCellController::staticClass());
}

// Shows one array section over three songs followed by one extra cell, so the table has four rows:
// rows 0 to 2 for the songs and row 3 for the extra cell.
class ArraySectionTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        array = arrayOf(songs(3));
        section = DODArrayControllerSectionDescription::make(array);
        // The extra cell is built by hand, not through a cell controller, so no controller and no
        // object stand behind it; its reuse identifier is "load-more".
        extra = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "load-more");
        extra->textLabel()->setText("Load more");
        section->cells = {extra};
        show({section});
    }
    core::Ref<HSArrayController> array;
    core::Ref<DODArrayControllerSectionDescription> section;
    core::Ref<ui::TableViewCell> extra;
};

TEST_F(ArraySectionTest, ShowsObjectsThroughTheRegistryAndTheExtraCellLast) {
    // UI_TEST_SNAPSHOT_DIR=<dir> keeps a picture of the table.
    testsupport::keepSnapshot(host, controller->view().get(), "tablekit-array-section");
    // Three songs plus the one extra cell make four rows.
    ASSERT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(textAt(0, 0), "preferred Song 0");
    EXPECT_EQ(textAt(0, 2), "preferred Song 2");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), extra);
    // Only the object rows get cell controllers; the extra cell adds none.
    EXPECT_EQ(tableController->cellControllers().size(), 3u);
    auto second = tableController->cellControllerForRowAtIndexPath({0, 1});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->className(), "tktest::PreferredSongCellController");
    EXPECT_FALSE(second->isFirstRowInSection());
    EXPECT_TRUE(tableController->cellControllerForRowAtIndexPath({0, 0})->isFirstRowInSection());
    EXPECT_EQ(tableController->cellControllerForRowAtIndexPath({0, 3}), nullptr);
    // Arranged index 2 maps to row 2 because the objects come before the extra cell.
    EXPECT_EQ(tableController->indexPathForManagedObject(array->arrangedObjects()[2]), ui::IndexPath(0, 2));
    EXPECT_FALSE(tableController->indexPathForManagedObject(core::Value(Song::make("elsewhere"))));
    // A new array section has its own identifier and the table's row height.
    EXPECT_EQ(section->sectionIdentifier().rfind("<DODArrayControllerSectionDescription> 0x", 0), 0u);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).size.height, 44);
}

TEST_F(ArraySectionTest, ContentChangesReloadTheTableButAnEqualArrayPostsNothing) {
    int posted = 0;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        DODSectionDescriptionProtocol::ContentDidChangeNotification, section.get(),
        [&](const core::Notification&) { ++posted; });
    // Setting the content to the objects already arranged and rearranging posts no notice, while
    // adding one song posts exactly one.
    array->setContent(core::Value(array->arrangedObjects()));
    array->rearrangeObjects();
    EXPECT_EQ(posted, 0);
    array->addObject(core::Value(Song::make("Song 3")));
    EXPECT_EQ(posted, 1);
    // Laying out lets the table reload before its rows are counted: four songs plus the extra cell
    // make five rows.
    host.layout();
    ASSERT_EQ(table->numberOfRowsInSection(0), 5);
    EXPECT_EQ(textAt(0, 3), "preferred Song 3");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 4}), extra);
    core::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ArraySectionTest, TapsSelectObjectsOrRunTheExtraCellHandler) {
    std::vector<std::string> events;
    section->objectSelectedHandler = [&](const core::Value& object) {
        // Records the array's selection index while the handler runs, so "Song 1 at 1" shows the
        // selection was already updated when the handler was called.
        events.push_back(object.objectAs<Song>()->title() + " at " + std::to_string(array->selectionIndex()));
    };
    // The handler receives the index among the extra cells: row 3 minus the three songs gives 0.
    section->extraCellHandler = [&](std::size_t index) { events.push_back("extra " + std::to_string(index)); };
    ASSERT_TRUE(ui::testing::selectRow(host, *table, {0, 1}));
    ASSERT_TRUE(ui::testing::selectRow(host, *table, {0, 3}));
    EXPECT_EQ(events, (std::vector<std::string>{"Song 1 at 1", "extra 0"}));
    EXPECT_EQ(array->selectionIndex(), 1u);          // the extra cell left the selection alone
    EXPECT_FALSE(table->indexPathForSelectedRow());  // deselected after the tap

    // With the selection preserved and automatic updates off, the tapped row stays selected in the
    // table, but the array's selection stays at 1.
    section->preserveSelectionFlag = true;
    section->automaticallyUpdatesSelection = false;
    ASSERT_TRUE(ui::testing::selectRow(host, *table, {0, 2}));
    EXPECT_EQ(table->indexPathForSelectedRow(), ui::IndexPath(0, 2));
    EXPECT_EQ(array->selectionIndex(), 1u);
}

// A screen hands its rows their collaborators where the table makes them:
// each cell controller made for the section, shown or measuring, passes its
// handler before its cell loads.
TEST_F(ArraySectionTest, EachRowMadeIsHandedToTheSectionBeforeItsCellLoads) {
    std::vector<const DODCellController*> handed;
    section->cellControllerMadeHandler = [&](DODCellController& row) {
        // Each call checks that the row has not loaded its cell yet but already knows its section.
        EXPECT_FALSE(row.isCellLoaded());
        EXPECT_EQ(row.sectionDescription(), section);
        handed.push_back(&row);
    };
    // Clears the record first, so each pass counts only the rows its own reload makes.
    auto reload = [&] {
        handed.clear();
        tableController->reloadData();
        table->reloadData();
        host.layout();
    };
    reload();
    std::vector<const DODCellController*> shown;
    for (const auto& row : tableController->cellControllers()) shown.push_back(row.get());
    EXPECT_EQ(handed, shown);
    ASSERT_EQ(handed.size(), 3u);

    // Taking row heights from the cell's layout makes the controller build one more cell
    // controller to measure rows, and that controller is handed to the same handler.
    tableController->setUsesCellHeightFromCellLayout(true);
    reload();
    // The rows shown and the one that measures them.
    EXPECT_EQ(handed.size(), tableController->cellControllers().size() + 1);
}

TEST_F(ArraySectionTest, DeletionRemovesTheObjectOnlyWhereTheSectionIsEditable) {
    // value_or(true) makes a missing answer fail this check, so the controller must answer false
    // explicitly; value_or(false) below likewise demands an explicit true.
    EXPECT_FALSE(tableController->canEditRowAtIndexPath(*table, {0, 1}).value_or(true));
    section->editable = true;
    EXPECT_TRUE(tableController->canEditRowAtIndexPath(*table, {0, 1}).value_or(false));
    // The extra cell has no object behind it.
    EXPECT_FALSE(tableController->canEditRowAtIndexPath(*table, {0, 3}).value_or(true));
    int posted = 0;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        DODSectionDescriptionProtocol::ContentDidChangeNotification, section.get(),
        [&](const core::Notification&) { ++posted; });
    // The insert style leaves the array unchanged: it still holds three songs.
    tableController->commitEditingStyle(*table, ui::TableViewCellEditingStyle::Insert, {0, 1});
    EXPECT_EQ(array->arrangedObjects().size(), 3u);
    // The swipe removes "Song 1" without posting a content-change notice, yet the table drops the
    // row: two songs plus the extra cell make three rows, and "Song 2" moves up to row 1.
    ASSERT_TRUE(ui::testing::swipeToDelete(host, *table, {0, 1}));
    host.layout();
    EXPECT_EQ(posted, 0);
    ASSERT_EQ(array->arrangedObjects().size(), 2u);
    EXPECT_EQ(array->arrangedObjects()[1].objectAs<Song>()->title(), "Song 2");
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(textAt(0, 1), "preferred Song 2");
    core::NotificationCenter::defaultCenter().removeObserver(token);
}

// New rows and a rebuilt section (its extra cell gone) in one reload: the
// rows' own notice reloads nothing, where a plain change then a reload shows
// the rows twice.
TEST_F(ArraySectionTest, AChangeMadeBeforeAReloadReloadsTheTableOnce) {
    // Each change adds a song titled after the current count and replaces the section with a new
    // one that has no extra cell. In the first pass, four songs are configured once on the rows'
    // notice and again on the reload, giving 8.
    auto change = [&] {
        array->addObject(core::Value(Song::make("Song " + std::to_string(array->arrangedObjects().size()))));
        screen->sections[0] = DODArrayControllerSectionDescription::make(array);
    };
    PreferredSongCellController::configured = 0;
    change();
    tableController->reloadData();
    host.layout();
    EXPECT_EQ(PreferredSongCellController::configured, 4 + 4) << "the rows' notice and the reload";

    PreferredSongCellController::configured = 0;
    // Running the change inside reloadDataAfter keeps the rows' notice from reloading on its own,
    // so the five songs are configured only once each.
    tableController->reloadDataAfter(change);
    host.layout();
    EXPECT_EQ(PreferredSongCellController::configured, 5);
    ASSERT_EQ(table->numberOfRowsInSection(0), 5);
    EXPECT_EQ(textAt(0, 4), "preferred Song 4");
}

TEST_F(ArraySectionTest, SectionCountChangesAndReloadsDropCachedSectionsAndControllers) {
    // Setting the section count that is already shown asks the screen for nothing and keeps the
    // three controllers. Reloading section 0 asks once and replaces the controllers with three new
    // ones.
    int asked = screen->asked;
    tableController->setNumberOfSections(1);
    host.layout();
    EXPECT_EQ(screen->asked, asked);
    EXPECT_EQ(tableController->cellControllers().size(), 3u);
    tableController->reloadSection(0, ui::TableViewRowAnimation::None);
    EXPECT_EQ(screen->asked, asked + 1);
    host.layout();
    EXPECT_EQ(tableController->cellControllers().size(), 3u);  // the old ones were forgotten
    // Adding a section and raising the count to 2 shows that section's only song, "B0", in section
    // 1.
    screen->sections.push_back(DODArrayControllerSectionDescription::make(arrayOf(songs(1, "B"))));
    tableController->setNumberOfSections(2);
    host.layout();
    EXPECT_EQ(textAt(1, 0), "preferred B0");
}

TEST_F(ArraySectionTest, ReloadingAnObjectConfiguresItsRowAgainAndOtherSectionsNoticesChangeNothing) {
    auto song = array->arrangedObjects()[1].objectAs<Song>();
    // Renaming the model alone leaves the row as it was configured; only reloadObject configures
    // the row again.
    song->setTitle("Renamed");
    EXPECT_EQ(textAt(0, 1), "preferred Song 1");
    tableController->reloadObject(core::Value(song), 0, ui::TableViewRowAnimation::None);
    host.layout();
    EXPECT_EQ(textAt(0, 1), "preferred Renamed");
    // A notice from a section this controller does not show reloads nothing.
    auto stranger = DODArrayControllerSectionDescription::make(arrayOf(songs(1)));
    int asked = screen->asked;
    song->setTitle("Again");
    core::NotificationCenter::defaultCenter().post(DODSectionDescriptionProtocol::ContentDidChangeNotification,
                                                   stranger.get());
    host.layout();
    EXPECT_EQ(textAt(0, 1), "preferred Renamed");
    EXPECT_EQ(screen->asked, asked);
}

TEST(TableViewControllerWithoutDataSource, ReadsAsEmptySectionsAndCachesNothing) {
    // With no data source, the controller reports zero rows and no sections, and making one over a
    // null table gives null.
    auto controller = DODTableViewController::make();
    auto& table = *controller->view();
    EXPECT_EQ(controller->numberOfRowsInSection(table, 0), 0);
    EXPECT_TRUE(controller->sections().empty());
    EXPECT_EQ(DODTableViewController::makeWithTableView(nullptr), nullptr);
}

class StaticSectionTest : public TableFixture {};

TEST_F(StaticSectionTest, ShowsDescriptionsAndRunsTheObjectHandlerBeforeTheSections) {
    auto plain = std::make_shared<DODStaticCellDescription>();
    plain->title = "About";
    auto settings = std::make_shared<DODStaticCellDescription>();
    settings->title = "Settings";
    settings->accessoryType = ui::TableViewCellAccessoryType::Checkmark;
    auto section = std::make_shared<DODStaticContentSectionDescription>();
    section->setObjects({core::Value(plain), core::Value(settings)});
    // No handler is set yet, so the objects cannot be selected; after the description's handler
    // and the section's handler are set, they can.
    EXPECT_FALSE(section->canSelectObjects().value());
    std::vector<std::string> events;
    settings->selectedHandler = [&] { events.push_back("object"); };
    section->objectSelectedHandler = [&](const core::Value& object) {
        events.push_back("section " + object.objectAs<DODStaticCellDescription>()->title);
    };
    EXPECT_TRUE(section->canSelectObjects().value());
    show({section});
    EXPECT_EQ(textAt(0, 0), "About");
    auto cell = table->cellForRowAtIndexPath({0, 1});
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
    // A description with no accessory set shows a disclosure indicator, while "Settings" keeps the
    // checkmark it asked for.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->accessoryType(),
              ui::TableViewCellAccessoryType::DisclosureIndicator);
    // Static cells take the section's identifier as their reuse identifier.
    EXPECT_EQ(cell->reuseIdentifier(), section->sectionIdentifier());
    EXPECT_EQ(tableController->cellControllerForCell(cell.get())->className(), "DODStaticCellController");
    ASSERT_TRUE(ui::testing::selectRow(host, *table, {0, 1}));
    // The description's own handler runs before the section's handler.
    EXPECT_EQ(events, (std::vector<std::string>{"object", "section Settings"}));
}

TEST(ViewControllerOfSections, ShowsItsFixedSectionsInATableFillingItsView) {
    ui::HeadlessHost host;
    auto first = std::make_shared<DODStaticContentSectionDescription>();
    auto about = std::make_shared<DODStaticCellDescription>();
    about->title = "About";
    first->setObjects({core::Value(about)});
    auto second = DODArrayControllerSectionDescription::make(arrayOf(songs(2)));
    // The screen builds its own table for the two sections, the static one first and the array one
    // second, and sizes that table to its view's bounds.
    auto screen = DODViewController::make({first, second});
    auto window = host.makeWindow(screen);
    host.layout();
    auto& table = *screen->tableViewController()->view();
    EXPECT_EQ(table.frame(), screen->view()->bounds());
    ASSERT_EQ(table.numberOfSections(), 2);
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->textLabel()->text(), "About");
    EXPECT_EQ(table.cellForRowAtIndexPath({1, 1})->textLabel()->text(), "preferred Song 1");
}

using ArraySectionDeathTest = ArraySectionTest;

TEST_F(ArraySectionDeathTest, TheTableControllerAndItsSectionsStopWhenUsedFromAnotherThread) {
    // The expected message names both thread numbers: the thread that made the call and the thread
    // that owns the object.
    const char* misuse = "used on thread [0-9]+.*, but it belongs to thread [0-9]+";
    // Each call runs on a new thread and must end the process with a message matching the pattern;
    // this check covers the controller, and the next one covers a section.
    EXPECT_DEATH(std::thread([&] { tableController->reloadData(); }).join(), misuse);
    EXPECT_DEATH(std::thread([&] { section->didSelectObjectAtIndex(0); }).join(), misuse);
}

}  // namespace
}  // namespace tktest
