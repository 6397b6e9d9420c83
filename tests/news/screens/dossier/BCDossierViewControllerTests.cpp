// The dossier page in the headless host against a fixture server under the
// news hosts: a dossier not stored is read, its header shows, its articles
// come in pages of 15 with the load-more row until a short page; an empty
// dossier, a failed read, a failed later page (the rows stay); follow and
// unfollow through the client with the delegate's calls and the button's
// titles.
#include <gtest/gtest.h>

#include "news/screens/account/BCLoginViewController.h"
#include "news/screens/dossier/BCBrivoDossierViewController.h"
#include "news/screens/dossier/BCDossierViewController.h"
#include "news/screens/shell/BCMenuNavigationController.h"
#include "news/services/model/BCUser.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/sheets/AlertView.h"
#include "platform/ui/testing/TableDrivers.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/news/screens/NewsProgramScenarioTest.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

using newstest::json;

// The article list of dossier 501; queries() collects its requests by this path, and each query
// string carries the paging offset as "de=".
constexpr const char* ArticlesPath = "/actu/mobile/get_fil.json/argv/id_world_index/501";

// Records each call in order in calls; the answers methods tell the screen which optional methods
// exist, and answersFailures set to false hides both failure methods so the screen shows its own
// alert.
class DossierDelegate : public BCDossierViewControllerDelegate {
public:
    bool answersFailures = true;
    std::vector<core::Ref<BCArticle>> selected;
    std::vector<std::string> calls;
    core::Ref<BCDossier> toggled;

    bool answersDidSelectArticle() const override { return true; }
    void didSelectArticle(BCDossierViewController&, const core::Ref<BCArticle>& article) override {
        selected.push_back(article);
    }
    bool answersHandleSubscribeToDossierToggle() const override { return true; }
    // The follow only starts because this forwards the tap back to the screen; "toggle" is always
    // the first entry for a tap.
    void handleSubscribeToDossierToggle(BCDossierViewController& screen, const core::Ref<BCDossier>& d) override {
        calls.push_back("toggle");
        toggled = d;
        screen.subscribeToDossierToggle(d);
    }
    bool answersDidSucceedToSubscribe() const override { return true; }
    void didSucceedToSubscribeToDossier(BCDossierViewController&, const core::Ref<BCDossier>&) override {
        calls.push_back("subscribed");
    }
    bool answersDidFailToSubscribe() const override { return answersFailures; }
    void didFailToSubscribeToDossier(BCDossierViewController&, const core::Ref<BCDossier>&,
                                     const core::ErrorPtr& error) override {
        // Separates a failure reported with an error from one without, so a test can expect the
        // error form.
        calls.push_back(error ? "subscribe failed" : "subscribe failed without error");
    }
    bool answersDidSucceedToUnsubscribe() const override { return true; }
    void didSucceedToUnsubscribeToDossier(BCDossierViewController&, const core::Ref<BCDossier>&) override {
        calls.push_back("unsubscribed");
    }
    bool answersDidFailToUnsubscribe() const override { return answersFailures; }
    void didFailToUnsubscribeToDossier(BCDossierViewController&, const core::Ref<BCDossier>&,
                                       const core::ErrorPtr&) override {
        calls.push_back("unsubscribe failed");
    }
};

// Articles first..first+count-1 of dossier 501.
std::string page(int first, int count) {
    // Builds a page of articles numbered first to first+count-1 with distinct titles: page(16, 4)
    // gives articles 16 to 19.
    return newstest::articlesPage(first, count, [](int n, core::Dictionary& item) {
        item.set("titre", "Article " + std::to_string(n) + " : la tournée d'automne passe par la ville");
    });
}

