// Row heights in both modes, the measuring cells of the cell-layout mode,
// and the faults a section or a cell controller class can cause.
#include <limits>

#include "libs/controllers/HSArrayController.h"
#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "tests/libs/tablekit/TableKitTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tktest {

// A section of songs whose heights a test sets, and which may claim more
// rows than it has objects.
class ListSection : public DODSectionDescriptionProtocol {
    CORE_OBJECT(ListSection)
public:
    core::Array objects;
    // Added to the object count, so numberOfRows can claim rows for which objectsInSection has no
    // object.
    std::size_t claimedExtraRows = 0;
    // A null optional means the section gives no height for its rows, and the table's own height
    // is used.
    std::optional<double> sectionRows;
    std::optional<double> firstRow;
    const core::Class* controllerClass = nullptr;
    std::string sectionIdentifier() override { return "list"; }
    std::size_t numberOfRows() override { return objects.size() + claimedExtraRows; }
    const core::Array* objectsInSection() override { return &objects; }
    std::optional<double> heightForSectionRows() override { return sectionRows; }
    // Only row 0 can have a height of its own. Every other row falls back to the section's height.
    std::optional<double> heightForRowAtIndex(std::size_t index) override {
        return index == 0 ? firstRow : std::nullopt;
    }
    const core::Class* cellControllerClass() const override { return controllerClass; }
};

}  // namespace tktest

CORE_DEFINE_CLASS(tktest::ListSection, DODSectionDescriptionProtocol)

namespace tktest {
namespace {

// Each title becomes one Song object, in order, so row N shows titles[N].
core::Ref<ListSection> listOf(std::vector<std::string> titles) {
    auto section = std::make_shared<ListSection>();
    for (auto& title : titles) section->objects.emplace_back(Song::make(title));
    return section;
}

class HeightTest : public TableFixture {};

struct HeightCase {
    std::optional<double> sectionRows;
    std::optional<double> firstRow;
    double expectedFirst;
    double expectedSecond;
};

class SectionHeights : public TableFixture, public testing::WithParamInterface<HeightCase> {};

TEST_P(SectionHeights, RowHeightFollowsTheSectionThenTheTable) {
    auto section = listOf({"a", "b"});
    section->sectionRows = GetParam().sectionRows;
    section->firstRow = GetParam().firstRow;
    show({section});
    EXPECT_EQ(tableController->heightForRowAtIndexPath(*table, {0, 0}), GetParam().expectedFirst);
    EXPECT_EQ(tableController->heightForRowAtIndexPath(*table, {0, 1}), GetParam().expectedSecond);
    // No header view and no header height: 0.
    EXPECT_EQ(tableController->heightForHeaderInSection(*table, 0), 0.0);
}

// No height, or -1, gives the table's 44. A height of 0 is kept as 0. With 30 for the section and
// 80 for row 0, row 0 gets 80 and row 1 gets 30.
INSTANTIATE_TEST_SUITE_P(Cases, SectionHeights,
                         testing::Values(HeightCase{std::nullopt, std::nullopt, 44, 44},
                                         HeightCase{-1.0, std::nullopt, 44, 44}, HeightCase{0.0, std::nullopt, 0, 0},
                                         HeightCase{30.0, 80.0, 80, 30}));

TEST_F(HeightTest, CellLayoutModeMeasuresCellsWithinBoundsAndKeepsNoMeasuringCellsPerRow) {
    std::vector<std::string> titles{"huge", "unbounded"};
    // Two special rows plus 200 plain ones, far more than fit in the 600-point table.
    for (int i = 0; i < 200; ++i) titles.push_back("row " + std::to_string(i));
    auto section = listOf(titles);
    section->controllerClass = core::Class::named("tktest::SizedCellController");
    ASSERT_NE(section->controllerClass, nullptr);
    tableController->setUsesCellHeightFromCellLayout(true);
    show({section});
    // The expected heights are 2009 for "huge", 44 for "unbounded" and 60 for the plain rows, all
    // set by the measuring cell controller class.
    EXPECT_EQ(tableController->heightForRowAtIndexPath(*table, {0, 0}), 2009.0);
    EXPECT_EQ(tableController->heightForRowAtIndexPath(*table, {0, 1}), 44.0);
    EXPECT_EQ(tableController->heightForRowAtIndexPath(*table, {0, 2}), 60.0);
    // Every row was measured at the reload; only the visible rows and one
    // measuring cell were made, not one cell per row.
    std::size_t visible = table->visibleCells().size();
    EXPECT_EQ(tableController->cellControllers().size(), visible);
    EXPECT_LT(visible, 20u);
    // A second reload measures every row again without making more controllers than there are
    // visible cells.
    table->reloadData();
    host.layout();
    EXPECT_EQ(tableController->cellControllers().size(), table->visibleCells().size());
}

using HeightDeathTest = HeightTest;

TEST_F(HeightDeathTest, ASectionCountingMoreRowsThanObjectsStopsWithAMessage) {
    // The "threadsafe" style runs each death assertion in a freshly started copy of the test
    // binary, rather than a fork of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto section = listOf({"a"});
    section->claimedExtraRows = 2;
    // The data source is set without laying the table out, so the failures come only from the
    // calls checked below.
    screen->sections = {section};
    tableController->setDataSource(screen);
    // The section counts 1 + 2 = 3 rows, so row 2 is within the count but has no object behind it.
    EXPECT_DEATH(tableController->objectForRowAtIndexPath({0, 2}), "row 2 of section 0 has no object");
    // Row 5 is past the 3 rows the section claims.
    EXPECT_DEATH(tableController->cellForRowAtIndexPath(*table, {0, 5}), "row 5 out of range: section 0 has 3 rows");
    // Only one section exists, so index 3 is out of range.
    EXPECT_DEATH(tableController->descriptionForSectionAtIndex(3), "section 3 out of range");
}

TEST_F(HeightTest, ACellControllerNamingAMissingInterfaceFileGetsTheStandardCellAndOneLogLine) {
    auto section = listOf({"a", "b"});
    section->controllerClass = core::Class::named("tktest::MissingFileCellController");
    ASSERT_NE(section->controllerClass, nullptr);
    testsupport::LogCapture log;
    show({section});
    auto cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    // Because the cell file is missing, the standard Subtitle cell is used, still with the
    // section's reuse identifier and the object's title.
    EXPECT_EQ(cell->style(), ui::TableViewCellStyle::Subtitle);
    EXPECT_EQ(cell->reuseIdentifier(), "list");
    EXPECT_EQ(cell->textLabel()->text(), "a");
    // Both rows are shown, yet the missing file is logged only once.
    EXPECT_EQ(log.count("no interface file NoSuchCellFile"), 1u) << log.text();
}

}  // namespace
}  // namespace tktest
