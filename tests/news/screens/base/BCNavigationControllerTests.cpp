// The kit's navigation controller answers the orientation questions with
// the screen on top of its stack, and the navigation bar's hairline switch
// finds the bar's hairline (a table of view trees for the lookup).
#include <gtest/gtest.h>

#include <functional>

#include "news/screens/base/BCNavigationBarHairline.h"
#include "news/screens/base/BCNavigationController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationItem.h"

namespace {

// A screen with chosen orientation answers.
class Turning : public ui::ViewController {
public:
    // Each answer is fixed at construction, so every test knows exactly what the top screen
    // reports.
    Turning(bool turns, unsigned orientations, ui::InterfaceOrientation preferred)
        : turns_(turns), orientations_(orientations), preferred_(preferred) {}
    bool shouldAutorotate() const override { return turns_; }
    unsigned supportedInterfaceOrientations() const override { return orientations_; }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override { return preferred_; }

private:
    bool turns_;
    unsigned orientations_;
    ui::InterfaceOrientation preferred_;
};

core::Ref<Turning> portraitOnly() {
    // Refuses to turn, allows portrait only, and prefers portrait.
    return std::make_shared<Turning>(false, ui::InterfaceOrientationMaskPortrait, ui::InterfaceOrientation::Portrait);
}
core::Ref<Turning> landscape() {
    // Turns, allows landscape only, and prefers landscape left, so every answer differs from
    // portraitOnly's.
    return std::make_shared<Turning>(true, ui::InterfaceOrientationMaskLandscape,
                                     ui::InterfaceOrientation::LandscapeLeft);
}

// All three orientation answers are checked together, so a single forwarded answer out of line
// fails the case.
void expectAnswers(const BCNavigationController& navigation, bool turns, unsigned orientations,
                   ui::InterfaceOrientation preferred) {
    EXPECT_EQ(navigation.shouldAutorotate(), turns);
    EXPECT_EQ(navigation.supportedInterfaceOrientations(), orientations);
    EXPECT_EQ(navigation.preferredInterfaceOrientationForPresentation(), preferred);
}

TEST(BCNavigationController, TopScreenThatAllowsOnlyPortraitMakesItReportOnlyPortrait) {
    // Made with a root screen, the root is the top of the stack and gives the answers.
    auto navigation = std::make_shared<BCNavigationController>(portraitOnly());
    expectAnswers(*navigation, false, ui::InterfaceOrientationMaskPortrait, ui::InterfaceOrientation::Portrait);
}

TEST(BCNavigationController, AnswersFollowTheTopOfTheStackThroughPushAndPop) {
    auto navigation = std::make_shared<BCNavigationController>(portraitOnly());
    navigation->pushViewController(landscape(), false);
    expectAnswers(*navigation, true, ui::InterfaceOrientationMaskLandscape, ui::InterfaceOrientation::LandscapeLeft);
    // After the pop the root answers again: the answers are read from whatever is on top at the
    // time of asking.
    navigation->popViewController(false);
    expectAnswers(*navigation, false, ui::InterfaceOrientationMaskPortrait, ui::InterfaceOrientation::Portrait);
}

TEST(BCNavigationController, EmptyStackGivesTheNavigationControllersOwnAnswers) {
    auto navigation = std::make_shared<BCNavigationController>();
    ui::NavigationController plain;
    ASSERT_EQ(navigation->topViewController(), nullptr);
    // With an empty stack the answers equal a plain NavigationController's; the next check pins
    // those to turning, all but upside down, and portrait.
    expectAnswers(*navigation, plain.shouldAutorotate(), plain.supportedInterfaceOrientations(),
                  plain.preferredInterfaceOrientationForPresentation());
    // A phone's screen: turns to any side but upside down, shown upright first.
    expectAnswers(*navigation, true, ui::InterfaceOrientationMaskAllButUpsideDown, ui::InterfaceOrientation::Portrait);
}

// ---- the hairline lookup -----------------------------------------------------------------

core::Ref<ui::ImageView> image(double height) { return std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 100, height}); }
// A 100 by 44 plain view holding the given subviews in order, so each case builds its tree in one
// expression.
core::Ref<ui::View> plain(std::vector<core::Ref<ui::View>> subviews) {
    auto view = std::make_shared<ui::View>(gfx::Rect{0, 0, 100, 44});
    for (auto& subview : subviews) view->addSubview(subview);
    return view;
}

struct LookupCase {
    const char* name;
    // Builds the tree and tells which view the lookup must give (null: none).
    std::function<std::pair<core::Ref<ui::View>, ui::View*>()> build;
};

class HairlineLookup : public testing::TestWithParam<LookupCase> {};

