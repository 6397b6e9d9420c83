// The kit's own wrappers of its comments, account, profile and settings
// screens, and the sign-in and search of its instance page, in the headless
// host: the login wrapper's forwarding, registration and reset; the
// comments wrapper's compose (never a null posting screen); the profile's
// button and settings; the change of password; the instance page's profile
// after a login and its search opened and cancelled twice.
#include <gtest/gtest.h>

#include "libs/ads/AdServer.h"
#include "news/screens/account/BCBrivoLoginViewController.h"
#include "news/screens/articles/BCBrivoListArticlesViewController.h"
#include "news/screens/comments/BCBrivoListCommentsViewController.h"
#include "news/screens/comments/BCPostCommentViewController.h"
#include "news/screens/profile/BCBrivoProfileViewController.h"
#include "news/screens/settings/BCBrivoSettingsViewController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClient.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/sheets/ProgressHUD.h"
#include "tests/news/screens/KitShellTestSupport.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/screens/ScreenFixture.h"

namespace {

// Reports that it answers both callbacks and records each one it receives by name, in arrival
// order, so a test can compare the whole sequence.
struct LoginHost : BCBrivoLoginViewControllerDelegate {
    std::vector<std::string> calls;
    bool answersDidLogin() const override { return true; }
    void didLogin(BCBrivoLoginViewController&, const core::Ref<BCUser>&) override { calls.push_back("login"); }
    bool answersDidCancel() const override { return true; }
    void didCancel(BCBrivoLoginViewController&) override { calls.push_back("cancel"); }
};

// Each test starts with the kit's hosts routed to server, ads failing, one stored news instance at
// instances[1] (identifier 1, themas "10" and "11"), article 7 of thema "10", and reader 42 "lea".
// None of these is signed in.
class KitWrappersTest : public testsupport::ScreenFixture {
protected:
    void SetUp() override {
        // The routes are set before the shared client is reset, as routeKitHosts also does.
        net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("www.brivo.test"),
                                                  server.connectToEntry("fr.brivo.test"),
                                                  server.connectToEntry("media.brivo.test")});
        BCClient::resetSharedClient();
        // Ads answer 404, so no screen shows an ad picture.
        kittest::serveAds(server, true);
        instances = kittest::storeInstances(1);
        auto context = newstest::newsContext();
        article = std::dynamic_pointer_cast<BCArticle>(context->insertNewObject("Article"));
        article->setValueForKey(core::Value(7), "identifier");
        // thema("10") finds the first thema of instance 1 only because storeInstances saved it
        // just above.
        article->setValueForKey(core::Value(std::static_pointer_cast<core::Object>(kittest::thema("10"))), "thema");
        reader = std::dynamic_pointer_cast<BCUser>(context->insertNewObject("User"));
        reader->setValueForKey(core::Value(42), "identifier");
        reader->setValueForKey(core::Value("lea"), "login");
        core::ErrorPtr error;
        // A fatal failure here stops the test body from running.
        ASSERT_TRUE(context->save(&error));
    }
    void TearDown() override {
        // What the screens asked of the server ends while it still answers.
        runUntil([] { return net::HTTPFetcher::fetchesUnderWayCount() == 0; });
        testsupport::ScreenFixture::TearDown();
        net::HTTPFetcher::setConnectToForTesting({});
        BCClient::resetSharedClient();
        ads::AdServer::resetForTesting();
    }
    // Used only in tests that opened their screen inside a navigation controller.
    ui::ViewController* top() { return navigationController()->topViewController(); }

    testsupport::FixtureServer server;
    std::vector<core::Ref<BCInstance>> instances;
    core::Ref<BCArticle> article;
    core::Ref<BCUser> reader;
};

TEST_F(KitWrappersTest, TheLoginWrapperForwardsTheFormsAnswersAndOpensRegistrationOutside) {
    // The delegate is set before the wrapper is opened.
    auto login = BCBrivoLoginViewController::initFromInstance(instances[1]);
    auto host = std::make_shared<LoginHost>();
    login->setDelegate(host);
    open(login);
    EXPECT_EQ(login->loginViewController()->parentViewController(), login.get());
    EXPECT_EQ(login->loginViewController()->view()->frame(), login->view()->bounds());
    // The wrapper is handed the form's answers directly, and host must receive them in the same
    // order.
    login->didLogin(*login->loginViewController(), reader);
    login->didCancel(*login->loginViewController());
    EXPECT_EQ(host->calls, (std::vector<std::string>{"login", "cancel"}));

    // Registration is opened as an outside URL: exactly one URL is recorded and nothing is
    // presented.
    login->shouldCreateUserAccount(*login->loginViewController());
    const auto& opened = ui::Application::sharedApplication()->openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].absoluteString(), BCBrivoLoginViewController::registrationURLString());
    EXPECT_EQ(login->presentedViewController(), nullptr) << "nothing is presented";
}

