// Cell controllers loading their cells from interface files through the nib
// cache: the `cell` outlet, the section's reuse identifier, the cache kept
// until a memory warning.
#include <filesystem>
#include <fstream>

#include <stdlib.h>

#include "libs/tablekit/DODCellController.h"
#include "libs/tablekit/DODNibCache.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/core/Application.h"
#include "tests/libs/tablekit/TableKitTestSupport.h"

namespace tktest {

// Its cell comes from "NibCell.ui.xml" in a bundle of its own.
class NibCellController : public DODCellController {
    CORE_OBJECT(NibCellController)
public:
    // Set in SetUp to the temporary directory and reset in TearDown. Being static, it is shared
    // with the subclass below.
    static inline std::shared_ptr<core::Bundle> bundle;
    std::string nibName() const override { return "NibCell"; }
    std::shared_ptr<core::Bundle> classBundle() const override { return bundle; }
};

// Names a file whose cell outlet stays empty.
class UnconnectedCellController : public NibCellController {
    CORE_OBJECT(UnconnectedCellController)
public:
    // Only the file name changes. The bundle is still the one set up for the base class.
    std::string nibName() const override { return "UnconnectedCell"; }
};

}  // namespace tktest

CORE_DEFINE_CLASS(tktest::NibCellController, DODCellController)
CORE_DEFINE_CLASS(tktest::UnconnectedCellController, tktest::NibCellController)

namespace tktest {
namespace {

class NibCacheTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // mkdtemp creates a unique directory in place of XXXXXX, which becomes the bundle the cell
        // files are read from.
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-tablekit-nib-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        // This file connects its cell to the "cell" outlet and gives its own reuse identifier,
        // which the test expects to be replaced by the section's.
        std::ofstream(directory + "/NibCell.ui.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <tableViewCell outlet="cell" reuseIdentifier="from-the-file" frame="0 0 320 44">
    <label id="badge" frame="280 10 30 20" text="new"/>
  </tableViewCell>
</interface>
)";
        // A cell with no outlet, used to trigger the failure in the last test.
        std::ofstream(directory + "/UnconnectedCell.ui.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <tableViewCell frame="0 0 320 44"/>
</interface>
)";
        NibCellController::bundle = core::Bundle::bundleWithPath(directory);
        ASSERT_TRUE(NibCellController::bundle);
        // The cache is shared across tests, so it is emptied first to make the counts below start
        // from zero.
        DODNibCache::sharedCache()->purgeCache();
    }
    void TearDown() override {
        NibCellController::bundle.reset();
        std::error_code ec;
        std::filesystem::remove_all(directory, ec);
    }
    std::string directory;
};

// A section of two songs shown by one controller class.
class Songs : public DODSectionDescriptionProtocol {
    CORE_OBJECT(Songs)
public:
    // Each section uses the file-loading controller unless a test assigns another class.
    const core::Class* controllerClass = &NibCellController::staticClass();
    std::string sectionIdentifier() override { return "songs"; }
    // A fixed count of 2, matching the two songs below.
    std::size_t numberOfRows() override { return 2; }
    core::Array songs{core::Value(Song::make("a")), core::Value(Song::make("b"))};
    const core::Array* objectsInSection() override { return &songs; }
    const core::Class* cellControllerClass() const override { return controllerClass; }
};

}  // namespace
}  // namespace tktest

CORE_DEFINE_CLASS(tktest::Songs, DODSectionDescriptionProtocol)

namespace tktest {
namespace {

TEST_F(NibCacheTest, CellsComeFromTheFileWithTheSectionsIdentifierAndTheFileIsParsedOnce) {
    show({std::make_shared<Songs>()});
    auto cell = table->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(cell);
    // The section's identifier wins over the "from-the-file" identifier written in the cell file.
    EXPECT_EQ(cell->reuseIdentifier(), "songs");
    EXPECT_EQ(cell->textLabel()->text(), "b");
    auto controller = tableController->cellControllerForCell(cell.get());
    ASSERT_TRUE(controller);
    // The controller keeps the top-level objects it got from loading the file.
    EXPECT_FALSE(controller->nibTopLevelObjects().empty());
    auto& cache = *DODNibCache::sharedCache();
    // Both cells came from one parse of the file.
    EXPECT_EQ(cache.cachedCount(), 1u);
    auto nib = cache.nibWithNibName("NibCell", NibCellController::bundle);
    // Asking again returns the same cached nib, and a file that does not exist gives null.
    EXPECT_EQ(cache.nibWithNibName("NibCell", NibCellController::bundle), nib);
    EXPECT_EQ(cache.nibWithNibName("NoSuchFile", NibCellController::bundle), nullptr);
    core::NotificationCenter::defaultCenter().post(ui::ApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(cache.cachedCount(), 0u);
    // After the memory warning emptied the cache, reloading parses the file again and the cells
    // still show their titles.
    tableController->reloadData();
    host.layout();
    EXPECT_EQ(cache.cachedCount(), 1u);
    EXPECT_EQ(textAt(0, 0), "a");
}

using NibCacheDeathTest = NibCacheTest;

TEST_F(NibCacheDeathTest, AFileThatDoesNotConnectTheCellStopsWithItsName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto section = std::make_shared<Songs>();
    section->controllerClass = &UnconnectedCellController::staticClass();
    // The failure message names the file whose cell outlet was not set.
    EXPECT_DEATH(show({section}), "xib UnconnectedCell should set the cell outlet when loaded");
}

}  // namespace
}  // namespace tktest