// The rule across the cases: the first ImageView at most one point high, searched depth first in
// subview order, the root itself included.
TEST_P(HairlineLookup, FindsTheFirstThinImageViewDepthFirst) {
    auto [root, expected] = GetParam().build();
    EXPECT_EQ(findHairlineImageViewUnder(root.get()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, HairlineLookup,
    testing::Values(
        LookupCase{"ThinImageViewIsItself",
                   [] {
                       auto line = image(0.5);
                       return std::pair<core::Ref<ui::View>, ui::View*>{line, line.get()};
                   }},
        LookupCase{"OnePointHighCounts",
                   [] {
                       auto line = image(1.0);
                       return std::pair<core::Ref<ui::View>, ui::View*>{plain({line}), line.get()};
                   }},
        LookupCase{
            "TallerImageViewsAndPlainThinViewsDoNot",
            [] {
                // A plain View only 0.5 high is not an ImageView, so it never matches; 1.5 and 22
                // are too tall.
                auto thinPlain = std::make_shared<ui::View>(gfx::Rect{0, 0, 100, 0.5});
                return std::pair<core::Ref<ui::View>, ui::View*>{plain({image(1.5), thinPlain, image(22)}), nullptr};
            }},
        LookupCase{
            "DepthFirstBeforeLaterSiblings",
            [] {
                auto deep = image(0.5);
                auto later = image(0.5);
                // deep is three levels down in the first subtree, yet it wins over later, a direct
                // child, because each subtree is searched fully before the next sibling.
                return std::pair<core::Ref<ui::View>, ui::View*>{plain({plain({plain({deep})}), later}), deep.get()};
            }},
        LookupCase{"FirstInSubviewOrder",
                   [] {
                       auto first = image(1.0);
                       auto second = image(0.5);
                       // image(30) comes first but is too tall; first wins over second even though
                       // both are thin.
                       return std::pair<core::Ref<ui::View>, ui::View*>{plain({image(30), first, second}), first.get()};
                   }},
        LookupCase{"NoViewGivesNone",
                   [] {
                       // A null root gives null rather than failing.
                       return std::pair<core::Ref<ui::View>, ui::View*>{nullptr, nullptr};
                   }}),
    [](const testing::TestParamInfo<LookupCase>& tree) { return std::string(tree.param.name); });

TEST(NavigationBarHairline, HideAndShowSwitchTheBarsOwnHairline) {
    auto bar = std::make_shared<ui::NavigationBar>(gfx::Rect{0, 20, 375, 44});
    // A bar button with a picture sits in the bar too; it is not the hairline.
    auto item = std::make_shared<ui::NavigationItem>();
    item->setTitle("Brivo");
    auto button = std::make_shared<ui::BarButtonItem>();
    button->setCustomView(image(22));
    item->setRightBarButtonItems({button});
    bar->setItems({item});
    // Laying the bar out creates and places its hairline; the lookup must skip the button's 22
    // point picture.
    bar->layoutSubviews();

    auto* hairline = bar->hairlineView();
    ASSERT_NE(hairline, nullptr);
    // The hairline is 0.5 high at the bar's bottom edge: 44 - 0.5 = 43.5 in the bar's own
    // coordinates.
    EXPECT_EQ(hairline->frame(), (gfx::Rect{0, 43.5, 375, 0.5}));
    EXPECT_EQ(findHairlineImageViewUnder(bar.get()), hairline);
    EXPECT_FALSE(hairline->isHidden());
    hideBottomHairline(*bar);
    EXPECT_TRUE(hairline->isHidden());
    // Hiding it a second time leaves it hidden, and a single show undoes both.
    hideBottomHairline(*bar);
    EXPECT_TRUE(hairline->isHidden());
    showBottomHairline(*bar);
    EXPECT_FALSE(hairline->isHidden());
    // It follows the bar's width.
    bar->setFrame({0, 20, 320, 44});
    // Changing only the frame resizes the hairline, with no explicit layoutSubviews call here.
    EXPECT_EQ(hairline->frame(), (gfx::Rect{0, 43.5, 320, 0.5}));
}

TEST(NavigationBarHairline, AShadowImageTakesTheHairlinesPlace) {
    ui::NavigationBar bar(gfx::Rect{0, 20, 375, 44});
    // A shadow image hides the hairline, and clearing it with null shows the hairline again.
    bar.setShadowImage(gfx::Image::blank(1, 1));
    EXPECT_TRUE(bar.hairlineView()->isHidden());
    bar.setShadowImage(nullptr);
    EXPECT_FALSE(bar.hairlineView()->isHidden());
}

}  // namespace
