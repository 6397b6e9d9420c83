// The shell's screens in the headless host: the loading and error screens
// (the error given for each appearance, the live connectivity text), the
// side panel with its menu over the stores filled from the development
// server's files (the five sections, the remembered choice, each choice's
// centre, the footer tap, the news section following instances listed
// later, the podcasts' rows with all the podcasts first and one highlight
// at a time, the video channels' titles, the account entry), and the
// drawer's button, tap and pan (never a slider's drag).
#include <gtest/gtest.h>

#include <memory>
#include <string>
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
#include "tests/support/screens/ScreenFixture.h"

namespace {

class KRShellTest : public testsupport::ScreenFixture {
protected:
    void SetUp() override { net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("127.0.0.1", 8642)}); }
    void TearDown() override {
        KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
        net::HTTPFetcher::setConnectToForTesting({});
        net::Reachability::setSimulatedStatusForTesting(std::nullopt);
        testsupport::ScreenFixture::TearDown();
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

    core::Ref<KRSideViewPanelController> openPanel() {
        auto panel = KRSideViewPanelController::create();
        open(panel);
        return panel;
    }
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

TEST_F(KRShellTest, LoadingScreenShowsTheLaunchImageAndTheWaitingText) {
    auto loading = std::make_shared<KRLoadingViewController>();
    open(loading);
    ASSERT_TRUE(loading->imageView()->image()) << "Info.json names the launch image";
    EXPECT_FALSE(loading->loadingLabel()->text().empty());
    EXPECT_EQ(loading->loadingLabel()->font()->fontName(), "Gotham-Bold");
    keepSnapshot("KRLoadingViewController", "loading");
    EXPECT_TRUE(matchesGolden("radio/shell", "KRLoadingViewController", "loading"));
}

TEST_F(KRShellTest, ErrorScreenShowsTheErrorOfEachAppearanceElseTheLiveConnectivity) {
    net::Reachability::setSimulatedStatusForTesting(net::ReachableViaWiFi);
    auto screen = KRErrorViewController::create();
    screen->setError(core::Error::make("test", 1, "Le serveur ne répond pas"));
    open(screen);
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Le serveur ne répond pas");
    net::Reachability::setSimulatedStatusForTesting(net::NotReachable);
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Le serveur ne répond pas") << "the error stays";
    keepSnapshot("KRErrorViewController", "error");
    EXPECT_TRUE(matchesGolden("radio/shell", "KRErrorViewController", "error"));

    // Shown again with another error: that one; then with none: the connectivity, live.
    auto other = std::make_shared<ui::ViewController>();
    window()->setRootViewController(other);
    screen->setError(core::Error::make("test", 2, "Délai dépassé"));
    window()->setRootViewController(screen);
    host().layout();
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Délai dépassé");
    window()->setRootViewController(other);
    screen->setError(nullptr);
    window()->setRootViewController(screen);
    host().layout();
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Aucune connexion Internet");
    net::Reachability::setSimulatedStatusForTesting(net::ReachableViaWiFi);
    EXPECT_EQ(screen->connectionStatusLabel()->text(), "Connexion Internet active");
    keepSnapshot("KRErrorViewController", "connectivity");
}

TEST_F(KRShellTest, TheMenuListsItsFiveSectionsAndTheNewsFollowsInstancesListedLater) {
    addRadios();
    auto panel = openPanel();
    auto menu = panel->menuVC();
    auto table = menu->tableView();
    ASSERT_TRUE(table);
    // The shows are listed at each appearance of the menu.
    ASSERT_TRUE(runUntil([&] { return !menu->showRemoteArrayController()->isSyncing(); }));
    host().layout();
    EXPECT_EQ(table->numberOfSections(), 5);
    EXPECT_EQ(table->numberOfRowsInSection(KRMenuViewController::SectionNews), 0) << "no instance stored yet";
    EXPECT_EQ(table->numberOfRowsInSection(KRMenuViewController::SectionRadios), 3);
    EXPECT_EQ(table->numberOfRowsInSection(KRMenuViewController::SectionWhatTrack), 1);
    EXPECT_GE(table->numberOfRowsInSection(KRMenuViewController::SectionShows), 1) << "all the podcasts first";
    EXPECT_EQ(rowTitle(*menu, KRMenuViewController::SectionRadios, 1), "Kestrel Classics");
    EXPECT_EQ(rowTitle(*menu, KRMenuViewController::SectionWhatTrack, 0), "C'est quoi ce titre ?");
    EXPECT_TRUE(menu->indexPathForItem(core::Value(menu->allShowsItem())).has_value());
    EXPECT_EQ(KRMenuViewController::sectionTitle(0), "LES ACTUALITÉS");
    EXPECT_EQ(KRMenuViewController::sectionTitle(4), "LES VIDÉOS");

    // Instances listed after the menu was made fill the news section.
    listNews();
    host().layout();
    EXPECT_GT(table->numberOfRowsInSection(KRMenuViewController::SectionNews), 0);
    EXPECT_FALSE(rowTitle(*menu, KRMenuViewController::SectionNews, 0).empty());
}

TEST_F(KRShellTest, EachChoiceSetsItsCentreTheChoiceIsRememberedAndTheFooterBringsHomeBack) {
    addRadios();
    listNews();
    auto panel = openPanel();
    auto menu = panel->menuVC();
    auto home = panel->homeNavController();
    EXPECT_EQ(panel->centerPanel(), home);
    ASSERT_TRUE(runUntil([&] {
        return !menu->showRemoteArrayController()->isSyncing() &&
               !menu->themaArrayController()->arrangedObjects().empty();
    }));
    host().layout();
    // The menu button opens the drawer.
    auto button = centreRoot(*panel)->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(button.size(), 1u);
    ASSERT_TRUE(host().tap(*std::dynamic_pointer_cast<ui::BarButtonItem>(button[0])->customView()));
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::LeftVisible);
    host().layout();
    keepSnapshot("KRSideViewPanelController", "menu-open");
    EXPECT_TRUE(matchesGolden("radio/shell", "KRSideViewPanelController", "menu-open"));

    // A thema: its article list in a new centre, the thema active, the drawer closed.
    ASSERT_TRUE(tapRow(*menu, KRMenuViewController::SectionNews, 0));
    host().finishAnimations();
    auto list = std::dynamic_pointer_cast<KRListArticlesViewController>(centreRoot(*panel));
    ASSERT_TRUE(list);
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::CenterVisible);
    ASSERT_TRUE(list->instance());
    EXPECT_TRUE(list->instance()->activeThema());
    EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), (ui::IndexPath{KRMenuViewController::SectionNews, 0}));

    // A radio: the player plays it and the home screen comes back.
    panel->toggleLeftPanel();
    ASSERT_TRUE(tapRow(*menu, KRMenuViewController::SectionRadios, 1));
    EXPECT_EQ(panel->centerPanel(), home);
    ASSERT_TRUE(KRRadioPlayerController::sharedInstance()->radio());
    EXPECT_EQ(KRRadioPlayerController::sharedInstance()->radio()->title(), "Kestrel Classics");
    EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), (ui::IndexPath{KRMenuViewController::SectionRadios, 1}));

    // A radios-changed reload keeps the remembered radio highlighted.
    core::NotificationCenter::defaultCenter().post(KRRadiosDidChangeSignificantlyNotification, nullptr);
    host().layout();
    EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), (ui::IndexPath{KRMenuViewController::SectionRadios, 1}));

    // A pushed screen on the home stack, then the footer tap: home at its root.
    panel->menuVcDidSelectThema(*menu, list->instance()->activeThema());
    home->pushViewController(std::make_shared<ui::ViewController>(), false);
    core::NotificationCenter::defaultCenter().post(KRRadioPlayerViewControllerDidSelectFooterNotificationName, nullptr);
    host().finishAnimations();
    EXPECT_EQ(panel->centerPanel(), home);
    EXPECT_EQ(home->viewControllers().size(), 1u);
    EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), (ui::IndexPath{KRMenuViewController::SectionRadios, 1}));
}