class BCDossierTest : public testsupport::ScenarioFixture {
protected:
    // Routes both test hosts to the fixture server and resets the shared client so no earlier
    // test's client is reused; the dossier read then answers with dossier 501 under its long name.
    void SetUp() override {
        net::HTTPFetcher::setConnectToForTesting(
            {server.connectToEntry("www.brivo.test"), server.connectToEntry("fr.brivo.test")});
        BCClient::resetSharedClient();
        instance = newstest::storedInstance();
        auto item = newstest::dossierItem(501).dictionary();
        item.set("nom", "Festival d'été : toute la programmation");
        server.answer("/world/api/get_info", json(newstest::envelope(core::Value(item), core::Value(1), "world")));
    }
    // The base teardown runs first, while the routing and client are still in place, and they are
    // cleared afterwards.
    void TearDown() override {
        testsupport::ScenarioFixture::TearDown();
        net::HTTPFetcher::setConnectToForTesting({});
        BCClient::resetSharedClient();
    }

    // Query strings of every request to that path, in the order the server received them.
    std::vector<std::string> queries(const std::string& path) {
        std::vector<std::string> found;
        for (const auto& request : server.requests())
            if (request.path == path) found.push_back(request.query);
        return found;
    }
    // Builds the page directly for dossier "501" on the stored instance; the delegate is set
    // before opening so the first calls already reach it.
    core::Ref<BCDossierViewController> openDossier() {
        screen = BCDossierViewController::initWithDossier("501", instance);
        screen->setDelegate(delegate);
        open(screen, {.navigation = true});
        navigationController()->navigationBar()->setBarTintColor(bc_backgroundColor());
        screen->setTitle("Dossier");
        return screen;
    }
    // The page as its scenario makes it: dossier 501 of the first instance
    // this server lists, its hosts moved to this server ("data") or to a host
    // that refuses the connection ("error"); its delegate the test's.
    core::Ref<BCDossierViewController> openDossierScenario(std::string_view state) {
        // The scenario picks the first instance this server lists, so this answer must be in place
        // before it opens.
        server.answer("/actu/mobile/arbo/", json(newstest::oneInstanceAnswer()));
        if (!openScenario("BCDossierViewController", state, server.baseURL())) return nullptr;
        // Null when the scenario fails to open or its screen is not a dossier page.
        screen = loadedScenarioScreen<BCDossierViewController>();
        if (screen) screen->setDelegate(delegate);
        return screen;
    }
    // True once at least that many article requests were made and the list controller exists and
    // is not syncing; listed(2), for example, waits for the second page's answer, with 20 passed
    // to runUntil.
    bool listed(std::size_t requests) {
        return runUntil(
            [&] {
                auto& articles = screen->articlesRemoteArrayController();
                return queries(ArticlesPath).size() >= requests && articles && !articles->isSyncing();
            },
            20);
    }
    long rows() { return screen->tableView()->numberOfRowsInSection(0); }
    // The load-more row counts as shown only when it is the section's single extra cell.
    bool moreCellShown() {
        auto section = screen->tableController()->descriptionForSectionAtIndex(0);
        auto cells = section ? section->extraCells() : std::vector<core::Ref<ui::TableViewCell>>{};
        return cells.size() == 1 && cells[0] == screen->moreArticlesCell();
    }
    // Scrolls first so the row has a cell to select.
    bool tapMore(long row) {
        return ui::testing::scrollTableToRow(host(), *screen->tableView(), ui::IndexPath(0, row)) &&
               ui::testing::selectRow(host(), *screen->tableView(), ui::IndexPath(0, row));
    }
    // The first of the four state views, 0 to 3, that is in a superview; null when none is.
    core::Ref<ui::View> viewShown() {
        for (long state : {0L, 1L, 2L, 3L})
            if (auto* view = screen->viewForState(state); view && view->superview())
                return std::static_pointer_cast<ui::View>(view->shared_from_this());
        return nullptr;
    }

    testsupport::FixtureServer server;
    core::Ref<BCInstance> instance;
    core::Ref<BCDossierViewController> screen;
    std::shared_ptr<DossierDelegate> delegate = std::make_shared<DossierDelegate>();
};