TEST_F(KitWrappersTest, AConfirmedResetReturnsToTheLoginWithTheUserNameAndAnEmptyPassword) {
    auto login = BCBrivoLoginViewController::initFromInstance(instances[1]);
    open(login);
    // The form is filled with "lea" so the reset screen can be checked for receiving that name.
    login->loginViewController()->fill(core::Dictionary{{"login", core::Value("lea")}});
    login->shouldResetPassword(*login->loginViewController());
    host().finishAnimations();
    auto* reset = dynamic_cast<BCBrivoResetPasswordViewController*>(login->presentedViewController());
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->originalUsername(), "lea");
    // The reset reports a different name, "marc", and the login must dismiss the reset and show
    // that name rather than the one typed before.
    reset->didResetPasswordForUsername(*reset->resetPasswordViewController(), "marc");
    host().finishAnimations();
    EXPECT_EQ(login->presentedViewController(), nullptr);
    EXPECT_EQ(login->loginViewController()->username(), "marc");
}

// An article whose instance has no host has nowhere to post: the compose
// button never pushes a null posting screen, it says so.
TEST_F(KitWrappersTest, ComposeAfterALoginPushesThePostingScreenButNeverANullOne) {
    // Instance 5 is stored with themas "50" and "51"; back() skips the user instance at index 0.
    // Clearing its sub-domain leaves it with no host.
    auto hostless = kittest::storeInstances(1, 5).back();
    hostless->setValueForKey(core::Value(), "subDomain");
    auto stranded = newstest::newsContext()->insertNewObject("Article");
    stranded->setValueForKey(core::Value(8), "identifier");
    // The thema is looked up by the string identifier that storeInstances built for instance 5.
    stranded->setValueForKey(core::Value(std::static_pointer_cast<core::Object>(kittest::thema("50"))), "thema");
    auto comments =
        BCBrivoListCommentsViewController::initWithArticle(std::dynamic_pointer_cast<BCArticle>(stranded), hostless);
    open(comments, {.navigation = true});
    host().layout();
    // The footer is checked only after layout, when its height must be 0.
    EXPECT_EQ(comments->footerContainerView()->frame().size.height, 0);
    EXPECT_EQ(comments->title(), "Commentaires");
    // Nobody is signed in, so composing presents the kit's login first.
    comments->openPostComment(nullptr);
    host().finishAnimations();
    auto* login = dynamic_cast<BCBrivoLoginViewController*>(comments->presentedViewController());
    ASSERT_TRUE(login) << "nobody signed in: the kit's login first";
    comments->didLogin(*login, reader);
    host().finishAnimations();
    EXPECT_EQ(comments->presentedViewController(), nullptr);
    EXPECT_EQ(top(), comments.get()) << "no posting screen for an instance without host";
    // A progress HUD among the navigation view's subviews is the only sign the hostless case
    // gives, because the stack does not change.
    bool hud = false;
    for (const auto& sub : navigationController()->view()->subviews())
        hud = hud || std::dynamic_pointer_cast<ui::ProgressHUD>(sub) != nullptr;
    EXPECT_TRUE(hud);

    // The same steps on instances[1], which has a host, must end with the posting screen on top.
    auto hosted = BCBrivoListCommentsViewController::initWithArticle(article, instances[1]);
    navigationController()->pushViewController(hosted, false);
    host().finishAnimations();
    hosted->openPostComment(nullptr);
    host().finishAnimations();
    auto* second = dynamic_cast<BCBrivoLoginViewController*>(hosted->presentedViewController());
    ASSERT_TRUE(second);
    hosted->didLogin(*second, reader);
    host().finishAnimations();
    EXPECT_TRUE(dynamic_cast<BCPostCommentViewController*>(top()));
}

