// The radio's base screen: the back item only below a stack's root, the
// activity of each appearance, the bar-item backup, the search bar's look
// and the image bar buttons (a missing image still sends its action).
#include <gtest/gtest.h>

#include "libs/engagement/EngagementAgent.h"
#include "news/screens/base/BCBarButtonItems.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/text/SearchBar.h"
#include "platform/ui/text/TextField.h"
#include "radio/screens/base/KRBarButtonItem.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRLook.h"
#include "tests/support/screens/ScreenFixture.h"

// The screen under test: it asks for the back item once loaded and counts every "tapped:" action
// that reaches it.
class KRSampleViewController : public KRBaseViewController {
    CORE_OBJECT(KRSampleViewController)
public:
    void viewDidLoad() override {
        KRBaseViewController::viewDidLoad();
        // The item is requested after the base has loaded; the first test shows it only appears
        // when the screen sits below a stack's root.
        setupBackBarButtonItem();
    }
    void tapped(core::Object*) { ++taps; }
    int taps = 0;
};

// Registers "tapped:" by name, so bar items built from a selector string can reach the method.
CORE_DEFINE_CLASS(KRSampleViewController, KRBaseViewController, [](core::ClassBuilder<KRSampleViewController>& c) {
    ui::registerAction(c, "tapped:", &KRSampleViewController::tapped);
})

namespace {

class KRBaseViewControllerTest : public testsupport::ScreenFixture {};

// Unwraps a bar item into the button it carries as its custom view; a failed cast only records a
// failure, so the dereference that follows relies on both casts having succeeded.
ui::Button& customButton(const core::Ref<core::Object>& item) {
    auto barItem = std::dynamic_pointer_cast<ui::BarButtonItem>(item);
    EXPECT_TRUE(barItem);
    auto button = std::dynamic_pointer_cast<ui::Button>(barItem->customView());
    EXPECT_TRUE(button);
    return *button;
}

TEST_F(KRBaseViewControllerTest, BackItemOnlyBelowTheRootAndItPops) {
    auto root = std::make_shared<KRSampleViewController>();
    open(root, {.navigation = true});
    EXPECT_TRUE(root->navigationItem()->leftBarButtonItems().empty());
    EXPECT_FALSE(root->navigationItem()->hidesBackButton());
    // The root is laid out without extending under the bars.
    EXPECT_EQ(root->edgesForExtendedLayout(), ui::RectEdgeNone);

    auto deeper = std::make_shared<KRSampleViewController>();
    navigationController()->pushViewController(deeper, false);
    // The push is not animated, but appearance still arrives later, so the bar is read only once
    // the view is visible.
    ASSERT_TRUE(runUntil([&] { return deeper->isViewVisible(); }));
    ASSERT_EQ(deeper->navigationItem()->leftBarButtonItems().size(), 1u);
    // The stock back button is hidden, so the custom item is the only back control shown.
    EXPECT_TRUE(deeper->navigationItem()->hidesBackButton());
    ui::Button& back = customButton(deeper->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(ui::nameOfImage(back.image()), "btn_back");
    EXPECT_EQ(back.bounds().size, (gfx::Size{22, 22}));

    ASSERT_TRUE(host().tap(back));
    host().finishAnimations();
    // The pop finishes asynchronously; the stack going back to one controller proves the custom
    // item pops.
    EXPECT_TRUE(runUntil([&] { return navigationController()->viewControllers().size() == 1; }));
}

TEST_F(KRBaseViewControllerTest, EachAppearanceReportsTheScreensActivity) {
    // The agent is shared between tests, so it is reset before this screen reports its appearance.
    engagement::Agent::sharedAgent()->resetForTesting();
    auto screen = std::make_shared<KRSampleViewController>();
    open(screen);
    ASSERT_TRUE(runUntil([&] { return screen->isViewVisible(); }));
    // The activity reported is the class name without its ViewController ending:
    // KRSampleViewController gives "KRSample".
    EXPECT_EQ(engagement::Agent::sharedAgent()->currentActivity(), "KRSample");
}

TEST_F(KRBaseViewControllerTest, BackupAndRestoreOfTheBarItems) {
    auto screen = std::make_shared<KRSampleViewController>();
    auto left = KRBarButtonItem::backBarButtonItemWithTarget(screen, "tapped:");
    auto right = KRBarButtonItem::shareBarButtonItemWithTarget(screen, "tapped:");
    screen->navigationItem()->setLeftBarButtonItems({left});
    screen->navigationItem()->setRightBarButtonItems({right});
    // Both sides are saved; clearing them and then restoring must give back the very items set
    // earlier, compared as references.
    screen->backupBarButtonItem();
    screen->navigationItem()->setLeftBarButtonItems({});
    screen->navigationItem()->setRightBarButtonItems({});
    screen->restoreBarButtonItem();
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), left);
    ASSERT_EQ(screen->navigationItem()->rightBarButtonItems().size(), 1u);
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItems().front(), right);
}