TEST_F(BCDossierTest, ADossierNotStoredIsReadShowsItsHeaderThenPagesUntilAShortOne) {
    server.answer(ArticlesPath, json(page(1, 15)));
    ASSERT_TRUE(openDossierScenario("data"));
    // Right after opening, the dossier read has not been answered yet.
    EXPECT_EQ(screen->state(), ui::ContentStateLoading) << "while the dossier is read";
    ASSERT_TRUE(listed(1));
    ASSERT_TRUE(runUntil([&] { return screen->state() == ui::ContentStateData; }));
    host().finishAnimations();
    EXPECT_EQ(queries("/world/api/get_info").size(), 1u);
    EXPECT_EQ(screen->headerTitleLabel()->text(), "Festival d'été : toute la programmation");
    EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->headerView());
    EXPECT_EQ(screen->subscribeButton()->title(), "S'abonner");
    EXPECT_EQ(viewShown(), screen->dataView());
    // 15 article rows plus the load-more row.
    EXPECT_EQ(rows(), 16) << "15 articles and the load-more row";
    EXPECT_TRUE(moreCellShown());
    // The first page starts at offset 0.
    EXPECT_EQ(queries(ArticlesPath).back().find("de=0") != std::string::npos, true) << queries(ArticlesPath).back();
    // The scenario's readiness is awaited too, and the header must still show the dossier's name
    // afterwards.
    ASSERT_TRUE(runUntilScenarioReady(20));
    EXPECT_EQ(screen->headerTitleLabel()->text(), "Festival d'été : toute la programmation");

    // A row goes to the delegate.
    ASSERT_TRUE(ui::testing::selectRow(host(), *screen->tableView(), ui::IndexPath(0, 2)));
    // Row 2 is the third article, and pages number articles from 1, so its identifier is 3.
    ASSERT_EQ(delegate->selected.size(), 1u);
    EXPECT_EQ(delegate->selected[0]->identifier(), core::Value(3));

    // Two quick taps on the load-more row list the next page once; a short
    // page ends the paging and takes the row away.
    server.answer(ArticlesPath, json(page(16, 4)));
    ASSERT_TRUE(tapMore(15));
    // A second select before the answer arrives; the request count below shows it adds no request.
    ASSERT_TRUE(ui::testing::selectRow(host(), *screen->tableView(), ui::IndexPath(0, 15)));
    ASSERT_TRUE(listed(2));
    // 15 earlier articles plus 4 new ones; a page of 4, shorter than 15, ends the paging, so no
    // load-more row follows.
    ASSERT_TRUE(runUntil([&] { return rows() == 19; }));
    // Drained so that any late duplicate request would be counted below.
    testsupport::drainMainLoop();
    EXPECT_EQ(queries(ArticlesPath).size(), 2u);
    // The second page starts after the 15 articles already shown.
    EXPECT_NE(queries(ArticlesPath).back().find("de=15"), std::string::npos) << queries(ArticlesPath).back();
    EXPECT_FALSE(moreCellShown());
    EXPECT_TRUE(screen->moreArticlesTitleLabel()->isHidden());
}

TEST_F(BCDossierTest, AFailedLaterPageKeepsTheRowsAlreadyShown) {
    server.answer(ArticlesPath, json(page(1, 15)));
    openDossier();
    ASSERT_TRUE(listed(1));
    ASSERT_TRUE(runUntil([&] { return rows() == 16; }));
    host().finishAnimations();
    // A server error for the next page.
    server.answer(ArticlesPath, json("{}", 500));
    ASSERT_TRUE(tapMore(15));
    ASSERT_TRUE(listed(2));
    testsupport::drainMainLoop();
    host().finishAnimations();
    EXPECT_EQ(screen->state(), ui::ContentStateData);
    EXPECT_EQ(viewShown(), screen->dataView());
    // The 15 articles stay, and the load-more row stays to try again.
    EXPECT_EQ(rows(), 16) << "the first page stays, with the load-more row to try again";
    EXPECT_TRUE(moreCellShown());
    EXPECT_FALSE(screen->moreArticlesTitleLabel()->isHidden());
    // The row's spinner is stopped and its title is visible again after the failure.
    EXPECT_FALSE(screen->moreArticlesActivityIndicator()->isAnimating());
}

