// The radio's wrappers of the news kit's article list, article page and
// dossier in the headless host, against the development server's files (a
// fixture server in place of 127.0.0.1:8642): the embedded news screen and
// footer player, the titles and bar buttons, one page tag per appearance,
// the pushes, and the comments of an article the page has not read yet.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "news/services/lists/BCInstanceRemoteArrayController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "news/screens/profile/BCProfileHeaderViewController.h"
#include "platform/core/formats/DateFormatter.h"
#include "news/screens/comments/BCPostCommentViewController.h"
#include "news/screens/account/BCLoginViewController.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/testing/TextInputDrivers.h"
#include "radio/core/tagging/AudienceTagger.h"
#include "radio/screens/news/KRDetailsArticleViewController.h"
#include "radio/screens/news/KRDossierViewController.h"
#include "radio/screens/account/KRLoginViewController.h"
#include "radio/screens/account/KRProfileViewController.h"
#include "radio/screens/news/KRListArticlesViewController.h"
#include "radio/screens/news/KRListCommentsViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/shell/KRSideViewPanelController.h"
#include "tests/support/FixtureServer.h"
#include "tools/devserver/DevServerNewsSession.h"
#include "news/services/service/BCClient.h"
#include "tests/support/screens/ScreenFixture.h"

namespace {

// Fixture for the tests below. Each test starts with the news services' HTTP connections rerouted
// to the in-process fixture server and with the audience tagger emptied, so pages() lists only the
// tags that test caused.
class KRNewsWrappersTest : public testsupport::ScreenFixture {
protected:
    void SetUp() override {
        // Points connections for the host and port the news services use at the fixture server.
        // TearDown sets the list back to empty, so a later test cannot reach a server destroyed
        // with this fixture.
        net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("127.0.0.1", 8642)});
        // The tagger is one shared instance for the whole process. Without this reset, tags sent
        // by an earlier test would lead the list from pages(), and the exact-equality checks on it
        // would fail.
        services::AudienceTagger::sharedTagger().reset();
    }
    void TearDown() override {
        // The comments factory is static state on the article page class. One test installs a
        // lambda that captures its locals by reference, so the factory must be cleared before
        // those locals are gone.
        KRDetailsArticleViewController::setCommentsFactory(nullptr);
        net::HTTPFetcher::setConnectToForTesting({});
        // The base teardown runs last, after this fixture's own static hooks are undone.
        testsupport::ScreenFixture::TearDown();
    }

    // Lists the instances from the fixture server and waits for the completion. Returns the first
    // arranged instance, or null when the list is empty, so callers can ASSERT on the result. The
    // success flag and error are ignored, so a failed listing just gives null.
    core::Ref<BCInstance> firstInstance() {
        auto instances = BCInstanceRemoteArrayController::create();
        bool done = false;
        // done is captured by reference. It stays valid only because runUntil below keeps this
        // method waiting until the completion has set it.
        instances->listObjectsWithCompletionBlock([&](bool, core::ErrorPtr) { done = true; });
        // EXPECT, because an ASSERT cannot return a value. On a timeout the failure is recorded
        // and the empty-list check still runs.
        EXPECT_TRUE(runUntil([&] { return done; }));
        return instances->arrangedObjects().empty() ? nullptr : instances->arrangedObjects()[0].objectAs<BCInstance>();
    }
    // In a navigation controller with the side panel's centre look.
    void openInCentre(const core::Ref<ui::ViewController>& screen) {
        // navigationController() exists only after open with navigation set, so the styling below
        // must come second.
        open(screen, {.navigation = true});
        KRSideViewPanelController::customizeNavigationControllerUI(*navigationController());
        // One layout gives the views their frames before a test taps, compares superviews or takes
        // snapshots.
        host().layout();
    }
    // Turns each sent tag into "page/level2", in the order sent. For example, page
    // "details_article" with level2 "7" gives "details_article/7".
    std::vector<std::string> pages() const {
        std::vector<std::string> out;
        for (const auto& tag : services::AudienceTagger::sharedTagger().sentTags())
            out.push_back(tag.page + "/" + tag.level2);
        return out;
    }

    // Serves the development server's data directory. Tests add answers for particular paths, and
    // the unfollow test reads its record of requests.
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
};

