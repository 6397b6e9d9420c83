// The side panel's menu over the stores filled from the development
// server's files: the five sections, the news section following instances
// listed later, the podcasts' rows with all the podcasts first and one
// highlight at a time, the video channels' titles, the account entry and
// the search bar.
#include <gtest/gtest.h>

#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "tests/radio/core/audio/ScriptedAudioPlayer.h"
#include "tests/radio/screens/shell/ShellScreensTestSupport.h"

namespace {

using namespace shelltest;

TEST_F(KRShellTest, TheMenuListsItsFiveSectionsAndTheNewsFollowsInstancesListedLater) {
    addRadios();
    auto panel = openPanelBeforeTheNews();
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

// The radios' rows tick the radio of the player controller the menu is
// handed (here the test's own, over scripted players), never another's.
TEST_F(KRShellTest, TheRadioRowsTickTheRadioOfThePlayerControllerTheMenuIsHanded) {
    addRadios();
    std::vector<core::Ref<ScriptedAudioPlayer>> players;
    auto audio = std::make_shared<KRAudioController>();
    useScriptedPlayers(*audio, players);
    auto own = std::make_shared<KRRadioPlayerController>(audio, std::make_shared<KRPodcastPlayerController>(audio));
    ASSERT_TRUE(openScenario("KRMenuViewController", "", "http://127.0.0.1:8642", {}, {own}));
    ASSERT_TRUE(runUntilScenarioReady());
    auto menu = std::dynamic_pointer_cast<KRMenuViewController>(navigationController()->viewControllers().front());
    ASSERT_TRUE(menu);
    const core::Array radios = menu->radioRemoteArrayController()->arrangedObjects();
    ASSERT_EQ(radios.size(), 3u);
    auto ticked = [&] {
        std::vector<long> rows;
        auto table = menu->tableView();
        for (long row = 0; row < table->numberOfRowsInSection(KRMenuViewController::SectionRadios); ++row) {
            table->scrollToRowAtIndexPath({KRMenuViewController::SectionRadios, row},
                                          ui::TableViewScrollPosition::Middle, false);
            host().layout();
            auto item = std::dynamic_pointer_cast<KRMenuItemCellController>(
                menu->tableController()->cellControllerForRowAtIndexPath({KRMenuViewController::SectionRadios, row}));
            if (item && item->showTick()) rows.push_back(row);
        }
        return rows;
    };
    EXPECT_EQ(ticked(), std::vector<long>{});
    own->setRadio(radios[1].objectAs<KRRadio>());
    EXPECT_EQ(ticked(), std::vector<long>{1});
    // The program's shared player choosing another radio ticks nothing here.
    KRRadioPlayerController::sharedInstance()->setRadio(radios[2].objectAs<KRRadio>());
    EXPECT_EQ(ticked(), std::vector<long>{1});
    own->setRadio(radios[0].objectAs<KRRadio>());
    EXPECT_EQ(ticked(), std::vector<long>{0});
    own->setRadio(nullptr);
}

TEST_F(KRShellTest, EachVideoChannelRowShowsTheChannelsTitle) {
    addRadios();
    auto panel = openPanel();
    ASSERT_TRUE(panel);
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
    ASSERT_TRUE(panel->presentedViewController());
    // Held here: dismissing the search lets the panel go of it.
    auto navigation =
        std::dynamic_pointer_cast<ui::NavigationController>(panel->presentedViewController()->shared_from_this());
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