TEST_F(BCDossierTest, AnEmptyDossierShowsTheNoDataState) {
    // A page of 0 articles.
    server.answer(ArticlesPath, json(page(1, 0)));
    openDossier();
    ASSERT_TRUE(listed(1));
    ASSERT_TRUE(runUntil([&] { return screen->state() == ui::ContentStateNoData; }));
    host().finishAnimations();
    EXPECT_EQ(viewShown(), screen->noDataView());
    // Its header stays: the dossier's name and the follow button, above the text.
    EXPECT_EQ(screen->headerView()->superview(), screen->noDataView().get());
    EXPECT_TRUE(screen->headerView()->window());
    EXPECT_TRUE(runUntil([&] { return !screen->headerTitleLabel()->text().empty(); }));
    EXPECT_EQ(screen->subscribeButton()->currentTitle(), "S'abonner");
    // The header's bottom edge lies at or above the no-data text's top edge.
    EXPECT_LE(screen->headerView()->frame().maxY(), screen->noDataLabel()->frame().minY());
}

TEST_F(BCDossierTest, AFailedReadShowsTheErrorStateAndListsNothing) {
    // The dossier read fails with a server error.
    server.answer("/world/api/get_info", json("{}", 500));
    openDossier();
    ASSERT_TRUE(runUntil([&] { return screen->state() == ui::ContentStateError; }));
    host().finishAnimations();
    EXPECT_EQ(viewShown(), screen->errorView());
    EXPECT_FALSE(screen->errorLabel()->text().empty());
    // Without a dossier no list controller is made, so no article request is ever sent.
    EXPECT_EQ(screen->articlesRemoteArrayController(), nullptr) << "no dossier, no list";
    EXPECT_TRUE(queries(ArticlesPath).empty());
}

TEST_F(BCDossierTest, ADossierAskedOfAHostThatRefusesTheConnectionShowsTheErrorState) {
    // The "error" scenario points the hosts at one that refuses the connection.
    ASSERT_TRUE(openDossierScenario("error"));
    ASSERT_TRUE(runUntilScenarioReady(20));
    host().finishAnimations();
    EXPECT_EQ(viewShown(), screen->errorView());
    EXPECT_EQ(screen->articlesRemoteArrayController(), nullptr) << "no dossier, no list";
    EXPECT_TRUE(matchesGolden("error"));
    keepSnapshot("error");
}

// The page as the program shows it (kestrel-screens BCDossierViewController
// data): the development server's dossier 501 and its articles.
class BCDossierProgramTest : public newstest::ProgramScenarioTest {};

TEST_F(BCDossierProgramTest, TheProgramsDossierIsTheGolden) {
    // Opened the way the program opens it, against the development server, so only general facts
    // are checked besides the golden.
    ASSERT_TRUE(openScenarioAsTheProgramDoes("BCDossierViewController", "data"));
    auto screen = loadedScenarioScreen<BCDossierViewController>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runUntilScenarioReady());
    host().finishAnimations();
    EXPECT_EQ(screen->state(), ui::ContentStateData);
    EXPECT_FALSE(screen->headerTitleLabel()->text().empty());
    EXPECT_GT(screen->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(matchesGolden("data"));
    keepSnapshot("data");
}