// Each video channel of the menu opens its screen with the menu button,
// one after the other in the same centre; the two web-site channels load
// their pages from the radio's web host.
TEST_F(KRShellTest, EachVideoChannelOpensItsScreenWithTheMenuButton) {
    addRadios();
    auto panel = openPanel();
    auto menu = panel->menuVC();
    ASSERT_TRUE(runUntil([&] { return !menu->showRemoteArrayController()->isSyncing(); }));
    host().layout();
    ASSERT_EQ(menu->tableView()->numberOfRowsInSection(KRMenuViewController::SectionVideos), 3);
    struct Channel {
        long row;
        bool website;
        const char* page;
    };
    for (const Channel& channel : {Channel{1, true, "/channel/live.html"}, Channel{0, false, ""},
                                   Channel{2, true, "/channel/index.html"}, Channel{1, true, "/channel/live.html"}}) {
        SCOPED_TRACE(channel.row);
        panel->showLeftPanelAnimated(false);
        ASSERT_TRUE(tapRow(*menu, KRMenuViewController::SectionVideos, channel.row));
        host().finishAnimations();
        auto root = centreRoot(*panel);
        ASSERT_TRUE(root);
        auto buttons = root->navigationItem()->leftBarButtonItems();
        ASSERT_EQ(buttons.size(), 1u) << "the menu button";
        auto* site = dynamic_cast<KRVideoWebsiteViewController*>(root.get());
        EXPECT_EQ(site != nullptr, channel.website);
        if (site) {
            const auto& loaded = ui::testing::recordingEngine(*site->webView()).loadedURLs();
            ASSERT_TRUE(runUntil([&] { return !loaded.empty(); })) << "the channel's page, never the no-data view";
            ASSERT_EQ(loaded.size(), 1u);
            EXPECT_EQ(loaded[0].absoluteString(), "http://127.0.0.1:8642" + std::string(channel.page));
        }
        // The menu button opens the drawer again: never a dead end.
        host().layout();
        ASSERT_TRUE(host().tap(*std::dynamic_pointer_cast<ui::BarButtonItem>(buttons[0])->customView()));
        host().finishAnimations();
        EXPECT_EQ(panel->state(), KRSidePanelContainer::State::LeftVisible);
    }
}

