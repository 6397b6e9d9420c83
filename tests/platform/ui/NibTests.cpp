// Interface files: a screen's file with outlets, an outlet collection,
// actions, a gesture recogniser, an embedded object and a constraint whose
// constant code changes; and the faults of a file, each named by file and line.
#include <gtest/gtest.h>

#include "platform/core/files/Bundle.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"

namespace uitest {

// A non-view object a screen embeds in its file (as screens embed their
// remote image controllers).
class CoverLoader : public core::Object {
    CORE_OBJECT(CoverLoader)
public:
    // The file connects this through the "imageView" property registered below, and the test
    // expects the very ImageView the screen's coverView outlet holds.
    core::Ref<ui::ImageView> imageView() const { return imageView_; }
    void setImageView(core::Ref<ui::ImageView> v) { imageView_ = std::move(v); }
    std::string url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }

private:
    core::Ref<ui::ImageView> imageView_;
    std::string url_;
};

// Serves as file owner in every test here; the (name, bundle) constructor comes from
// ViewController, and the default one is used where a file is instantiated by hand.
class NibScreen : public ui::ViewController {
    UI_OBJECT(NibScreen)
public:
    using ui::ViewController::ViewController;
    // Three outlets here are required and only footerHeightLayoutConstraint may stay unconnected;
    // viewDidLoad reads them through the titleLabel_ and imageController_ fields.
    UI_OUTLET(ui::Label, titleLabel)
    UI_OUTLET(ui::ImageView, coverView)
    UI_OUTLET(CoverLoader, imageController)
    // A layout may leave it out.
    UI_OPTIONAL_OUTLET(ui::LayoutConstraint, footerHeightLayoutConstraint)
    std::vector<core::Ref<ui::Button>> buttons() const { return buttons_; }
    void setButtons(std::vector<core::Ref<ui::Button>> v) { buttons_ = std::move(v); }

    // Stores the sender pointer without owning it; the test compares it with buttons()[0].get() to
    // show the tapped button itself is passed.
    void play(core::Object* sender) { played.push_back(sender); }
    // Registered as "tapped:" though it takes no sender, which registerAction accepts.
    void tapped() { ++taps; }
    // Records whether two required outlets are already set when the view finishes loading, which
    // shows the loader connects outlets before this callback.
    void viewDidLoad() override { outletsAtLoad = titleLabel_ != nullptr && imageController_ != nullptr; }

    std::vector<core::Object*> played;
    int taps = 0;
    bool outletsAtLoad = false;

private:
    std::vector<core::Ref<ui::Button>> buttons_;
};

}  // namespace uitest

// Registers the two properties under the names a file's attributes use, so an <object> element
// sets them through these accessors.
CORE_DEFINE_CLASS(uitest::CoverLoader, core::Object, [](core::ClassBuilder<uitest::CoverLoader>& c) {
    c.property("imageView", &uitest::CoverLoader::imageView, &uitest::CoverLoader::setImageView);
    c.property("url", &uitest::CoverLoader::url, &uitest::CoverLoader::setUrl);
})
CORE_DEFINE_CLASS(uitest::NibScreen, ui::ViewController, [](core::ClassBuilder<uitest::NibScreen>& c) {
    using uitest::NibScreen;
    c.property("buttons", &NibScreen::buttons, &NibScreen::setButtons);
    // Action names keep the trailing colon of the file's action attribute; a misspelt name such as
    // "paly:" fails instantiation.
    ui::registerAction(c, "play:", &NibScreen::play);
    ui::registerAction(c, "tapped:", &NibScreen::tapped);
})