TEST_F(BCDossierTest, TheSubscribeButtonFollowsThroughTheDelegateAndReportsTheOutcome) {
    server.answer(ArticlesPath, json(page(1, 3)));
    openDossier();
    ASSERT_TRUE(listed(1));
    ASSERT_TRUE(runUntil([&] { return screen->state() == ui::ContentStateData; }));
    host().finishAnimations();
    auto button = screen->subscribeButton();

    // Status 0 is the accepted answer.
    server.answer("/like/api/add", json(newstest::statusAnswer("sess", core::Value(0))));
    ASSERT_TRUE(host().tap(*button));
    ASSERT_EQ(delegate->calls, std::vector<std::string>{"toggle"});
    EXPECT_EQ(delegate->toggled, screen->dossier());
    // While the request runs, the button is selected, shows the in-progress title and takes no
    // taps.
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(button->currentTitle(), "EN COURS ...");
    EXPECT_FALSE(button->isUserInteractionEnabled()) << "taps are ignored while the request runs";
    // Waits for the outcome call after "toggle".
    ASSERT_TRUE(runUntil([&] { return delegate->calls.size() == 2; }));
    EXPECT_EQ(delegate->calls.back(), "subscribed");
    EXPECT_EQ(queries("/like/api/add").size(), 1u);
    EXPECT_FALSE(button->isSelected());
    EXPECT_TRUE(button->isUserInteractionEnabled());
    EXPECT_EQ(button->currentTitle(), "SUPPRIMER");
    // A followed dossier's button shows an image in its normal state.
    EXPECT_NE(button->imageForState(ui::ControlStateNormal), nullptr) << "the cross";

    // A refused follow goes to the delegate; the button keeps its title.
    server.answer("/like/api/add", json(newstest::statusAnswer("sess", core::Value(-4), "Dossier inconnu")));
    // The second tap gets a refusal with status -4; calls then hold toggle and the failure, 4
    // entries in all.
    ASSERT_TRUE(host().tap(*button));
    ASSERT_TRUE(runUntil([&] { return delegate->calls.size() == 4; }));
    EXPECT_EQ(delegate->calls.back(), "subscribe failed");
    // A refused follow leaves the remove title from the earlier follow.
    EXPECT_EQ(button->currentTitle(), "SUPPRIMER");
    EXPECT_TRUE(button->isUserInteractionEnabled());

    // A followed dossier (it has a user) is unfollowed.
    auto context = newstest::newsContext();
    auto reader = context->insertNewObject("User");
    reader->setValueForKey(core::Value(newstest::ReaderIdentifier), "identifier");
    // Giving the dossier a user makes it count as followed, so the next tap sends the delete
    // request.
    screen->dossier()->setValueForKey(core::Value(reader), "user");
    server.answer("/like/api/delete", json(newstest::statusAnswer("sess", core::Value(0))));
    ASSERT_TRUE(host().tap(*button));
    // Toggle and unsubscribed make 6 entries.
    ASSERT_TRUE(runUntil([&] { return delegate->calls.size() == 6; }));
    EXPECT_EQ(delegate->calls.back(), "unsubscribed");
    EXPECT_EQ(queries("/like/api/delete").size(), 1u);
    EXPECT_EQ(button->currentTitle(), "S'abonner");
    // Unfollowed, the button loses its image.
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal), nullptr);
}

}  // namespace

namespace {

TEST_F(BCDossierTest, TheHeaderPictureStretchesWhenPulledAndMovesUpAtHalfSpeed) {
    server.answer(ArticlesPath, json(page(1, 15)));
    openDossier();
    ASSERT_TRUE(listed(1));
    ASSERT_TRUE(runUntil([&] { return rows() == 16; }));
    host().finishAnimations();
    auto picture = screen->topImageView();
    screen->headerView()->layoutIfNeeded();
    // At rest the picture is 124 high and at the top.
    EXPECT_DOUBLE_EQ(picture->frame().size.height, 124);
    EXPECT_DOUBLE_EQ(picture->frame().origin.y, 0);

    // A pull of 40 stretches the height to 124 + 40 = 144.
    screen->tableView()->setContentOffset({0, -40});
    screen->headerView()->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(screen->imageViewHeightConstraint()->constant(), 144);
    EXPECT_DOUBLE_EQ(picture->frame().size.height, 144);
    EXPECT_DOUBLE_EQ(picture->frame().origin.y, 0) << "a pull leaves the top space as it was";

    // A scroll of 100 moves the picture up by half, to -50; the height keeps the 144 from the
    // pull.
    screen->tableView()->setContentOffset({0, 100});
    screen->headerView()->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(screen->imageViewTopSpaceConstraint()->constant(), -50);
    EXPECT_DOUBLE_EQ(picture->frame().origin.y, -50);
    EXPECT_DOUBLE_EQ(picture->frame().size.height, 144) << "a scroll up leaves the height as it was";
}

}  // namespace

