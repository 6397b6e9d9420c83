// The screens' fixture (tests/support/screens): a screen opened in the
// headless host on a phone or a tablet, with or without a navigation
// controller, waited on through the run loop, and its tree held against a
// golden: an unchanged screen passes, a changed label fails with a diff that
// names the label and both texts, and KESTREL_UPDATE_GOLDENS=1 rewrites.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/files/Paths.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/Label.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/screens/ScreenFixture.h"

namespace {

// A screen of a label, a disabled button and a hidden view.
core::Ref<ui::ViewController> greetingScreen(core::Ref<ui::Label>* labelOut = nullptr) {
    auto controller = std::make_shared<ui::ViewController>();
    auto& view = controller->view();
    auto label = std::make_shared<ui::Label>(gfx::Rect{20, 40, 200, 30});
    label->setText("Bonjour");
    view->addSubview(label);
    auto button = std::make_shared<ui::Button>(gfx::Rect{20, 100, 120, 44});
    button->setTitle("Écouter", ui::ControlStateNormal);
    button->setEnabled(false);
    view->addSubview(button);
    auto hidden = std::make_shared<ui::View>(gfx::Rect{0, 600, 375, 67});
    hidden->setHidden(true);
    view->addSubview(hidden);
    if (labelOut) *labelOut = label;
    return controller;
}

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        if (previous_)
            setenv(name_, previous_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

class ScreenFixtureTest : public testsupport::ScreenFixture {};

TEST_F(ScreenFixtureTest, AnUnchangedScreenMatchesItsGolden) {
    open(greetingScreen());
    EXPECT_TRUE(matchesGolden("fixture", "GreetingScreen", "shown"));
    keepSnapshot("GreetingScreen", "shown");
}

TEST_F(ScreenFixtureTest, AChangedLabelFailsWithTheLabelsPlaceAndBothTexts) {
    core::Ref<ui::Label> label;
    open(greetingScreen(&label));
    label->setText("Bonsoir");
    ::testing::AssertionResult result = matchesGolden("fixture", "GreetingScreen", "shown");
    ASSERT_FALSE(result);
    std::string message = result.message();
    EXPECT_NE(message.find("~ ui::Window > 0 ui::View > 0 ui::Label: text: golden \"Bonjour\", now \"Bonsoir\""),
              std::string::npos)
        << message;
    // Only what differs: one line of difference, not the two trees.
    EXPECT_EQ(message.find("frame"), std::string::npos) << message;
    EXPECT_EQ(message.find("Écouter"), std::string::npos) << message;
}

TEST_F(ScreenFixtureTest, TheDumpHoldsClassesFramesTextsHiddenAndEnabled) {
    open(greetingScreen());
    core::Value tree = host().treeOf(nullptr);
    const core::Value& view = tree["subviews"][0];
    EXPECT_EQ(view["subviews"][0]["class"], core::Value("ui::Label"));
    EXPECT_EQ(view["subviews"][0]["text"], core::Value("Bonjour"));
    EXPECT_EQ(view["subviews"][0]["frame"], core::Value(core::Array{20.0, 40.0, 200.0, 30.0}));
    EXPECT_EQ(view["subviews"][1]["enabled"], core::Value(false));
    EXPECT_EQ(view["subviews"][2]["hidden"], core::Value(true));
}

TEST_F(ScreenFixtureTest, MissingGoldenFailsAndUpdatingWritesOneThatThenPasses) {
    open(greetingScreen());
    std::string path = testsupport::TemporaryHome::path() + "/goldens/Greeting.shown.json";
    ::testing::AssertionResult missing = testsupport::treeMatchesGolden(host().treeOf(nullptr), path);
    ASSERT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("KESTREL_UPDATE_GOLDENS=1"), std::string::npos);
    {
        ScopedEnvironment update("KESTREL_UPDATE_GOLDENS", "1");
        EXPECT_TRUE(testsupport::treeMatchesGolden(host().treeOf(nullptr), path));
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    // One member a line, so that a change reviews as a small diff.
    std::string text = core::Paths::readFile(path).value_or("");
    EXPECT_NE(text.find("\n          \"text\": \"Bonjour\"\n"), std::string::npos) << text;
    EXPECT_TRUE(testsupport::treeMatchesGolden(host().treeOf(nullptr), path));
}

TEST_F(ScreenFixtureTest, RemovedAndAddedViewsAreNamed) {
    core::Value golden = core::Value(core::Dictionary{
        {"class", "ui::Window"}, {"subviews", core::Array{core::Dictionary{{"class", "ui::Label"}, {"text", "A"}}}}});
    core::Value now = core::Value(core::Dictionary{
        {"class", "ui::Window"}, {"subviews", core::Array{core::Dictionary{{"class", "ui::Button"}, {"title", "B"}}}}});
    std::string diff = testsupport::treeDifferences(golden, now);
    EXPECT_NE(diff.find("- ui::Window > 0 ui::Label: text = \"A\"  (only in the golden)"), std::string::npos) << diff;
    EXPECT_NE(diff.find("+ ui::Window > 0 ui::Button: title = \"B\"  (not in the golden)"), std::string::npos) << diff;
    EXPECT_EQ(testsupport::treeDifferences(golden, golden), "");
}

TEST_F(ScreenFixtureTest, OpensInANavigationControllerOnATabletAndWaitsOnTheRunLoop) {
    core::Ref<ui::Label> label;
    auto screen = greetingScreen(&label);
    open(screen, {.navigation = true, .device = Device::Tablet});
    ASSERT_NE(navigationController(), nullptr);
    EXPECT_EQ(navigationController()->topViewController(), screen.get());
    EXPECT_EQ(window()->frame().size, (gfx::Size{768, 1024}));
    EXPECT_EQ(window()->rootViewController(), core::Ref<ui::ViewController>(navigationController()));
    core::RunLoop::main().postAfter(0.05, [label] { label->setText("Plus tard"); });
    EXPECT_TRUE(runUntil([&] { return label->text() == "Plus tard"; }));
    // A later phone screen gets a phone host.
    open(greetingScreen());
    EXPECT_EQ(window()->frame().size, (gfx::Size{375, 667}));
    EXPECT_EQ(navigationController(), nullptr);
}

}  // namespace