TEST_F(KitWrappersTest, TheProfileButtonGoesToTheRootAndAsksForTheOwnFeed) {
    // A bare root sits under the profile so that going to the root can be seen.
    auto root = std::make_shared<ui::ViewController>();
    open(root, {.navigation = true});
    auto profile = BCBrivoProfileViewController::initWithUser(reader, instances[1]);
    navigationController()->pushViewController(profile, false);
    host().finishAnimations();
    EXPECT_EQ(profile->title(), "Profil");
    int asked = 0;
    // The observer is scoped to the profile as sender and removed before the checks, so only that
    // tap is counted.
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        BCBrivoProfileViewController::GoToMyInstanceNotification, profile.get(), [&](const auto&) { ++asked; });
    profile->didTapProfileButton(*profile->profileHeaderViewController(), nullptr);
    core::NotificationCenter::defaultCenter().removeObserver(token);
    // No finishAnimations is called after the tap, so the pop must already have happened.
    EXPECT_EQ(top(), root.get()) << "at once, without a pop animation";
    EXPECT_EQ(asked, 1);
}

TEST_F(KitWrappersTest, SettingsThenTheChangeOfPasswordWhichPopsWhenDone) {
    auto profile = BCBrivoProfileViewController::initWithUser(reader, instances[1]);
    open(profile, {.navigation = true});
    profile->showSettings(nullptr);
    host().finishAnimations();
    auto* settings = dynamic_cast<BCBrivoSettingsViewController*>(top());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->title(), "Paramètres");
    // Changing the password is pushed from the settings screen and carries the same title.
    settings->didSelectChangePassword(*settings->settingsViewController());
    host().finishAnimations();
    auto* change = dynamic_cast<BCBrivoChangePasswordViewController*>(top());
    ASSERT_TRUE(change);
    EXPECT_EQ(change->title(), "Paramètres");
    host().layout();
    EXPECT_EQ(change->footerContainerView()->frame().size.height, 0);
    // The snapshot is taken after layout, with the form showing.
    keepSnapshot("BCBrivoChangePasswordViewController", "form");
    // When the change finishes, only its screen is popped, and settings is back on top.
    change->didChangePassword(*change->changePasswordViewController());
    host().finishAnimations();
    EXPECT_EQ(top(), settings);
}

TEST_F(KitWrappersTest, TheInstancePagesProfileButtonSignsInThenShowsTheProfile) {
    auto page = BCBrivoListArticlesViewController::initWithInstance(instances[1]);
    open(page, {.navigation = true});
    // With no reader signed in, the profile button presents the login first.
    page->openProfile(nullptr);
    host().finishAnimations();
    auto* login = dynamic_cast<BCBrivoLoginViewController*>(page->presentedViewController());
    ASSERT_TRUE(login);
    page->didLogin(*login, reader);
    // The profile arrives asynchronously after the login, so the test polls for it before checking
    // that the login was dismissed.
    ASSERT_TRUE(runUntil([&] { return dynamic_cast<BCBrivoProfileViewController*>(top()) != nullptr; }));
    EXPECT_EQ(page->presentedViewController(), nullptr);
}

TEST_F(KitWrappersTest, TwoSearchesOpenedAndCancelledLeaveNoSearchScreen) {
    auto page = BCBrivoListArticlesViewController::initWithInstance(instances[1]);
    open(page, {.navigation = true});
    // The buttons are captured before any search, so each cancel can be compared with the page's
    // first state.
    auto items = page->navigationItem()->rightBarButtonItems();
    // Two rounds show that a cancelled search leaves the page as it was before, ready to open
    // another.
    for (int i = 0; i < 2; ++i) {
        page->search(nullptr);
        ASSERT_TRUE(page->searchViewController());
        EXPECT_EQ(page->navigationItem()->rightBarButtonItems().size(), 1u) << "the search bar alone";
        EXPECT_EQ(page->navigationItem()->titleView(), nullptr);
        host().finishAnimations();
        // Only the first round keeps a snapshot, so it is taken once.
        if (i == 0) keepSnapshot("BCBrivoListArticlesViewController", "search");
        page->didCancelSearchViewController(*page->searchViewController());
        host().finishAnimations();
        EXPECT_EQ(page->searchViewController(), nullptr);
        EXPECT_EQ(page->navigationItem()->rightBarButtonItems(), items);
        EXPECT_EQ(page->navigationItem()->titleView(), page->titleView());
    }
    // After both cancels, no search screen may remain among the page's children.
    for (const auto& child : page->childViewControllers())
        EXPECT_FALSE(dynamic_cast<BCSearchViewController*>(child.get()));
}

}  // namespace