TEST_F(KRShellTest, ThePodcastsBeginWithAllShowsAndEachTapHighlightsTheRowTappedAlone) {
    addRadios();
    auto panel = openPanel();
    auto menu = panel->menuVC();
    ASSERT_TRUE(runUntil([&] { return !menu->showRemoteArrayController()->isSyncing(); }));
    host().layout();
    const core::Array shows = menu->showRemoteArrayController()->arrangedObjects();
    ASSERT_GE(shows.size(), 3u) << "all the podcasts, then at least two shows";
    auto table = menu->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(KRMenuViewController::SectionShows), static_cast<long>(shows.size()));
    EXPECT_EQ(rowTitle(*menu, KRMenuViewController::SectionShows, 0), "Tous les podcasts");

    // Each row: its own title, its own screen in the centre, its own row
    // highlighted, and no other row of the menu.
    for (long row = 0; row < static_cast<long>(shows.size()); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        auto show = shows[static_cast<std::size_t>(row)].objectAs<KRShow>();
        if (row > 0) {
            ASSERT_TRUE(show);
            EXPECT_EQ(rowTitle(*menu, KRMenuViewController::SectionShows, row), show->name());
        }
        ASSERT_TRUE(chooseRow(*panel, KRMenuViewController::SectionShows, row));
        if (row == 0) {
            EXPECT_TRUE(dynamic_cast<KRShowsListViewController*>(centreRoot(*panel).get()));
        } else {
            auto page = std::dynamic_pointer_cast<KRShowDetailsViewController>(centreRoot(*panel));
            ASSERT_TRUE(page);
            EXPECT_EQ(page->show(), show);
        }
        EXPECT_EQ(highlightedRows(*menu), (std::vector<ui::IndexPath>{{KRMenuViewController::SectionShows, row}}));
    }

    // Another screen: its row alone. A video channel leaves the choice
    // highlighted as it was, and its own row is not left highlighted.
    ASSERT_TRUE(chooseRow(*panel, KRMenuViewController::SectionWhatTrack, 0));
    EXPECT_EQ(highlightedRows(*menu), (std::vector<ui::IndexPath>{{KRMenuViewController::SectionWhatTrack, 0}}));
    ASSERT_TRUE(chooseRow(*panel, KRMenuViewController::SectionVideos, 1));
    EXPECT_TRUE(dynamic_cast<KRVideoWebsiteViewController*>(centreRoot(*panel).get()));
    EXPECT_EQ(highlightedRows(*menu), (std::vector<ui::IndexPath>{{KRMenuViewController::SectionWhatTrack, 0}}));
    EXPECT_EQ(menu->lastSelectedItem().object(), menu->whatIsThisTrackItem());
}

TEST_F(KRShellTest, EachVideoChannelRowShowsTheChannelsTitle) {
    auto panel = openPanel();
    auto menu = panel->menuVC();
    host().layout();
    const core::Array& channels = menu->videoChannelArrayController()->arrangedObjects();
    ASSERT_EQ(channels.size(), 3u);
    ASSERT_EQ(menu->tableView()->numberOfRowsInSection(KRMenuViewController::SectionVideos), 3);
    auto bundle = core::Bundle::mainBundle();
    const char* keys[] = {"YouTube", "Live", "TV"};
    for (long row = 0; row < 3; ++row) {
        std::string shown = rowTitle(*menu, KRMenuViewController::SectionVideos, row);
        EXPECT_FALSE(shown.empty()) << "row " << row;
        EXPECT_EQ(shown, bundle->localizedString(keys[row], "", "Localizable"));
    }
}

