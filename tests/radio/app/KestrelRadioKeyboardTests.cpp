// The radio application by the keyboard alone: kestrel-radio started as
// main() starts it (KRApplicationRunner) in the window host on a virtual X
// server of its own, against the development server's files, and driven by
// keys typed through the X server (xdotool): Space plays or stops the
// stream, F10 opens the side menu with the focus in it, the arrows go down
// its rows, Return changes the radio, and the history opens from the menu
// and is left by F10 and Escape.
#include <gtest/gtest.h>
#include <glib.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/net/HTTPFetcher.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Animator.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/uiwindow/WindowHost.h"
#include "radio/app/program/KRApplicationRunner.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/shell/KRMenuItemCellController.h"
#include "radio/screens/shell/KRSideViewPanelController.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/PrivateXvfb.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

// Keys typed on the X server's keyboard, the pointer resting on the window
// (the server gives the keys to the window under it).
void typeKeys(ui::WindowHost& host, const std::string& keys) {
    ASSERT_NE(host.nativeWindowId(), 0u) << "not an X11 window";
    std::string command = "xdotool mousemove --sync --window " + std::to_string(host.nativeWindowId()) +
                          " 2 2 key --clearmodifiers " + keys;
    gint status = 0;
    GError* error = nullptr;
    ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, &error))
        << (error ? error->message : "");
    ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << command;
}

}  // namespace

TEST(KestrelRadioKeyboardTest, ListensChangesRadioAndOpensTheHistoryByKeysAlone) {
    if (testsupport::rerunUnderPrivateXvfb()) return;
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("127.0.0.1", 8642)});
    {
        KRApplicationRunner runner;
        std::string error;
        if (!runner.start(&error)) GTEST_SKIP() << error;
        testsupport::announceDisplayOpened();
        std::fflush(stdout);
        auto& host = runner.host();
        ASSERT_TRUE(testsupport::runUntil([&] { return runner.homeShows() && host.framesDrawn() > 0; }))
            << "the home screen did not show";
        auto panel =
            std::dynamic_pointer_cast<KRSideViewPanelController>(runner.delegate()->window()->rootViewController());
        ASSERT_TRUE(panel);
        auto& window = *runner.delegate()->window();
        auto settled = [&] { return ui::Animator::shared().pendingCount() == 0 && !window.displayPending(); };
        ASSERT_TRUE(testsupport::runUntil(settled, 60));
        const auto& player = KRRadioPlayerController::sharedInstance();
        ASSERT_TRUE(testsupport::runUntil([&] { return player->radio() != nullptr; }, 60));

        // Listen: Space plays the stream, or stops it when it plays.
        bool wasStopped = player->state() == KRRadioPlayerStateStopped || player->state() == KRRadioPlayerStateFailed;
        typeKeys(host, "space");
        ASSERT_TRUE(testsupport::runUntil(
            [&] {
                bool stopped = player->state() == KRRadioPlayerStateStopped;
                return wasStopped ? !stopped : stopped;
            },
            60))
            << "Space did not " << (wasStopped ? "play" : "stop") << " the stream";

        // F10: the menu, with the focus on its first control.
        typeKeys(host, "F10");
        ASSERT_TRUE(
            testsupport::runUntil([&] { return panel->state() == KRSidePanelContainer::State::LeftVisible; }, 60))
            << "F10 did not open the menu";
        ASSERT_TRUE(testsupport::runUntil(settled, 60));
        ASSERT_NE(window.focusedView(), nullptr);
        EXPECT_TRUE(window.focusedView()->isDescendantOfView(panel->leftContainer().get()));

        // Down to the second radio, Return: the radio changes, the menu closes.
        auto table = panel->menuVC()->tableView();
        auto focusedRow = [&]() -> std::optional<ui::IndexPath> {
            auto* cell = dynamic_cast<ui::TableViewCell*>(window.focusedView());
            return cell ? table->indexPathForCell(*cell) : std::nullopt;
        };
        auto downTo = [&](ui::IndexPath target) {
            for (int step = 0; step < 40 && focusedRow() != target; ++step) {
                typeKeys(host, "Down");
                testsupport::runUntil(settled, 10);
            }
            return focusedRow() == target;
        };
        ASSERT_TRUE(downTo({KRMenuViewController::SectionRadios, 1})) << "Down never reached the second radio";
        auto cell = std::dynamic_pointer_cast<KRMenuTableViewCell>(
            table->cellForRowAtIndexPath({KRMenuViewController::SectionRadios, 1}));
        ASSERT_TRUE(cell);
        std::string title = cell->titleLabel()->text();
        typeKeys(host, "Return");
        ASSERT_TRUE(testsupport::runUntil([&] {
            auto radio = player->radio();
            return radio && radio->title() == title;
        })) << "Return did not choose "
            << title;
        EXPECT_TRUE(
            testsupport::runUntil([&] { return panel->state() == KRSidePanelContainer::State::CenterVisible; }, 60));
        ASSERT_TRUE(testsupport::runUntil(settled, 60));

        // The history, from the menu: F10, Down to it, Return.
        typeKeys(host, "F10");
        ASSERT_TRUE(
            testsupport::runUntil([&] { return panel->state() == KRSidePanelContainer::State::LeftVisible; }, 60));
        ASSERT_TRUE(testsupport::runUntil(settled, 60));
        auto home = panel->centerPanel();
        ASSERT_TRUE(downTo({KRMenuViewController::SectionWhatTrack, 0})) << "Down never reached the history";
        typeKeys(host, "Return");
        ASSERT_TRUE(testsupport::runUntil([&] { return panel->centerPanel() != home; }, 60))
            << "Return did not open the history";
        ASSERT_TRUE(testsupport::runUntil(settled, 60));
        // Escape with the menu open closes it; the history stays.
        typeKeys(host, "F10");
        ASSERT_TRUE(
            testsupport::runUntil([&] { return panel->state() == KRSidePanelContainer::State::LeftVisible; }, 60));
        typeKeys(host, "Escape");
        EXPECT_TRUE(
            testsupport::runUntil([&] { return panel->state() == KRSidePanelContainer::State::CenterVisible; }, 60))
            << "Escape did not close the menu";
        player->setRadio(nullptr);
    }
    net::HTTPFetcher::setConnectToForTesting({});
}
