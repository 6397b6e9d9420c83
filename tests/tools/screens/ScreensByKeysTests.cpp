// Every screen of both applications, in each of its named states, by the
// keyboard alone: each registered scenario opened as kestrel-screens opens
// it (the development server's routes in this process), Tab goes round the
// screen and reaches every control a tap reaches (a control inside a list
// counts once its list is reached: the arrows go through the rows), and a
// screen pushed on a stack is left by Escape as its back button leaves it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "libs/scenarios/ScreenScenario.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "news/services/service/BCClient.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"
#include "radio/screens/videos/KRVideoPlayerView.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

struct KeyedScreenState {
    std::string name;
    std::string state;
};

std::vector<KeyedScreenState> keyedScreenStates() {
    std::vector<KeyedScreenState> all;
    for (const scenarios::ScreenScenario& scenario : scenarios::all())
        if (scenario.drawsHeadless)
            for (const std::string& state : scenario.states)
                if (std::find(scenario.pageStates.begin(), scenario.pageStates.end(), state) ==
                    scenario.pageStates.end())
                    all.push_back({scenario.name, state});
    return all;
}

// The list a view sits in, or null.
ui::ScrollView* keyedEnclosingList(ui::View* view) {
    for (ui::View* v = view->superview(); v != nullptr; v = v->superview())
        if (dynamic_cast<ui::TableView*>(v) || dynamic_cast<ui::CollectionView*>(v))
            return static_cast<ui::ScrollView*>(v);
    return nullptr;
}

// What a tap reaches now: enabled controls and list rows that show, at the
// centre of their visible part.
void collectTappableByKeys(ui::Window& window, ui::View& view, std::vector<ui::View*>& out) {
    if (view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled()) return;
    auto* control = dynamic_cast<ui::Control*>(&view);
    bool tappable = (control != nullptr && control->isEnabled()) || dynamic_cast<ui::TableViewCell*>(&view) ||
                    dynamic_cast<ui::CollectionViewCell*>(&view);
    if (tappable) {
        gfx::Rect visible = view.visibleRectInWindow();
        ui::View* hit = visible.isEmpty() ? nullptr : window.hitTest(visible.center(), nullptr);
        if (hit != nullptr && hit->isDescendantOfView(&view)) out.push_back(&view);
    }
    for (const auto& subview : view.subviews()) collectTappableByKeys(window, *subview, out);
}

std::string describeKeyed(ui::View& view) {
    return view.description() + " at " + view.convertRectToView(view.bounds(), nullptr).description();
}

class ScreensByKeys : public testsupport::ScenarioFixture, public testing::WithParamInterface<KeyedScreenState> {
protected:
    void SetUp() override {
        setenv("GST_REGISTRY", KESTREL_GST_REGISTRY, 0);
        BCClient::resetSharedClient();  // no session of an earlier screen
    }
    void TearDown() override {
        const auto& player = KRRadioPlayerController::sharedInstance();
        player->setRadio(nullptr);
        runUntil([&] { return player->trackRemoteObjectController()->readsInFlight() == 0; });
        KRVideoPlayerView::setMediaHostURL(std::nullopt);
        testsupport::ScenarioFixture::TearDown();
    }
};

TEST_P(ScreensByKeys, TabReachesEveryControlAndEscapeLeavesAPushedScreen) {
    const KeyedScreenState& shown = GetParam();
    ASSERT_NE(openScenarioAsTheProgramDoes(shown.name, shown.state), nullptr);
    // A video plays through the media framework, which reaches the host it
    // is given itself (the build's address is this process's HTTP alone):
    // it is given the development server, as the program gives its own.
    KRVideoPlayerView::setMediaHostURL(core::URL::parse(developmentServer().baseURL()));
    // A scene that never becomes ready (its pictures, its session, its
    // player) leaves nothing to judge: a fault, named.
    ASSERT_TRUE(runUntilScenarioReady()) << shown.name << " " << shown.state << " was not ready";
    host().finishAnimations();
    host().layout();
    ui::Window& keyWindow = *window();
    // The screen at rest: nothing editing (a search bar's cancel button,
    // shown while its field edits, goes with the editing).
    keyWindow.endEditing(true);
    host().layout();

    std::vector<ui::View*> tappable;
    if (ui::View* front = keyWindow.viewTakingKeys())
        collectTappableByKeys(keyWindow, *front, tappable);
    else
        collectTappableByKeys(keyWindow, keyWindow, tappable);

    // Round the screen: until the focus comes back where it began.
    std::set<ui::View*> reached;
    ui::View* first = nullptr;
    for (int step = 0; step < 400; ++step) {
        keyWindow.sendKey({ui::Key::Tab});
        ui::View* focused = keyWindow.focusedView();
        if (focused == nullptr) break;
        if (focused == first) break;
        if (first == nullptr) first = focused;
        reached.insert(focused);
    }
    auto listReached = [&](ui::ScrollView* list) {
        for (ui::View* view : reached)
            if (view->isDescendantOfView(list)) return true;
        return false;
    };
    std::vector<ui::View*> unreached;
    for (ui::View* view : tappable) {
        if (reached.count(view)) continue;
        if (ui::ScrollView* list = keyedEnclosingList(view); list && listReached(list)) continue;
        unreached.push_back(view);
    }
    for (ui::View* view : unreached) {
        std::string stops;
        for (ui::View* stop : keyWindow.focusStopsInReadingOrder()) stops += "\n  " + describeKeyed(*stop);
        ADD_FAILURE() << shown.name << " " << shown.state << ": Tab never reaches " << describeKeyed(*view)
                      << "; the stops:" << stops;
    }

    // A pushed screen is left by Escape, as its back button leaves it.
    const core::Ref<ui::NavigationController>& navigation = navigationController();
    if (navigation && navigation->viewControllers().size() > 1 && keyWindow.viewTakingKeys() == nullptr) {
        std::size_t before = navigation->viewControllers().size();
        keyWindow.setFocusedView(nullptr);
        keyWindow.endEditing(true);
        EXPECT_TRUE(keyWindow.sendKey({ui::Key::Escape}));
        host().finishAnimations();
        EXPECT_TRUE(runUntil([&] { return navigation->viewControllers().size() < before; }, 30))
            << shown.name << " was not left";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensByKeys, testing::ValuesIn(keyedScreenStates()),
                         [](const testing::TestParamInfo<KeyedScreenState>& shown) {
                             std::string test = shown.param.name + (shown.param.state.empty() ? "" : "_");
                             for (char c : shown.param.state)
                                 test += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return test;
                         });

}  // namespace