namespace {

// A dossier already stored with its articles: the rows show at once, the
// first page is listed again, no read of the dossier.
TEST_F(BCDossierTest, AStoredDossierShowsItsStoredRowsAtOnceAndListsAgain) {
    server.answer(ArticlesPath, json(page(1, 3)));
    // Reads the dossier and its first page through the client before the page opens, so both are
    // stored.
    auto client = BCClient::sharedClient();
    bool read = false, listedBefore = false;
    client->readDossier(core::Value("501"), instance->hostURL(),
                        [&](const core::Value&, core::ErrorPtr) { read = true; });
    client->listArticlesFromDossiers({core::Value("501")}, instance->hostURL(), {},
                                     [&](const core::Value&, core::ErrorPtr) { listedBefore = true; });
    ASSERT_TRUE(runUntil([&] { return read && listedBefore; }));
    // Cleared so only the page's own requests are counted below.
    server.clearRequests();

    // The list read again answers with 4 articles.
    server.answer(ArticlesPath, json(page(1, 4)));
    openDossier();
    EXPECT_EQ(screen->state(), ui::ContentStateData) << "the stored rows show before any answer";
    // Before any answer, 3 stored articles show plus the load-more row.
    EXPECT_EQ(rows(), 4) << "3 stored articles and the load-more row";
    EXPECT_EQ(screen->headerTitleLabel()->text(), "Festival d'été : toute la programmation");
    ASSERT_TRUE(listed(1));
    // After the new page of 4, fewer than 15, the load-more row is gone and there are 4 rows.
    ASSERT_TRUE(runUntil([&] { return rows() == 4 && !moreCellShown(); }));
    // A stored dossier is not read again.
    EXPECT_TRUE(queries("/world/api/get_info").empty());
}

// Without the delegate's failure method, a refused follow shows the alert.
TEST_F(BCDossierTest, ARefusedFollowNotAnsweredByTheDelegateShowsTheAlert) {
    // The delegate no longer answers the failure methods, so the screen handles the refusal
    // itself.
    delegate->answersFailures = false;
    server.answer(ArticlesPath, json(page(1, 3)));
    openDossier();
    ASSERT_TRUE(listed(1));
    host().finishAnimations();
    server.answer("/like/api/add", json(newstest::statusAnswer("sess", core::Value(-4), "Dossier inconnu")));
    ASSERT_TRUE(host().tap(*screen->subscribeButton()));
    // Looks for an alert among the window's subviews.
    auto alert = [&]() -> core::Ref<ui::AlertView> {
        for (const auto& sub : screen->view()->window()->subviews())
            if (auto shown = std::dynamic_pointer_cast<ui::AlertView>(sub)) return shown;
        return nullptr;
    };
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->title(), "Échec de l'abonnement");
    EXPECT_EQ(alert()->message(), "Un problème est survenu");
    ASSERT_EQ(alert()->numberOfButtons(), 1);
    EXPECT_EQ(alert()->buttonTitleAtIndex(0), "Fermer");
    // Only the toggle reached the delegate; the refusal did not.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"toggle"});
    // With no earlier follow, the button goes back to the follow title.
    EXPECT_EQ(screen->subscribeButton()->currentTitle(), "S'abonner");
    EXPECT_TRUE(screen->subscribeButton()->isUserInteractionEnabled());
}

}  // namespace

