#pragma once
// The shell's screens' tests (loading, error, menu, side panel) share one
// fixture: the fixture server answering the development server's files in
// place of 127.0.0.1:8642, radios stored in the test's home, the news
// instances listed, and the side panel opened with its menu's rows at hand.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "news/services/lists/BCInstanceRemoteArrayController.h"
#include "news/services/model/BCInstance.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRMenuShowRemoteArrayController.h"
#include "radio/core/lists/KRRadioRemoteArrayController.h"
#include "radio/core/lists/KRVideoChannelArrayController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShow.h"
#include "radio/screens/account/KRLoginViewController.h"
#include "radio/screens/news/KRListArticlesViewController.h"
#include "radio/screens/news/KRSearchViewController.h"
#include "news/services/service/BCClient.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/shell/KRErrorViewController.h"
#include "radio/screens/shell/KRLoadingViewController.h"
#include "radio/screens/shell/KRMenuItemCellController.h"
#include "radio/screens/shell/KRSideViewPanelController.h"
#include "radio/screens/shows/KRShowDetailsViewController.h"
#include "radio/screens/shows/KRShowsListViewController.h"
#include "radio/screens/videos/KRVideoWebsiteViewController.h"
#include "platform/ui/testing/TextInputDrivers.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace shelltest {

class KRShellTest : public testsupport::ScenarioFixture {
protected:
    void SetUp() override { net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("127.0.0.1", 8642)}); }
    void TearDown() override {
        KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
        net::HTTPFetcher::setConnectToForTesting({});
        net::Reachability::setSimulatedStatusForTesting(std::nullopt);
        testsupport::ScenarioFixture::TearDown();
        // The news client is made afresh for the next test (its own home and store).
        BCClient::resetSharedClient();
    }

    void addRadios() {
        for (int i = 1; i <= 3; ++i)
            radiotest::insert("Radio", {{"identifier", i},
                                        {"title", std::string(i == 1   ? "Kestrel Radio"
                                                              : i == 2 ? "Kestrel Classics"
                                                                       : "Kestrel Urban")},
                                        {"enabled", true}});
    }
    // The news instances listed from the server into the news store.
    void listNews() {
        auto instances = BCInstanceRemoteArrayController::create();
        bool done = false;
        instances->listObjectsWithCompletionBlock([&](bool, core::ErrorPtr) { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
        ASSERT_FALSE(instances->arrangedObjects().empty());
    }

    // The side panel as its scenario shows it ("centre": the home screen,
    // the news instances listed first), its data from the development
    // server's address, which this test's server answers.
    core::Ref<KRSideViewPanelController> openPanel(std::string_view state = "centre") {
        if (!openScenario("KRSideViewPanelController", state, "http://127.0.0.1:8642") || !runUntilScenarioReady())
            return nullptr;
        return std::dynamic_pointer_cast<KRSideViewPanelController>(scenarioRoot());
    }
    // The side panel made before any news instance is listed (its
    // scenario's "no-news").
    core::Ref<KRSideViewPanelController> openPanelBeforeTheNews() { return openPanel("no-news"); }
    // The menu's row `row` of `section`, tapped.
    bool tapRow(KRMenuViewController& menu, long section, long row) {
        auto table = menu.tableView();
        table->scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Middle, false);
        host().layout();
        auto cell = table->cellForRowAtIndexPath({section, row});
        return cell && host().tap(*cell);
    }
    std::string rowTitle(KRMenuViewController& menu, long section, long row) {
        auto table = menu.tableView();
        table->scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Middle, false);
        host().layout();
        auto cell = std::dynamic_pointer_cast<KRMenuTableViewCell>(table->cellForRowAtIndexPath({section, row}));
        return cell && cell->titleLabel() ? cell->titleLabel()->text() : "";
    }
    // The rows of the whole menu that show the chosen look.
    std::vector<ui::IndexPath> highlightedRows(KRMenuViewController& menu) {
        std::vector<ui::IndexPath> rows;
        auto table = menu.tableView();
        for (long section = 0; section < table->numberOfSections(); ++section)
            for (long row = 0; row < table->numberOfRowsInSection(section); ++row) {
                table->scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Middle, false);
                host().layout();
                auto cell = table->cellForRowAtIndexPath({section, row});
                if (cell && (cell->isSelected() || cell->isHighlighted())) rows.push_back({section, row});
            }
        return rows;
    }
    // The row tapped in the open drawer.
    bool chooseRow(KRSideViewPanelController& panel, long section, long row) {
        if (panel.state() != KRSidePanelContainer::State::LeftVisible) panel.toggleLeftPanel();
        host().finishAnimations();
        bool tapped = tapRow(*panel.menuVC(), section, row);
        host().finishAnimations();
        return tapped;
    }
    // Shared, not raw: a later tap may replace the centre while the test
    // still reads the screen it showed.
    static std::shared_ptr<ui::ViewController> centreRoot(KRSideViewPanelController& panel) {
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(panel.centerPanel());
        return navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front() : nullptr;
    }

    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
};

}  // namespace shelltest
