#pragma once
// The fixture of the screens' tests (library kestrel_screen_test_support).
// It opens a view controller in a headless host (a phone or a tablet,
// inside a navigation controller or not), turns the run loop until a
// condition holds, and compares the window's tree dump with a golden file:
//
//   class PlayerScreenTest : public testsupport::ScreenFixture {};
//   TEST_F(PlayerScreenTest, Playing) {
//       auto player = PlayerScreen::create();  // the screen under test
//       open(player, {.navigation = true});
//       ASSERT_TRUE(runUntil([&] { return player->isPlaying(); }));
//       EXPECT_TRUE(matchesGolden("radio/player", "PlayerScreen", "full.playing"));
//   }
//
// Goldens live at tests/fixtures/screens/<radio|news>/<family>/<Screen>.<state>.json
// (the fixture's own under fixture/): the
// tree (class, frame, hidden, alpha, enabled, texts, ...) as HeadlessHost
// dumps it, written one member a line. With KESTREL_UPDATE_GOLDENS=1 a
// comparison rewrites its golden instead (and passes), so that a change of a
// screen shows as a diff of the file to review. A mismatch fails with the
// differing members, each named by its place in the tree (classes and
// indexes), the golden's value and the new one.
//
// Pictures: keepSnapshot() writes a PNG under $UI_TEST_SNAPSHOT_DIR when set
// (for a person to look at; nothing compares them).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/objects/Value.h"
#include "platform/gfx/Image.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"
#include "tests/support/RunLoopDrivers.h"

namespace testsupport {

// The folder of the goldens (tests/fixtures/screens).
std::string goldenScreensDirectory();

// Compares `tree` (a HeadlessHost tree) with the golden file at `path`, or
// rewrites the file when KESTREL_UPDATE_GOLDENS=1. A missing golden fails
// (and says how to write it).
::testing::AssertionResult treeMatchesGolden(const core::Value& tree, const std::string& path);
// The lines that tell `golden` and `tree` apart ("" when they are equal), at
// most `maxLines` of them (and a count of the rest).
std::string treeDifferences(const core::Value& golden, const core::Value& tree, std::size_t maxLines = 40);
// A tree as the goldens are written: JSON, one member a line, two spaces a
// level, frames on one line.
std::string goldenText(const core::Value& tree);

// Writes `image` to $UI_TEST_SNAPSHOT_DIR/<name>.png when the variable is set
// (the one helper of the tests that keep pictures).
void keepSnapshot(const gfx::ImagePtr& image, std::string_view name);
// The same for `view`'s picture (the key window when null); draws only when
// the variable is set.
void keepSnapshot(ui::HeadlessHost& host, ui::View* view, std::string_view name);

// The moment every screen test runs at, 2025-12-15 12:00:00 UTC: the
// fixture pins the wall-clock date there (ScopedPinnedDate) and fixes the
// development server's present at it (KESTREL_DEVSERVER_NOW, for its
// answers served in process), so what a screen shows of "now" reads the
// same on any day. Data dated for a test counts from core::Date::now() or
// from this moment, never from the machine's clock.
inline constexpr double ScreenMoment = 1765800000;

enum class ScreenDevice { Phone, Tablet };

struct ScreenOptions {
    bool navigation = false;  // inside a ui::NavigationController
    ScreenDevice device = ScreenDevice::Phone;
};

class ScreenFixture : public ::testing::Test {
public:
    using Device = ScreenDevice;
    using Options = ScreenOptions;

    ScreenFixture();
    ~ScreenFixture() override;

protected:
    // Opens `controller` in a new key window of a host of the device (the
    // host made at the first open; a later open on another device makes a
    // new host). Inside a navigation controller when asked. Lays the
    // window out and runs what that scheduled.
    const core::Ref<ui::Window>& open(const core::Ref<ui::ViewController>& controller, Options options = {});

    // The host (made for a phone when nothing was opened yet).
    ui::HeadlessHost& host();
    const core::Ref<ui::Window>& window() const { return window_; }
    // The navigation controller around the opened controller (null without).
    const core::Ref<ui::NavigationController>& navigationController() const { return navigation_; }

    // Turns the run loop until `condition` holds (laying out between turns),
    // at most `timeoutSeconds`; answers whether it held.
    bool runUntil(const std::function<bool()>& condition, double timeoutSeconds = 60);

    // The key window's tree against tests/fixtures/screens/<family>/<screen>.<state>.json,
    // where `family` names the application too ("radio/player", "news/dossier").
    ::testing::AssertionResult matchesGolden(std::string_view family, std::string_view screen, std::string_view state);
    // The key window's picture, as "<screen>.<state>.png" when pictures are kept.
    void keepSnapshot(std::string_view screen, std::string_view state);

    void TearDown() override;

private:
    ScopedPinnedDate pinnedDate_{core::Date{ScreenMoment}};
    std::unique_ptr<ui::HeadlessHost> host_;
    Device device_ = Device::Phone;
    core::Ref<ui::Window> window_;
    core::Ref<ui::NavigationController> navigation_;
};

}  // namespace testsupport