TEST_F(KRNewsWrappersTest, TheThemaListEmbedsTheListAndTheFooterTagsEachAppearanceAndPushesTheArticle) {
    auto instance = firstInstance();
    ASSERT_TRUE(instance);
    auto screen = KRListArticlesViewController::initWithInstance(instance);
    openInCentre(screen);
    EXPECT_EQ(screen->navigationItem()->title(), "LES ACTUALITÉS");
    auto list = screen->listArticlesViewController();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->view()->superview(), screen->contentContainerView().get());
    ASSERT_TRUE(screen->trackPlayerViewController());
    EXPECT_EQ(screen->trackPlayerViewController()->mode(), KRRadioPlayerModeFooter);
    EXPECT_EQ(screen->trackPlayerViewController()->view()->superview(), screen->footerContainerView().get());
    // Exactly one tag right after opening. It is named after the instance, and the list screen
    // sends it on appearing.
    EXPECT_EQ(pages(), (std::vector<std::string>{instance->name() + "/7"}));
    // Waits for a first article and for syncing to stop, so the snapshot and the selection below
    // use a settled list.
    ASSERT_TRUE(runUntil([&] { return list->firstArticle() && !list->remoteArrayController()->isSyncing(); }));
    host().layout();
    keepSnapshot("KRListArticlesViewController", "articles");

    // The list's choice: the radio's article page, pushed; coming back tags again.
    screen->didSelectArticle(*list, list->firstArticle());
    host().finishAnimations();
    auto* page = dynamic_cast<KRDetailsArticleViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->instance(), instance);
    navigationController()->popViewController(false);
    // The layout after an unanimated pop is what lets the list reappear and tag again.
    host().layout();
    auto tags = pages();
    // Expected at least: [list, article page, list again]. With only one tag per appearance,
    // tags[1] is the article page and the last tag is the list's second appearance.
    ASSERT_GE(tags.size(), 3u);
    EXPECT_EQ(tags[1], "details_article/7");
    EXPECT_EQ(tags.back(), instance->name() + "/7");
}

TEST_F(KRNewsWrappersTest, TheArticlePageHasShareAndCommentsTagsItselfAndOpensDossiers) {
    auto instance = firstInstance();
    ASSERT_TRUE(instance);
    // Only the identifier 9001 is given, so the page reads the article itself, under the given
    // instance.
    auto page = KRDetailsArticleViewController::initWithArticle(core::Value(9001), instance);
    openInCentre(page);
    auto items = page->navigationItem()->rightBarButtonItems();
    ASSERT_EQ(items.size(), 2u) << "share (rightmost), then comments";
    EXPECT_EQ(pages(), (std::vector<std::string>{"details_article/7"}));
    EXPECT_EQ(page->trackPlayerViewController()->view()->superview(), page->footerContainerView().get());
    // The snapshot waits for the web data state and for the web view to stop loading. Otherwise
    // the article could be captured half drawn.
    ASSERT_TRUE(runUntil([&] {
        auto web = page->detailsArticleViewController()->webView();
        return page->detailsArticleViewController()->dataState() == BCDetailsArticleViewController::DataStateWeb &&
               web && !web->isLoading();
    }));
    host().layout();
    keepSnapshot("KRDetailsArticleViewController", "article");

    // The page's links: "S'abonner" with nobody signed in opens the login,
    // which Annuler leaves; a related article opens in the radio's own page.
    auto& engine = ui::testing::recordingEngine(*page->detailsArticleViewController()->webView());
    // followLink is expected to return false for this link and the next one. Their effects are
    // then checked on the presented controller and on the navigation stack.
    EXPECT_FALSE(engine.followLink(*core::URL::parse("local://subscribe?dossier=9100")));
    host().finishAnimations();
    auto* login = dynamic_cast<KRLoginViewController*>(page->presentedViewController());
    ASSERT_TRUE(login) << "S'abonner asks the reader to sign in first";
    host().layout();
    ASSERT_TRUE(host().tap(*login->loginViewController()->cancelButton()));
    host().finishAnimations();
    EXPECT_EQ(page->presentedViewController(), nullptr);
    // An article identifier in a local link pushes a new article page that shares the original
    // page's instance.
    EXPECT_FALSE(engine.followLink(*core::URL::parse("local://9002")));
    host().finishAnimations();
    auto* related = dynamic_cast<KRDetailsArticleViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(related);
    EXPECT_NE(related, page.get());
    EXPECT_EQ(related->instance(), instance);
    // Popping first means the dossier is pushed over the original page, which calls the delegate
    // method below.
    navigationController()->popViewController(false);
    host().finishAnimations();

    // Calls the delegate method directly with the dossier identifier "42", as the embedded news
    // screen would.
    page->didSelectDossier(*page->detailsArticleViewController(), "42");
    host().finishAnimations();
    auto* dossier = dynamic_cast<KRDossierViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(dossier);
    EXPECT_EQ(dossier->navigationItem()->title(), "DOSSIER");
    EXPECT_EQ(dossier->instance(), instance);
    EXPECT_EQ(pages().back(), "details_dossier/7");
    EXPECT_EQ(dossier->dossierViewController()->view()->superview(), dossier->contentContainerView().get());
    host().layout();
    keepSnapshot("KRDossierViewController", "dossier");
}