namespace {

// A signed-in reader: the dossier is marked read once, on the instance's
// host; a follow links the dossier to the reader, so the next tap unfollows.
TEST_F(BCDossierTest, ASignedInReaderMarksTheDossierReadAndFollowsThenUnfollows) {
    using newstest::ReaderLogin;
    using newstest::ReaderPassword;
    auto signIn = json(newstest::statusAnswer("login_connect", core::Value(0)));
    // The session cookie is set for the parent domain, so it is sent to both test hosts.
    signIn.headers.emplace_back("Set-Cookie", std::string(newstest::SessionCookie) + "; Domain=brivo.test; Path=/");
    server.answer("/login/api/connect/", signIn);
    server.answer("/sess", json(newstest::envelope(newstest::userItem(), core::Value(1), "info")));
    bool signedIn = false;
    BCClient::sharedClient()->loginWithOptions({{BCClientLoginKey, ReaderLogin}, {BCClientPasswordKey, ReaderPassword}},
                                               [&](bool success, core::ErrorPtr) { signedIn = success; });
    // Waits for both the sign-in answer and the current user from the session read.
    ASSERT_TRUE(runUntil([&] { return signedIn && BCUser::currentUser(); }));

    server.answer("/dossier/tam/mark_read/argv/", json(newstest::statusAnswer("sess", core::Value(0))));
    server.answer(ArticlesPath, json(page(1, 3)));
    openDossier();
    ASSERT_TRUE(listed(1));
    ASSERT_TRUE(runUntil([&] { return !queries("/dossier/tam/mark_read/argv/").empty(); }));
    // Drained so a late second mark would still be counted below.
    testsupport::drainMainLoop();
    std::vector<testsupport::FixtureServer::Request> marks;
    for (const auto& request : server.requests())
        if (request.path == "/dossier/tam/mark_read/argv/") marks.push_back(request);
    ASSERT_EQ(marks.size(), 1u);
    // The mark names dossier 501 in the form body.
    EXPECT_EQ(newstest::formFields(marks[0].body).get("id_world_index"), core::Value("501"));
    // The mark goes to the instance's host, not the other test host.
    EXPECT_NE(marks[0].header("Host").value_or("").find("fr.brivo.test"), std::string::npos);

    server.answer("/like/api/add", json(newstest::statusAnswer("sess", core::Value(0))));
    server.answer("/like/api/delete", json(newstest::statusAnswer("sess", core::Value(0))));
    ASSERT_TRUE(host().tap(*screen->subscribeButton()));
    ASSERT_TRUE(runUntil([&] { return delegate->calls.size() == 2; }));
    EXPECT_EQ(delegate->calls.back(), "subscribed");
    // A follow links the dossier to the reader.
    EXPECT_NE(screen->dossier()->user(), nullptr);
    ASSERT_TRUE(host().tap(*screen->subscribeButton()));
    ASSERT_TRUE(runUntil([&] { return delegate->calls.size() == 4; }));
    EXPECT_EQ(delegate->calls.back(), "unsubscribed");
    // Unfollowing unlinks it again.
    EXPECT_EQ(screen->dossier()->user(), nullptr);
    EXPECT_EQ(queries("/like/api/add").size(), 1u);
    EXPECT_EQ(queries("/like/api/delete").size(), 1u);
    EXPECT_EQ(screen->subscribeButton()->currentTitle(), "S'abonner");
}

}  // namespace

