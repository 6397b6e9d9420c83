// The dossier page's table controller in the headless host: a table-kit
// controller that fills its table and tells its delegate of every scroll,
// by a finger or by code, only when the delegate answers it, and never a
// delegate that is gone.
#include <gtest/gtest.h>

#include <vector>

#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "news/screens/dossier/BCTableViewController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Label.h"
#include "tests/support/screens/ScreenFixture.h"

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

// A screen of one table whose one section holds 30 ready-made rows.
class RowsScreen : public ui::ViewController, public DODTableViewControllerDataSource {
    CORE_OBJECT(RowsScreen)
public:
    core::Ref<ui::TableView> table;
    core::Ref<BCTableViewController> tableController;
    core::Ref<DODArrayControllerSectionDescription> section = DODArrayControllerSectionDescription::make(nullptr);

    void viewDidLoad() override {
        ui::ViewController::viewDidLoad();
        table = std::make_shared<ui::TableView>(view()->bounds());
        table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        view()->addSubview(table);
        for (int i = 0; i < 30; ++i) {
            auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
            cell->textLabel()->setText("Ligne " + std::to_string(i + 1));
            section->cells.push_back(cell);
        }
        tableController = BCTableViewController::makeWithTableView(table);
        tableController->setDataSource(std::static_pointer_cast<RowsScreen>(shared_from_this()));
        tableController->reloadData();
    }
    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController&, long) override {
        return section;
    }
};

}  // namespace bctablecontrollertest

CORE_DEFINE_CLASS(bctablecontrollertest::RowsScreen, ui::ViewController)

namespace bctablecontrollertest {
namespace {

class BCTableViewControllerTest : public testsupport::ScreenFixture {
protected:
    core::Ref<RowsScreen> openRows() {
        auto screen = std::make_shared<RowsScreen>();
        open(screen);
        return screen;
    }
};

TEST_F(BCTableViewControllerTest, ItFillsItsTableAsTheTableKitDoes) {
    EXPECT_EQ(BCTableViewController::makeWithTableView(nullptr), nullptr);
    auto screen = openRows();
    EXPECT_EQ(screen->table->numberOfSections(), 1);
    EXPECT_EQ(screen->table->numberOfRowsInSection(0), 30);
    EXPECT_TRUE(matchesGolden("news/dossier", "BCTableViewController", "rows"));
    keepSnapshot("BCTableViewController", "rows");
}

TEST_F(BCTableViewControllerTest, EveryScrollReachesADelegateThatAnswersIt) {
    auto screen = openRows();
    auto answering = std::make_shared<ScrollDelegate>(true);
    screen->tableController->setDelegate(answering);
    host().drag({180, 500}, {180, 200});
    host().finishAnimations();
    ASSERT_FALSE(answering->offsets.empty()) << "the finger's scroll";
    EXPECT_GT(answering->offsets.back(), 0);
    std::size_t byFinger = answering->offsets.size();
    screen->table->setContentOffset({0, 120});
    ASSERT_EQ(answering->offsets.size(), byFinger + 1) << "a scroll made by code";
    EXPECT_EQ(answering->offsets.back(), 120);

    // A delegate that does not answer is not told; one that is gone neither.
    auto silent = std::make_shared<ScrollDelegate>(false);
    screen->tableController->setDelegate(silent);
    screen->table->setContentOffset({0, 60});
    EXPECT_TRUE(silent->offsets.empty());
    screen->tableController->setDelegate(answering);
    answering.reset();
    screen->table->setContentOffset({0, 30});
    EXPECT_EQ(screen->tableController->delegate(), nullptr);
}

}  // namespace
}  // namespace bctablecontrollertest