TEST_F(KRNewsWrappersTest, CommentsOpenedBeforeThePageReadItsArticleGetTheArticle) {
    auto instance = firstInstance();
    ASSERT_TRUE(instance);
    core::Ref<BCArticle> given;
    // Replaces the comments screen with a bare controller and records the article it is handed.
    // The test sees what openComments passes on without building the real comments screen.
    KRDetailsArticleViewController::setCommentsFactory(
        [&](const core::Ref<BCArticle>& article, const core::Ref<BCInstance>&) {
            given = article;
            return std::make_shared<ui::ViewController>();
        });
    // The page's own read held back: the comments button reads the article itself.
    std::ifstream file(std::string(KESTREL_DEVSERVER_DATA) + "/actu/mobile/get_article.json");
    std::stringstream body;
    body << file.rdbuf();
    int calls = 0;
    // The fixture file is read once and moved into the capture, so every answer carries the same
    // JSON. calls is shared by reference and counts the requests.
    server.answer("/actu/mobile/get_article/", [&, text = body.str()](const testsupport::FixtureServer::Request&) {
        fixtureserver::FixtureServer::Answer answer{};
        answer.contentType = "application/json";
        answer.body = text;
        // Only the first request, the page's own read, waits 3000 ms. The comments button's read,
        // made while that one is still pending, is answered at once.
        if (++calls == 1) answer.delay = std::chrono::milliseconds(3000);
        return answer;
    });
    auto page = KRDetailsArticleViewController::initWithArticle(core::Value(101), instance);
    open(page, {.navigation = true});
    // Precondition: the page has not read its article yet. Otherwise the path where the comments
    // button reads the article itself would not run.
    EXPECT_FALSE(page->detailsArticleViewController()->article());
    page->openComments(nullptr);
    // given is set only when the factory runs, and that happens once the button's own read has
    // returned the article.
    ASSERT_TRUE(runUntil([&] { return given != nullptr; })) << "the comments never got their article";
    EXPECT_EQ(given->identifier().integerValue(), 101);
}

TEST_F(KRNewsWrappersTest, AnArticleWithoutThemaStillMakesAPage) {
    auto instance = firstInstance();
    ASSERT_TRUE(instance);
    auto context = instance->managedObjectContext();
    // The article is inserted straight into the instance's context, with no thema or instance
    // attached.
    auto article = std::dynamic_pointer_cast<BCArticle>(context->insertNewObject("Article"));
    ASSERT_TRUE(article);
    article->setValueForKey(core::Value(777), "identifier");
    article->setValueForKey(core::Value("Sans rubrique"), "title");
    // No instance is given, so instance() stays null. The page must still build and load its
    // embedded article view.
    auto page = KRDetailsArticleViewController::initWithArticle(article);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->instance());
    open(page, {.navigation = true});
    EXPECT_TRUE(page->detailsArticleViewController()->isViewLoaded());
    page->openShare(nullptr);  // no link: one log line, no sheet
    EXPECT_FALSE(page->presentedViewController());
}