// The kit's dossier page, signed out: its follow button opens the login,
// whose cancel brings the page back where it was (its header, its table
// and its scroll position), as often as it is done.
TEST_F(BCDossierTest, TheKitsPageComesBackInPlaceAfterTheLoginItsFollowButtonOpened) {
    server.answer(ArticlesPath, json(page(1, 15)));
    ASSERT_EQ(BCUser::currentUser(), nullptr);
    // The kit's page is opened while no reader is signed in.
    auto kitPage = BCBrivoDossierViewController::initWithDossier("501", instance, {});
    open(std::make_shared<BCMenuNavigationController>(kitPage));
    screen = kitPage->dossierViewController();
    ASSERT_TRUE(runUntil([&] { return screen->state() == ui::ContentStateData; }));
    host().finishAnimations();
    host().layout();
    // A view's bounds in window coordinates, so header and table places can be compared across
    // rounds.
    auto placeOf = [&](ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); };
    const gfx::Rect header = placeOf(*screen->headerView());
    const gfx::Rect table = placeOf(*screen->tableView());
    const gfx::Point offset = screen->tableView()->contentOffset();
    const double inset = screen->tableView()->contentInset().top;
    // Two rounds show the page comes back in place each time, not just once.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(host().tap(*screen->subscribeButton()));
        host().finishAnimations();
        // Signed out, the follow tap presents the login on the kit's page.
        auto* login = dynamic_cast<BCBrivoLoginViewController*>(kitPage->presentedViewController());
        ASSERT_TRUE(login);
        ASSERT_TRUE(host().tap(*login->loginViewController()->cancelButton()));
        host().finishAnimations();
        ASSERT_EQ(kitPage->presentedViewController(), nullptr);
        host().layout();
        // Header, table frame, scroll offset and top inset must all match their values from before
        // the login.
        EXPECT_EQ(placeOf(*screen->headerView()), header);
        EXPECT_EQ(placeOf(*screen->tableView()), table);
        EXPECT_EQ(screen->tableView()->contentOffset(), offset);
        EXPECT_EQ(screen->tableView()->contentInset().top, inset);
    }
}

// The kit's dossier page, signed out: its follow button opens the login; a
// reader who follows the dossier signs in there and the page's button then
// reads that they follow it, the sign-in itself following nothing.
TEST_F(BCDossierTest, AfterTheLoginItsFollowButtonOpenedThePageShowsTheReadersFollowing) {
    server.answer(ArticlesPath, json(page(1, 3)));
    auto signIn = json(newstest::statusAnswer("login_connect", core::Value(0)));
    signIn.headers.emplace_back("Set-Cookie", std::string(newstest::SessionCookie) + "; Domain=brivo.test; Path=/");
    server.answer("/login/api/connect/", signIn);
    server.answer("/sess", json(newstest::envelope(newstest::userItem(), core::Value(1), "info")));
    server.answer("/dossier/tam/mark_read/argv/", json(newstest::statusAnswer("sess", core::Value(0))));
    // The follows list names dossiers 501 and 502, so after sign-in the page's dossier counts as
    // followed.
    server.answer("/like/api/get_membre_world.json",
                  json(newstest::listAnswer({newstest::dossierItem(501), newstest::dossierItem(502)})));
    ASSERT_EQ(BCUser::currentUser(), nullptr);
    auto kitPage = BCBrivoDossierViewController::initWithDossier("501", instance, {});
    open(std::make_shared<BCMenuNavigationController>(kitPage));
    screen = kitPage->dossierViewController();
    ASSERT_TRUE(runUntil([&] { return screen->state() == ui::ContentStateData; }));
    EXPECT_EQ(screen->subscribeButton()->currentTitle(), "S'abonner");

    ASSERT_TRUE(host().tap(*screen->subscribeButton()));
    host().finishAnimations();
    auto* login = dynamic_cast<BCBrivoLoginViewController*>(kitPage->presentedViewController());
    ASSERT_TRUE(login);
    // Filling the login with the reader's credentials signs in and dismisses it.
    login->loginViewController()->fill(
        {{BCClientLoginKey, newstest::ReaderLogin}, {BCClientPasswordKey, newstest::ReaderPassword}});
    ASSERT_TRUE(runUntil([&] { return kitPage->presentedViewController() == nullptr; }));
    host().finishAnimations();
    // The button turns to the remove title once the follows are read.
    ASSERT_TRUE(runUntil([&] { return screen->subscribeButton()->currentTitle() == "SUPPRIMER"; }))
        << screen->subscribeButton()->currentTitle();
    EXPECT_NE(screen->dossier()->user(), nullptr);
    // Signing in reads the follows but sends no follow request.
    EXPECT_TRUE(queries("/like/api/add").empty()) << "the sign-in follows nothing";
    // The follows list is asked exactly once, with this query.
    EXPECT_EQ(queries("/like/api/get_membre_world.json"), std::vector<std::string>{"id_membre=42"});
}
