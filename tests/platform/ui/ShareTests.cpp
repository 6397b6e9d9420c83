// The share sheet with item providers answering per activity kind, its
// excluded kinds, subject and completion, and the mail and social posting
// stand-ins that record what they are given.
#include <gtest/gtest.h>

#include "platform/core/formats/URL.h"
#include "platform/gfx/Image.h"
#include "platform/ui/sheets/ActivityViewController.h"
#include "platform/ui/sheets/ComposeViewController.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/sheets/MailComposeViewController.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/testing/ControlDrivers.h"

namespace {

// A link that mail and Facebook do without (their text carries it).
class LinkProvider : public ui::ActivityItemProvider {
public:
    LinkProvider() : ui::ActivityItemProvider(core::Value("")) {}
    // Each call first logs the kind being asked for, so a test can see which activities consulted
    // the link; ActivityTypeMail and ActivityTypePostToFacebook get an empty value, so the text
    // provider's long text carries the link alone, and every other kind gets the parsed URL.
    core::Value item() override {
        asked.push_back(activityType());
        if (activityType() == ui::ActivityTypeMail || activityType() == ui::ActivityTypePostToFacebook) return {};
        // The parse result is dereferenced without a check, so this literal must stay a URL that
        // parses.
        return core::Value(*core::URL::parse("http://news.example/a/12"));
    }
    std::vector<std::string> asked;
};

// Answers a short text for ActivityTypePostToTwitter and, for every other kind, a long text that
// already holds the link; the mail test expects exactly that long text as the body.
class TextProvider : public ui::ActivityItemProvider {
public:
    core::Value item() override {
        if (activityType() == ui::ActivityTypePostToTwitter) return core::Value("Court");
        return core::Value("Un long texte http://news.example/a/12");
    }
};

class ShareTest : public testing::Test {
protected:
    void SetUp() override {
        ui::MailComposeViewController::recorded().clear();
        ui::ComposeViewController::recorded().clear();
    }
    ui::HeadlessHost host;
    core::Ref<ui::ViewController> root = std::make_shared<ui::ViewController>();
    // Members initialise in declaration order, so host and root exist before makeWindow uses them.
    core::Ref<ui::Window> window = host.makeWindow(root);
    core::Ref<LinkProvider> link = std::make_shared<LinkProvider>();
    // The sheet's items are the text provider first and the link provider second; the copy test
    // relies on both reaching the performed activity.
    core::Ref<ui::ActivityViewController> sheet = std::make_shared<ui::ActivityViewController>(
        std::vector<core::Value>{core::Value(std::make_shared<TextProvider>()), core::Value(link)});
    // Each completion appends (activity kind, done); a cancel shows up as an empty kind with
    // false.
    std::vector<std::pair<std::string, bool>> completions;