TEST_F(KRNewsWrappersTest, TheCommentsAskForALoginAndNeverPushAnEmptyPostingScreen) {
    auto instance = firstInstance();
    ASSERT_TRUE(instance);
    auto page = KRDetailsArticleViewController::initWithArticle(core::Value(101), instance);
    openInCentre(page);
    // Unlike the earlier comments test, this one waits for the page's own read, so openComments
    // has the article in hand.
    ASSERT_TRUE(runUntil([&] { return page->detailsArticleViewController()->article() != nullptr; }));
    page->openComments(nullptr);
    host().finishAnimations();
    auto* comments = dynamic_cast<KRListCommentsViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(comments);
    EXPECT_EQ(comments->navigationItem()->title(), "COMMENTAIRES");
    EXPECT_EQ(pages().back(), "list_comments/7");
    // The comments screen carries a single right bar button.
    ASSERT_EQ(comments->navigationItem()->rightBarButtonItems().size(), 1u);
    host().layout();
    keepSnapshot("KRListCommentsViewController", "comments");

    // Nobody signed in: the login first; its Annuler leaves it.
    comments->openPostComment(nullptr);
    host().finishAnimations();
    auto* login = dynamic_cast<KRLoginViewController*>(comments->presentedViewController());
    ASSERT_TRUE(login);
    host().layout();
    ASSERT_TRUE(host().tap(*login->loginViewController()->cancelButton()));
    host().finishAnimations();
    EXPECT_EQ(comments->presentedViewController(), nullptr);
    // After the cancel, the login's view has left the window and the comments view is back in it.
    // Both checks run on the same window.
    EXPECT_EQ(login->view()->window(), nullptr);
    EXPECT_EQ(comments->view()->window(), window().get());

    // After a login the form goes and the posting screen comes, for the new reader.
    comments->openPostComment(nullptr);
    host().finishAnimations();
    login = dynamic_cast<KRLoginViewController*>(comments->presentedViewController());
    ASSERT_TRUE(login);
    // A user with identifier 42 is inserted into the instance's context. The delegate method is
    // called directly, as a successful login would.
    auto reader = std::dynamic_pointer_cast<BCUser>(instance->managedObjectContext()->insertNewObject("User"));
    reader->setValueForKey(core::Value(42), "identifier");
    reader->setValueForKey(core::Value("lea"), "login");
    comments->loginViewControllerDidLogin(*login, reader);
    host().finishAnimations();
    // The login form is dismissed and the posting screen is pushed in one step.
    EXPECT_EQ(comments->presentedViewController(), nullptr);
    EXPECT_EQ(login->view()->window(), nullptr);
    EXPECT_TRUE(dynamic_cast<BCPostCommentViewController*>(navigationController()->topViewController()));
    navigationController()->popViewController(false);
    host().finishAnimations();

    // An article of no site (nowhere to post), or no reader: nothing is pushed.
    auto context = instance->managedObjectContext();
    auto lone = std::dynamic_pointer_cast<BCArticle>(context->insertNewObject("Article"));
    lone->setValueForKey(core::Value(778), "identifier");
    // A null instance gives the article no site to post to.
    auto orphan = KRListCommentsViewController::initWithArticle(lone, nullptr);
    navigationController()->pushViewController(orphan, false);
    host().finishAnimations();
    // The depth is measured after the orphan is pushed. The comparison then catches only a push
    // made by pushPostComment.
    std::size_t depth = navigationController()->viewControllers().size();
    EXPECT_FALSE(orphan->pushPostComment(nullptr));
    EXPECT_EQ(navigationController()->viewControllers().size(), depth);
}

TEST_F(KRNewsWrappersTest, TheProfileWithNobodySignedInShowsTheInvitationAndNoSettings) {
    auto instance = firstInstance();
    // A null user is given. The instance is not asserted, since only the signed-out header is
    // checked.
    auto profile = KRProfileViewController::initWithUser(nullptr, instance);
    openInCentre(profile);
    EXPECT_EQ(profile->navigationItem()->title(), "PROFIL");
    EXPECT_EQ(profile->profileViewController()->view()->superview(), profile->contentContainerView().get());
    // Without a reader, showSettings must not push anything, so the stack keeps its single screen.
    profile->showSettings(nullptr);
    host().finishAnimations();
    EXPECT_EQ(navigationController()->viewControllers().size(), 1u) << "no settings without a reader";
    host().layout();
    keepSnapshot("KRProfileViewController", "signed-out");

    // "à Kestrel Radio" leads to the login, which Annuler leaves.
    auto invitation = profile->profileHeaderViewController()->notConnectedButton();
    ASSERT_TRUE(invitation);
    // Makes sure the invitation button is in the test window before it is tapped.
    ASSERT_EQ(invitation->window(), window().get());
    ASSERT_TRUE(host().tap(*invitation));
    host().finishAnimations();
    auto* login = dynamic_cast<KRLoginViewController*>(profile->presentedViewController());
    ASSERT_TRUE(login);
    // The login carries the profile's instance.
    EXPECT_EQ(login->instance(), instance);
    host().layout();
    ASSERT_TRUE(host().tap(*login->loginViewController()->cancelButton()));
    host().finishAnimations();
    EXPECT_EQ(profile->presentedViewController(), nullptr);
    EXPECT_EQ(profile->view()->window(), window().get());
}

