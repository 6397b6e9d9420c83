// The fetch-request section over a real SQLite store, shown in a table.
#include <filesystem>

#include <stdlib.h>

#include "libs/tablekit/DODSectionDescription.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/ui/testing/TableDrivers.h"
#include "tests/libs/tablekit/TableKitTestSupport.h"

namespace tktest {
namespace {

const char* const kModel = R"(<?xml version="1.0" encoding="UTF-8"?>
<model name="TableKit">
  <entity name="Item">
    <attribute name="identifier" type="300" optional="NO"/>
    <attribute name="title" type="700"/>
  </entity>
</model>
)";

class FetchSectionTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // mkdtemp fills in the trailing XXXXXX of the buffer in place, so each test gets a fresh
        // directory and its own SQLite file, and TearDown can delete it.
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-tablekit-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        core::ErrorPtr error;
        model = store::ManagedObjectModel::modelFromXML(kModel, &error);
        ASSERT_TRUE(model);
        coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
        ASSERT_TRUE(coordinator->addSQLiteStore(directory + "/TableKit.sqlite", {}, &error));
        context = store::ManagedObjectContext::create(store::ManagedObjectContext::ConcurrencyType::Confinement);
        context->setPersistentStoreCoordinator(coordinator);
    }
    void TearDown() override {
        // Work still queued on the main run loop is dropped first, so none of it runs after the
        // context and coordinator below are released.
        core::RunLoop::main().discardPendingWork();
        context.reset();
        coordinator.reset();
        std::error_code ec;
        // The error_code overload is used so a failed removal is ignored instead of throwing
        // during teardown.
        std::filesystem::remove_all(directory, ec);
    }
    void insert(std::int64_t identifier, const std::string& title) {
        auto item = context->insertNewObject("Item");
        item->setValueForKey(core::Value(identifier), "identifier");
        item->setValueForKey(core::Value(title), "title");
    }
    store::FetchRequest request() {
        store::FetchRequest fetch("Item");
        // Sorting by identifier makes row N the object inserted with identifier N, which is why
        // row 2 reads "Item 2" and the new object lands at row 3.
        fetch.setSortDescriptors({store::SortDescriptor("identifier")});
        return fetch;
    }

    std::string directory;
    std::shared_ptr<const store::ManagedObjectModel> model;
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator;
    core::Ref<store::ManagedObjectContext> context;
};

TEST_F(FetchSectionTest, ShowsTheStoredObjectsAndFetchesAgainOnlyWhenReloaded) {
    // Without a context the factory returns null, before any object exists.
    EXPECT_EQ(DODSectionDescription::make(request(), nullptr), nullptr);
    for (int i = 0; i < 3; ++i) insert(i, "Item " + std::to_string(i));
    core::ErrorPtr error;
    // The objects are saved to the store first, so the section's fetch finds all three.
    ASSERT_TRUE(context->save(&error));
    auto section = DODSectionDescription::make(request(), context);
    core::Value tapped;
    section->objectSelectedHandler = [&](const core::Value& object) { tapped = object; };
    show({section});
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    // rfind with position 0 only matches at the start, so this is a prefix check on the generated
    // identifier.
    EXPECT_EQ(section->sectionIdentifier().rfind("section <0x", 0), 0u);
    ASSERT_TRUE(ui::testing::selectRow(host, *table, {0, 2}));
    ASSERT_TRUE(tapped.isObject());
    EXPECT_EQ(core::valueForKey(tapped, "title").string(), "Item 2");

    // New objects: the cached results stay (and the count with them) until
    // the section is reloaded, so no row reads past them.
    insert(3, "Item 3");
    ASSERT_TRUE(context->save(&error));
    // After the save the store holds four objects, but the section still counts the three it
    // fetched.
    EXPECT_EQ(section->numberOfRows(), 3u);
    tableController->reloadSection(0, ui::TableViewRowAnimation::None);
    // The layout pass is what makes the table ask the section for its rows again, so the count of
    // 4 is seen only after it.
    host.layout();
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(core::valueForKey(tableController->objectForRowAtIndexPath({0, 3}), "title").string(), "Item 3");
}

}  // namespace
}  // namespace tktest