namespace {

using uitest::NibScreen;

// Opens the directory of interface fixtures, given at build time by UI_FIXTURES_DIR, as the bundle
// files are looked up in.
std::shared_ptr<core::Bundle> fixtures() { return core::Bundle::bundleWithPath(UI_FIXTURES_DIR); }

// Base fixture; its HeadlessHost lives for each test and also serves the parameterised suites
// derived from it.
class NibTest : public testing::Test {
protected:
    ui::HeadlessHost host;
};

TEST_F(NibTest, ScreenLoadsItsFileWithOutletsActionsObjectsAndConstraints) {
    // No name given: the file named after the class is found in the bundle.
    auto screen = std::make_shared<NibScreen>("", fixtures());
    // Putting the screen in a host window loads its view, and with it the file, before the checks
    // that follow.
    auto window = host.makeWindow(screen);
    EXPECT_TRUE(screen->outletsAtLoad);  // outlets are set before viewDidLoad

    ASSERT_TRUE(screen->titleLabel());
    EXPECT_EQ(screen->titleLabel()->text(), "En direct");
    EXPECT_EQ(screen->titleLabel()->font()->fontName(), "PTSans-Bold");
    EXPECT_EQ(screen->titleLabel()->textAlignment(), gfx::TextAlignment::Center);
    // The label sits directly in the screen's root view, not inside another view.
    EXPECT_EQ(screen->titleLabel()->superview(), screen->view().get());
    ASSERT_TRUE(screen->coverView());
    EXPECT_EQ(screen->coverView()->layer()->cornerRadius(), 8);
    EXPECT_EQ(screen->coverView()->contentMode(), ui::ContentMode::ScaleAspectFill);
    ASSERT_TRUE(screen->coverView()->image());
    EXPECT_EQ(screen->view()->autoresizingMask(), ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);

    // The collection keeps the file's order.
    ASSERT_EQ(screen->buttons().size(), 2u);
    EXPECT_EQ(screen->buttons()[0]->title(), "Play");
    EXPECT_EQ(screen->buttons()[1]->title(), "Stop");

    // The embedded object is made and connected to a view of the file.
    ASSERT_TRUE(screen->imageController());
    // The same object, not a copy: the file's reference resolves to the ImageView already bound to
    // the coverView outlet.
    EXPECT_EQ(screen->imageController()->imageView(), screen->coverView());
    EXPECT_EQ(screen->imageController()->url(), "http://example.com/cover.jpg");

    // Actions reach the owner with the sender.
    EXPECT_TRUE(host.tap(*screen->buttons()[0]));
    EXPECT_TRUE(host.tap(*screen->buttons()[1]));  // connected on touch down
    ASSERT_EQ(screen->played.size(), 2u);
    // The sender passed is the button itself.
    EXPECT_EQ(screen->played[0], screen->buttons()[0].get());
    // The footer is taken as the root view's last subview, so the fixture must list it last; the
    // condition only rules out a null imageController, which the assertion above already did.
    ui::View* footer = screen->imageController() ? screen->view()->subviews().back().get() : nullptr;
    ASSERT_NE(footer, nullptr);
    host.tap(*footer);
    EXPECT_EQ(screen->taps, 1);

    // The constraints pin the footer to the bottom; code changes the height's constant.
    host.layout();
    // Worked numbers: top 617 plus height 50 puts the bottom at 667; with the constant at 0 the
    // top is 667 and the height 0, so the bottom stays at 667 and only the height follows the
    // constant.
    EXPECT_EQ(footer->frame(), (gfx::Rect{0, 617, 375, 50}));
    auto height = screen->footerHeightLayoutConstraint();
    ASSERT_TRUE(height);
    // The identifier set in the file tells this constraint apart from the others.
    EXPECT_EQ(height->identifier(), "footerHeight");
    height->setConstant(0);
    // A layout pass follows so the new constant is applied before the frame is read.
    host.layout();
    EXPECT_EQ(footer->frame(), (gfx::Rect{0, 667, 375, 0}));

    // The tree dump shows the texts and the image's name.
    std::string dump = host.dumpTree();
    EXPECT_NE(dump.find("\"text\":\"En direct\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"image\":\"dot.png\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"title\":\"Stop\""), std::string::npos) << dump;
    // Classes appear by their registered name, namespace included.
    EXPECT_NE(dump.find("\"class\":\"ui::Label\""), std::string::npos) << dump;
}

TEST_F(NibTest, MissingFilesAnswerNull) {
    // nibWithNibName answers null rather than an error when no file matches.
    EXPECT_EQ(ui::Nib::nibWithNibName("NoSuchScreen", fixtures()), nullptr);
    // A name that climbs out of the bundle with .. also answers null, though a NibScreen file
    // exists in the fixtures.
    EXPECT_EQ(ui::Nib::nibWithNibName("../NibScreen", fixtures()), nullptr);
}

// One malformed body per case; name becomes the test's suffix and expected is looked for as a
// substring of the error text.
struct FaultCase {
    const char* name;
    const char* body;  // the lines after "<interface>"
    const char* expected;
};

class NibFaultTest : public NibTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(NibFaultTest, FaultNamesTheFileAndTheLine) {
    const FaultCase& c = GetParam();
    std::string text = std::string("<interface>\n") + c.body + "\n</interface>\n";
    // The second argument is only the name used in messages; the contents come from text.
    auto nib = ui::Nib::nibWithContents(text, "Broken.ui.xml", fixtures());
    // Default-constructed owner and no owner attribute in the text, so declared outlets go
    // unchecked and only the body's fault is reported.
    auto owner = std::make_shared<NibScreen>();
    core::ErrorPtr error;
    // On a fault instantiate returns no objects and fills error.
    auto objects = nib->instantiate(owner.get(), &error);
    EXPECT_TRUE(objects.empty());
    ASSERT_TRUE(error);
    EXPECT_NE(error->localizedDescription().find(c.expected), std::string::npos) << error->localizedDescription();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NibFaultTest,
    testing::Values(
        FaultCase{"NotWellFormed", "<view>\n<label text=\"a & b\"/>\n</view>", "Broken.ui.xml:3: not well-formed"},
        FaultCase{"UnknownClass", "<view class=\"NoSuchView\"/>", "Broken.ui.xml:2: unknown class \"NoSuchView\""},
        FaultCase{"ClassOfTheWrongKind", "<label class=\"ui::ImageView\"/>",
                  "Broken.ui.xml:2: class \"ui::ImageView\" is no ui::Label"},
        FaultCase{"UnknownElement", "<view>\n  <sliderr/>\n</view>", "Broken.ui.xml:3: unknown element <sliderr>"},
        FaultCase{"UnknownProperty", "<view frame=\"0 0 1 1\"\n colour=\"#FFFFFF\"/>",
                  "Broken.ui.xml:2: unknown property \"colour\""},
        FaultCase{"UnknownLayerProperty", "<view layer.cornerRadios=\"3\"/>",
                  "Broken.ui.xml:2: unknown property \"layer.cornerRadios\""},
        FaultCase{"UnreadableValue", "<view alpha=\"half\"/>",
                  "Broken.ui.xml:2: the value \"half\" of \"alpha\" does not read as double"},
        FaultCase{"UnreadableFrame", "<view frame=\"0 0 10\"/>", "does not read as CGRect"},
        FaultCase{"UnknownEnumName", "<view autoresizingMask=\"flexibleWidht\"/>",
                  "does not read as UIViewAutoresizing"},
        FaultCase{"MissingOutlet", "<view>\n<label outlet=\"titelLabel\"/>\n</view>",
                  "Broken.ui.xml:3: the owner uitest::NibScreen has no outlet \"titelLabel\""},
        FaultCase{"ActionTypo", "<button action=\"paly:\"/>",
                  "Broken.ui.xml:2: uitest::NibScreen does not answer the action \"paly:\""},
        FaultCase{"UnknownReference", "<object class=\"uitest::CoverLoader\" imageView=\"@nothing\"/>",
                  "Broken.ui.xml:2: no object with the id \"nothing\""},
        FaultCase{"ConstraintOnAnUnknownItem",
                  "<view>\n<constraint item=\"nothing\" attribute=\"width\" constant=\"3\"/>\n</view>",
                  "Broken.ui.xml:3: no object with the id \"nothing\""},
        FaultCase{"ConstraintAttributeTypo", "<view>\n<constraint attribute=\"widht\" constant=\"3\"/>\n</view>",
                  "Broken.ui.xml:3: unknown attribute \"widht\""}),
    [](const testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

// The screen's outlets are declared: a file must connect each one that is
// not optional, each with an object of its class.
struct OutletCase {
    const char* name;
    const char* body;      // the elements inside the root view
    const char* expected;  // the error, or "" when the file loads
};

class NibOutletTest : public NibTest, public testing::WithParamInterface<OutletCase> {};

TEST_P(NibOutletTest, DeclaredOutletsAreCheckedAtLoad) {
    const OutletCase& c = GetParam();
    std::string text = std::string("<interface owner=\"uitest::NibScreen\">\n<view outlet=\"view\">\n") + c.body +
                       "\n</view>\n<object class=\"uitest::CoverLoader\" outlet=\"imageController\"/>\n</interface>\n";
    auto nib = ui::Nib::nibWithContents(text, "Outlets.ui.xml", fixtures());
    auto owner = std::make_shared<NibScreen>();
    core::ErrorPtr error;
    auto objects = nib->instantiate(owner.get(), &error);
    // An empty expected marks a file that must load.
    if (std::string(c.expected).empty()) {
        EXPECT_FALSE(error) << error->localizedDescription();
        // Two objects: the top-level root view and the CoverLoader.
        EXPECT_EQ(objects.size(), 2u);
        // footerHeightLayoutConstraint stays unconnected and the file still loads, since that
        // outlet is optional.
        EXPECT_TRUE(owner->titleLabel() && owner->coverView() && owner->imageController());
        return;
    }
    EXPECT_TRUE(objects.empty());
    ASSERT_TRUE(error);
    // Exact match here, unlike the substring match of the fault suite.
    EXPECT_EQ(error->localizedDescription(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Outlets, NibOutletTest,
    testing::Values(OutletCase{"AllButTheOptionalOneLoads",
                               "<label outlet=\"titleLabel\"/>\n<imageView outlet=\"coverView\"/>", ""},
                    OutletCase{"ForgottenOutletIsNamed", "<label outlet=\"titleLabel\"/>\n<imageView/>",
                               "Outlets.ui.xml:1: the outlet \"coverView\" of uitest::NibScreen is not connected"},
                    OutletCase{"OutletOfAnotherClassIsRefused",
                               "<label outlet=\"titleLabel\"/>\n<label outlet=\"coverView\"/>",
                               "Outlets.ui.xml:4: the outlet \"coverView\" of uitest::NibScreen takes no ui::Label"}),
    [](const testing::TestParamInfo<OutletCase>& param) { return std::string(param.param.name); });

// Without an owner attribute the owner's required outlets are not checked, yet the action "play:"
// is still resolved against the owner; no bundle is passed here.
TEST_F(NibTest, FileWithoutAnOwnerClassIsNotHeldToTheOwnersOutlets) {
    // A row a screen loads with itself as owner, for the row's actions.
    auto nib = ui::Nib::nibWithContents("<interface>\n<button action=\"play:\"/>\n</interface>\n", "Row.ui.xml");
    auto owner = std::make_shared<NibScreen>();
    core::ErrorPtr error;
    // One object: the lone top-level button.
    EXPECT_EQ(nib->instantiate(owner.get(), &error).size(), 1u);
    EXPECT_FALSE(error) << error->localizedDescription();
}

// instantiateWithOwner takes no error out-parameter: a fault ends the process with the message,
// which EXPECT_DEATH matches as a regular expression against the process's error output.
TEST_F(NibTest, ScreenThatForgetsAnOutletStopsWithItsName) {
    EXPECT_DEATH(
        {
            auto nib = ui::Nib::nibWithContents(
                "<interface owner=\"uitest::NibScreen\">\n<view outlet=\"view\"/>\n</interface>\n", "NoTitle.ui.xml");
            auto screen = std::make_shared<NibScreen>();
            nib->instantiateWithOwner(screen.get());
        },
        "NoTitle.ui.xml:1: the outlet \"titleLabel\" of uitest::NibScreen is not connected");
}

TEST_F(NibTest, WrongOwnerClassIsNamed) {
    auto nib = ui::Nib::nibWithContents("<interface owner=\"ui::NavigationController\"/>", "Owner.ui.xml");
    auto owner = std::make_shared<NibScreen>();
    core::ErrorPtr error;
    nib->instantiate(owner.get(), &error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(),
              "Owner.ui.xml:1: the owner is a uitest::NibScreen, not a ui::NavigationController");
}

TEST_F(NibTest, ScreenThatCannotLoadItsFileStopsWithTheFault) {
    // A screen built with a file name loads it when view() is first asked for; a fault in that
    // file is fatal and names the file's own line.
    EXPECT_DEATH(
        {
            auto screen = std::make_shared<NibScreen>("Faulty", fixtures());
            screen->view();
        },
        "Faulty.ui.xml:4: the owner uitest::NibScreen has no outlet \"subtitleLabel\"");
    // A missing file is fatal too; the message shows the given name with .ui.xml appended.
    EXPECT_DEATH(
        {
            auto screen = std::make_shared<NibScreen>("NoSuchFile", fixtures());
            screen->view();
        },
        "Could not load the interface file \"NoSuchFile.ui.xml\"");
}

}  // namespace