// The remove button of a followed dossier reaches the profile even while
// the footer player holds the focus (for the media keys).
TEST_F(KRNewsWrappersTest, TheProfilesRemoveButtonUnfollowsItsDossier) {
    // Installs a news session with the sample credentials on the fixture server. Resetting the
    // shared client drops any client kept from earlier, so the login below uses this session.
    devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, devserver::samplePassword());
    BCClient::resetSharedClient();
    auto instance = firstInstance();
    ASSERT_TRUE(instance);
    bool done = false;
    BCClient::sharedClient()->loginWithOptions(
        {{BCClientLoginKey, devserver::SampleLogin}, {BCClientPasswordKey, devserver::samplePassword()}},
        [&](bool, core::ErrorPtr) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    // The login completion ignores its result, so this check is what proves the sign-in worked.
    ASSERT_TRUE(BCUser::currentUser());
    auto profile = KRProfileViewController::initWithUser(BCUser::currentUser(), instance);
    openInCentre(profile);
    auto table = profile->profileViewController()->tableView();
    // Waits until the first section has rows, meaning the followed dossiers have loaded.
    ASSERT_TRUE(runUntil([&] { return table->numberOfSections() > 0 && table->numberOfRowsInSection(0) > 0; }));
    // The count is kept so the test can later check that exactly one row goes.
    long rows = table->numberOfRowsInSection(0);
    host().layout();
    // Precondition: some view, the footer player, holds the focus. The tap below must still reach
    // the row's button.
    EXPECT_NE(window()->firstResponder(), nullptr) << "the footer player holds the focus";
    auto cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    // Depth-first search of the cell's subviews for the first button whose normal-state title is
    // "SUPPRIMER". It is held in a std::function so the lambda can call itself.
    std::function<ui::Button*(ui::View&)> removeButton = [&](ui::View& view) -> ui::Button* {
        if (auto* button = dynamic_cast<ui::Button*>(&view);
            button && button->titleForState(ui::ControlStateNormal) == "SUPPRIMER")
            return button;
        for (const auto& sub : view.subviews())
            if (auto* found = removeButton(*sub)) return found;
        return nullptr;
    };
    ui::Button* remove = removeButton(*cell);
    ASSERT_TRUE(remove);
    ASSERT_TRUE(host().tap(*remove));
    // The button is selected right after the tap, before the server answers.
    EXPECT_TRUE(remove->isSelected()) << "the row shows the removal under way";
    // Scans the fixture server's recorded requests for any path containing "/like/api/delete".
    ASSERT_TRUE(runUntil([&] {
        for (const auto& request : server.requests())
            if (request.path.find("/like/api/delete") != std::string::npos) return true;
        return false;
    })) << "the unfollow is asked of the news service";
    ASSERT_TRUE(runUntil([&] { return table->numberOfRowsInSection(0) == rows - 1; })) << "its row goes";
    // Resets the shared client so the signed-in client does not carry into later tests.
    BCClient::resetSharedClient();
}

// A reader's membership line reads whole, in French, where the profile's
// header shows it.
TEST_F(KRNewsWrappersTest, TheProfileShowsTheWholeMembershipLineInFrench) {
    auto instance = firstInstance();
    // The user goes into the default document's context, not the instance's.
    auto context = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    auto user = std::dynamic_pointer_cast<BCUser>(context->insertNewObject("User"));
    ASSERT_TRUE(user);
    user->setValueForKey(core::Value(std::int64_t{42}), "identifier");
    // The date is parsed with the given format. The header should turn its month and year into the
    // French line checked below.
    user->setValueForKey(core::Value(*core::DateFormatter("yyyy-MM-dd HH:mm:ss").date("2013-09-15 08:00:00")),
                         "subscriptionDate");
    auto profile = KRProfileViewController::initWithUser(user, instance);
    openInCentre(profile);
    host().layout();
    auto subtitle = profile->profileHeaderViewController()->profileSubtitleButton();
    ASSERT_TRUE(subtitle);
    EXPECT_EQ(subtitle->currentTitle(), "Membre depuis septembre 2013");
    auto label = subtitle->titleLabel();
    ASSERT_TRUE(label);
    // The label's natural width, from sizeThatFits with a zero size, must fit within its bounds.
    // Otherwise the title would be cut.
    EXPECT_LE(label->sizeThatFits({0, 0}).width, label->bounds().width()) << "the line is cut";
    keepSnapshot("KRProfileViewController", "signed-in");
}

}  // namespace
