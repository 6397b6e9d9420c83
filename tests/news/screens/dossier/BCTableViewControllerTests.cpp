// The dossier page's table controller in the headless host: a table-kit
// controller that fills its table and tells its delegate of every scroll,
// by a finger or by code, only when the delegate answers it, and never a
// delegate that is gone.
#include <gtest/gtest.h>

#include <vector>

#include "news/screens/dossier/BCTableViewController.h"
#include "platform/ui/lists/TableView.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace bctablecontrollertest {

class ScrollDelegate : public BCTableViewControllerDelegate {
public:
    explicit ScrollDelegate(bool answers) : answers_(answers) {}
    std::vector<double> offsets;
    bool answersScrollViewDidScroll() const override { return answers_; }
    void tableViewControllerScrollViewDidScroll(BCTableViewController&, ui::ScrollView& scrollView) override {
        offsets.push_back(scrollView.contentOffset().y);
    }

private:
    bool answers_;
};

namespace {

// The scenario's screen of one table of 30 rows, filled by the controller
// (the table's delegate).
class BCTableViewControllerTest : public testsupport::ScenarioFixture {
protected:
    void openRows() {
        ASSERT_TRUE(openScenario("BCTableViewController", "rows", ""));
        ASSERT_TRUE(runUntilScenarioReady());
        const auto& subviews = scenarioRoot()->view()->subviews();
        ASSERT_FALSE(subviews.empty());
        table = std::dynamic_pointer_cast<ui::TableView>(subviews.front());
        ASSERT_TRUE(table);
        tableController = std::dynamic_pointer_cast<BCTableViewController>(table->delegate());
        ASSERT_TRUE(tableController);
    }

    core::Ref<ui::TableView> table;
    core::Ref<BCTableViewController> tableController;
};

TEST_F(BCTableViewControllerTest, ItFillsItsTableAsTheTableKitDoes) {
    EXPECT_EQ(BCTableViewController::makeWithTableView(nullptr), nullptr);
    ASSERT_NO_FATAL_FAILURE(openRows());
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 30);
    EXPECT_TRUE(matchesGolden("rows"));
    keepSnapshot("rows");
}

TEST_F(BCTableViewControllerTest, EveryScrollReachesADelegateThatAnswersIt) {
    ASSERT_NO_FATAL_FAILURE(openRows());
    auto answering = std::make_shared<ScrollDelegate>(true);
    tableController->setDelegate(answering);
    host().drag({180, 500}, {180, 200});
    host().finishAnimations();
    ASSERT_FALSE(answering->offsets.empty()) << "the finger's scroll";
    EXPECT_GT(answering->offsets.back(), 0);
    std::size_t byFinger = answering->offsets.size();
    table->setContentOffset({0, 120});
    ASSERT_EQ(answering->offsets.size(), byFinger + 1) << "a scroll made by code";
    EXPECT_EQ(answering->offsets.back(), 120);

    // A delegate that does not answer is not told; one that is gone neither.
    auto silent = std::make_shared<ScrollDelegate>(false);
    tableController->setDelegate(silent);
    table->setContentOffset({0, 60});
    EXPECT_TRUE(silent->offsets.empty());
    tableController->setDelegate(answering);
    answering.reset();
    table->setContentOffset({0, 30});
    EXPECT_EQ(tableController->delegate(), nullptr);
}

}  // namespace
}  // namespace bctablecontrollertest