TEST_F(KRBaseViewControllerTest, MissingImageGivesAZeroSizedButtonThatStillSends) {
    auto screen = std::make_shared<KRSampleViewController>();
    open(screen);
    // A name that resolves to no image still yields an item: its button takes the size of the
    // absent image, 0 by 0, yet keeps its target and action.
    auto item = KRBarButtonItem::barButtonItemWithImageNamed("no_such_picture", screen, "tapped:");
    ui::Button& button = customButton(item);
    EXPECT_EQ(button.bounds().size, (gfx::Size{0, 0}));
    // The event is sent directly, since a zero-sized button could never be hit by a tap.
    button.sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(screen->taps, 1);

    auto shareItem = KRBarButtonItem::shareBarButtonItemWithTarget(screen, "tapped:");
    ui::Button& share = customButton(shareItem);
    EXPECT_EQ(ui::nameOfImage(share.image()), "btn_share");
}

TEST_F(KRBaseViewControllerTest, TheNewsKitsScreensTakeTheRadiosBarButtons) {
    auto screen = std::make_shared<KRSampleViewController>();
    open(screen);
    // Once installed, the news kit's free functions build their items through the radio's factory,
    // so the kit's back item carries the radio's image and action.
    KRBarButtonItem::installForNewsKit();
    auto backItem = backBarButtonItemWithTarget(screen, "tapped:");
    ui::Button& back = customButton(backItem);
    EXPECT_EQ(ui::nameOfImage(back.image()), "btn_back");
    back.sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(screen->taps, 1);
    auto missingItem = barButtonItemWithImageNamed("no_such_picture", screen, "tapped:");
    ui::Button& missing = customButton(missingItem);
    EXPECT_EQ(missing.bounds().size, (gfx::Size{0, 0}));
    // An empty factory undoes the installation, so later tests get the kit's own items.
    BCSetBarButtonItemFactory({});
}

TEST_F(KRBaseViewControllerTest, SearchBarLook) {
    auto screen = std::make_shared<KRSampleViewController>();
    ui::SearchBar bar(gfx::Rect{0, 0, 320, 44});
    screen->configureSearchBar(bar);
    EXPECT_EQ(bar.placeholder(), "Rechercher");
    EXPECT_TRUE(bar.isTranslucent());
    ASSERT_TRUE(bar.backgroundImage());
    ASSERT_TRUE(bar.scopeBarBackgroundImage());
    const auto& field = bar.searchField();
    EXPECT_EQ(field->textColor(), kr_menuItemTextColor());
    EXPECT_EQ(field->backgroundColor(), kr_menuSectionBackgroundColor());
    EXPECT_EQ(field->textAlignment(), gfx::TextAlignment::Left);
    EXPECT_EQ(field->font()->fontName(), "Gotham-Book");
    EXPECT_EQ(field->font()->pointSize(), 13.0);
    // The field is drawn in that colour (the dark menu's), not white.
    auto drawn = std::make_shared<ui::SearchBar>(gfx::Rect{0, 0, 320, 44});
    screen->configureSearchBar(*drawn);
    drawn->layoutIfNeeded();
    // The snapshot is at scale 2, so each point coordinate is doubled to find its pixel.
    auto picture = drawn->snapshot(2);
    ASSERT_TRUE(picture);
    gfx::Rect frame = drawn->searchField()->frame();
    // Sampled 12 points in from the field's right edge at its vertical middle; a field ending at x
    // 310 and centred at y 22 gives pixel (596, 44).
    gfx::Color inside =
        picture->pixelColor(static_cast<int>((frame.maxX() - 12) * 2), static_cast<int>(frame.midY() * 2));
    // Each channel must lie within 0.02 of 40/255, a margin for antialiasing and rounding.
    EXPECT_NEAR(inside.red, 40 / 255.0, 0.02);
    EXPECT_NEAR(inside.green, 40 / 255.0, 0.02);
    EXPECT_NEAR(inside.blue, 40 / 255.0, 0.02);
}

TEST(KRLook, GothamFacesResolveToAnInstalledFace) {
    // Each helper must give an installed face rather than a fallback; the font name is streamed so
    // a failure shows which request fell back.
    for (const auto& font : {kr_playerFontWith(17), kr_bookFontWith(12), kr_boldFontWith(12)}) {
        EXPECT_FALSE(font->isFallback()) << font->fontName();
        EXPECT_EQ(font->familyName(), "League Spartan") << font->fontName();
    }
    // The footer helper keeps the requested face's own name.
    EXPECT_EQ(kr_homeFooterFontWith(11)->fontName(), "Gotham-Book");
}

}  // namespace