    // The handler is installed before presenting, and the animations are finished so the sheet is
    // fully shown before a test drives it; calling present() again shows the same sheet after it
    // has gone away.
    void present() {
        sheet->setCompletionHandler(
            [this](const std::string& type, bool done) { completions.emplace_back(type, done); });
        root->presentViewController(sheet, false);
        host.finishAnimations();
    }
};

TEST_F(ShareTest, ProvidersAnswerPerKindAndMailGetsTheSubject) {
    sheet->setValueForKey(core::Value("Vu sur Radio"), "subject");
    sheet->setExcludedActivityTypes(
        {ui::ActivityTypeCopyToPasteboard, ui::ActivityTypeAssignToContact, ui::ActivityTypeSaveToCameraRoll});
    // Excluded kinds are dropped from the offered list, while mail stays in it exactly once.
    auto offered = sheet->availableActivityTypes();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), ui::ActivityTypeCopyToPasteboard), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), ui::ActivityTypeMail), 1);
    present();

    ASSERT_TRUE(ui::testing::chooseActivity(host, *sheet, ui::ActivityTypeMail));
    host.finishAnimations();
    ASSERT_EQ(ui::MailComposeViewController::recorded().size(), 1u);
    const auto& mail = ui::MailComposeViewController::recorded().front();
    EXPECT_EQ(mail.subject, "Vu sur Radio");
    EXPECT_EQ(mail.body, "Un long texte http://news.example/a/12");  // no separate link for mail
    EXPECT_EQ(completions, (std::vector<std::pair<std::string, bool>>{{ui::ActivityTypeMail, true}}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(link->activityType(), "");  // the kind is set only while the provider answers
}

TEST_F(ShareTest, SocialPostsGetTheirOwnTextAndTheLink) {
    present();
    ASSERT_TRUE(ui::testing::chooseActivity(host, *sheet, ui::ActivityTypePostToTwitter));
    ASSERT_EQ(ui::ComposeViewController::recorded().size(), 1u);
    const auto& post = ui::ComposeViewController::recorded().front();
    EXPECT_EQ(post.serviceType, ui::ServiceTypeTwitter);
    EXPECT_EQ(post.initialText, "Court");
    EXPECT_EQ(post.urls, std::vector<std::string>{"http://news.example/a/12"});
    // The link was asked once, for the chosen kind only: choosing an activity does not poll the
    // providers for every offered kind.
    EXPECT_EQ(link->asked, std::vector<std::string>{ui::ActivityTypePostToTwitter});
}

TEST_F(ShareTest, ExcludedKindsAreNotOfferedAndCancelTellsTheHandler) {
    sheet->setExcludedActivityTypes({ui::ActivityTypePrint});
    present();
    // An excluded kind can be chosen neither through the driver nor by performActivity, and
    // neither attempt reaches the completion handler.
    EXPECT_FALSE(ui::testing::chooseActivity(host, *sheet, ui::ActivityTypePrint));
    EXPECT_FALSE(sheet->performActivity(ui::ActivityTypePrint));
    EXPECT_TRUE(completions.empty());
    ASSERT_TRUE(ui::testing::chooseActivity(host, *sheet, ui::ActivityTypeCopyToPasteboard));
    ASSERT_EQ(sheet->performed().size(), 1u);
    EXPECT_EQ(sheet->performed().front().items.size(), 2u);
    // The sheet went away after the copy, so it is presented again before the cancel, which is
    // recorded as an empty kind with false.
    present();
    sheet->cancel();
    EXPECT_EQ(completions.back(), (std::pair<std::string, bool>{"", false}));
    EXPECT_TRUE(ui::MailComposeViewController::recorded().empty());
}

// The presented sheet takes the keys: Escape is its "Annuler", once (a
// second while it goes away reaches nobody); other keys leave it shown.
TEST_F(ShareTest, EscapeCancelsThePresentedSheet) {
    present();
    // The shown sheet consumes Return and Tab, yet neither one chooses an activity or dismisses
    // the sheet.
    for (auto key : {ui::KeyCommand::Return, ui::KeyCommand::Tab}) EXPECT_TRUE(host.pressKey(key));
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(root->presentedViewController(), sheet.get());
    EXPECT_TRUE(host.pressKey(ui::KeyCommand::Escape));
    EXPECT_EQ(completions, (std::vector<std::pair<std::string, bool>>{{"", false}}));
    // The sheet is already leaving, so the second Escape finds no taker and pressKey reports
    // false.
    EXPECT_FALSE(host.pressKey(ui::KeyCommand::Escape));
    // Its result is ignored: a choice made while the sheet leaves must neither compose mail nor
    // add a completion, as the checks below confirm.
    ui::testing::chooseActivity(host, *sheet, ui::ActivityTypeMail);  // on its way out
    host.finishAnimations();
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(ui::MailComposeViewController::recorded().empty());
}

TEST_F(ShareTest, TheSheetLiesOverTheDimmedScreenItWasOpenedFrom) {
    root->view()->setBackgroundColor(gfx::Color(1, 1, 1, 1));
    present();
    // The screen under the sheet stays in the window, drawn under the backdrop.
    EXPECT_EQ(root->view()->window(), window.get());
    auto picture = host.snapshot(window.get());
    ASSERT_TRUE(picture);
    // Point (20, 40) is multiplied by the picture's scale to find its pixel, so the check holds at
    // any scale.
    gfx::Color top = picture->pixelColor(int(20 * picture->scale()), int(40 * picture->scale()));
    EXPECT_NEAR(top.red, 0.6, 0.02) << "white under a 40% black backdrop, never solid black";
    // Blue is checked too, so a tinted result fails where a grey one passes: white scaled by 1 −
    // 0.4 gives 0.6 on every channel.
    EXPECT_NEAR(top.blue, 0.6, 0.02);
    sheet->cancel();
    host.finishAnimations();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // After the cancel finishes, only the sheet leaves the window; the screen it covered stays
    // attached.
    EXPECT_EQ(sheet->view()->window(), nullptr);
    EXPECT_EQ(root->view()->window(), window.get());
}

TEST_F(ShareTest, MailStandInTellsItsDelegateAndRecordsOnlySentMessages) {
    struct Delegate : ui::MailComposeViewControllerDelegate {
        void didFinishWithResult(ui::MailComposeViewController&, ui::MailComposeResult r,
                                 const core::ErrorPtr&) override {
            results.push_back(r);
        }
        std::vector<ui::MailComposeResult> results;
    };
    auto delegate = std::make_shared<Delegate>();
    auto mail = std::make_shared<ui::MailComposeViewController>();
    mail->setMailComposeDelegate(delegate);
    mail->setToRecipients({"contact@radio.example"});
    mail->setSubject("Bonjour");
    // A cancelled message reaches the delegate but is not recorded; only the Sent result adds an
    // entry, and the delegate hears both results in the order given.
    mail->finish(ui::MailComposeResult::Cancelled);
    EXPECT_TRUE(ui::MailComposeViewController::recorded().empty());
    mail->finish(ui::MailComposeResult::Sent);
    ASSERT_EQ(ui::MailComposeViewController::recorded().size(), 1u);
    EXPECT_EQ(ui::MailComposeViewController::recorded()[0].toRecipients,
              std::vector<std::string>{"contact@radio.example"});
    EXPECT_EQ(delegate->results,
              (std::vector<ui::MailComposeResult>{ui::MailComposeResult::Cancelled, ui::MailComposeResult::Sent}));
}

}  // namespace