TEST_F(KRShellTest, TheDrawerOpensByPanAndClosesByATapOnTheCentre) {
    addRadios();
    auto panel = openPanel();
    auto centre = panel->centerContainer();
    // Covering the window, the centre casts no shadow (it would hide it).
    EXPECT_EQ(centre->layer()->shadowOpacity(), 0);
    host().drag({40, 300}, {260, 300});
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::LeftVisible);
    EXPECT_EQ(centre->frame().origin.x, KRSideViewPanelController::MenuWidth);
    // Aside, it casts the shadow of its bounds on the menu.
    EXPECT_GT(centre->layer()->shadowOpacity(), 0);
    ASSERT_TRUE(centre->layer()->shadowPath());
    EXPECT_EQ(centre->layer()->shadowPath()->bounds(), centre->bounds());
    // A tap on the centre closes it and reaches no centre screen.
    ASSERT_TRUE(host().tapAt({330, 300}));
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::CenterVisible);
    EXPECT_EQ(centre->frame().origin.x, 0);
    EXPECT_EQ(centre->layer()->shadowOpacity(), 0);
    // A short pan springs back.
    host().drag({40, 300}, {80, 300});
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::CenterVisible);
}

TEST_F(KRShellTest, DraggingASliderOfTheCentreMovesItsThumbAndLeavesTheDrawerShut) {
    addRadios();
    auto panel = openPanel();
    host().layout();
    // A slider on the centre screen, as the podcast player's.
    auto slider = std::make_shared<ui::Slider>(gfx::Rect{20, 400, 300, 40});
    centreRoot(*panel)->view()->addSubview(slider);
    host().layout();
    gfx::Rect frame = slider->convertRectToView(slider->bounds(), nullptr);
    double y = frame.midY();
    host().drag({frame.minX() + slider->xForValue(0), y}, {frame.maxX() - 5, y});
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::CenterVisible);
    EXPECT_EQ(panel->centerContainer()->frame().origin.x, 0);
    EXPECT_GT(slider->value(), 0.9);
    // A drag away from it opens the drawer.
    host().drag({40, 300}, {260, 300});
    host().finishAnimations();
    EXPECT_EQ(panel->state(), KRSidePanelContainer::State::LeftVisible);
}

TEST_F(KRShellTest, TheAccountEntryWithNobodySignedInPresentsTheLoginAndKeepsTheCentre) {
    addRadios();
    listNews();
    auto panel = openPanel();
    auto centre = panel->centerPanel();
    auto menu = panel->menuVC();
    ASSERT_TRUE(runUntil([&] { return menu->firstInstance() != nullptr; }));
    menu->showProfile(nullptr);
    host().finishAnimations();
    auto* login = dynamic_cast<KRLoginViewController*>(panel->presentedViewController());
    ASSERT_TRUE(login) << "the login is presented";
    EXPECT_EQ(login->instance(), menu->firstInstance());
    EXPECT_EQ(panel->centerPanel(), centre);
    host().layout();
    keepSnapshot("KRLoginViewController", "login");
    panel->loginViewControllerDidCancel(*login);
    host().finishAnimations();
    EXPECT_FALSE(panel->presentedViewController());
}

TEST_F(KRShellTest, TheSearchBarPresentsTheSearchOverABlurredPictureAndNeverEditsInTheMenu) {
    addRadios();
    listNews();
    auto panel = openPanel();
    auto menu = panel->menuVC();
    ASSERT_TRUE(runUntil([&] { return menu->firstInstance() != nullptr; }));
    EXPECT_FALSE(menu->shouldBeginEditing(*menu->searchBar()));
    host().finishAnimations();
    auto navigation = dynamic_cast<ui::NavigationController*>(panel->presentedViewController());
    ASSERT_TRUE(navigation);
    auto* search = dynamic_cast<KRSearchViewController*>(navigation->viewControllers().front().get());
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->bgImage());
    host().layout();
    keepSnapshot("KRSearchViewController", "search");
    // The field has the keyboard at once, and Annuler works without a tap in the field.
    const auto& bar = search->searchViewController()->searchBar();
    EXPECT_TRUE(bar->searchField()->isFirstResponder());
    EXPECT_TRUE(bar->cancelButton()->isEnabled());
    EXPECT_TRUE(host().typeText("festival"));
    EXPECT_EQ(bar->text(), "festival");
    ASSERT_TRUE(host().tap(*bar->cancelButton()));
    host().finishAnimations();
    EXPECT_FALSE(panel->presentedViewController());
    EXPECT_EQ(navigation->view()->window(), nullptr);
}

}  // namespace
