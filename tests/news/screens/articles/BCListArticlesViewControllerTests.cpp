// The article list in the headless host against a fixture server under the
// news hosts: the featured first article and the rows, paging by 15 until a
// short page, pull to refresh, a single article, a failed answer, the user's
// feed without a reader, and the articles handed to the delegate.
#include <gtest/gtest.h>

#include "libs/remoteimage/RIDiskImageCache.h"
#include "news/screens/articles/BCListArticlesViewController.h"
#include "news/services/model/BCMediaURL.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClient.h"
#include "news/services/resources/BCColors.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/sheets/ProgressHUD.h"
#include "platform/ui/testing/TableDrivers.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/news/screens/NewsProgramScenarioTest.h"
#include "tests/support/screens/ScenarioFixture.h"
#include "tools/devserver/DevServerNewsDossier.h"

namespace {

using newstest::json;

class ListDelegate : public BCListArticlesViewControllerDelegate {
public:
    std::vector<core::Ref<BCArticle>> selected;
    bool opensLogin = false;
    int loginsAsked = 0;
    void didSelectArticle(BCListArticlesViewController&, const core::Ref<BCArticle>& article) override {
        selected.push_back(article);
    }
    bool answersShouldLogin() const override { return opensLogin; }
    void shouldLogin(BCListArticlesViewController&) override { ++loginsAsked; }
};

// Articles first..first+count-1, each with a title long enough to wrap and
// an abstract.
std::string page(int first, int count) {
    return newstest::articlesPage(first, count, [](int n, core::Dictionary& item) {
        item.set("titre", "Article " + std::to_string(n) + " : le festival d'été ouvre ses portes ce week-end");
        item.set("resum", "Trois jours de concerts en plein air, des scènes dans toute la ville.");
    });
}

class BCListArticlesTest : public testsupport::ScenarioFixture {
protected:
    void SetUp() override {
        net::HTTPFetcher::setConnectToForTesting(
            {server.connectToEntry("www.brivo.test"), server.connectToEntry("fr.brivo.test")});
        BCClient::resetSharedClient();
        auto context = newstest::newsContext();
        instance = newstest::storedInstance();
        auto thema = context->insertNewObject("Thema");
        thema->setValueForKey(core::Value("10"), "identifier");
        thema->setValueForKey(core::Value("À la une"), "name");
        thema->setValueForKey(core::Value(std::static_pointer_cast<store::ManagedObject>(instance)), "instance");
        core::ErrorPtr error;
        ASSERT_TRUE(context->save(&error));
    }
    void TearDown() override {
        testsupport::ScenarioFixture::TearDown();
        net::HTTPFetcher::setConnectToForTesting({});
        BCClient::resetSharedClient();
    }

    std::vector<std::string> listQueries() {
        std::vector<std::string> queries;
        for (const auto& request : server.requests())
            if (request.path == "/actu/mobile/get_fil.json") queries.push_back(request.query);
        return queries;
    }
    core::Ref<BCListArticlesViewController> openList() {
        list = BCListArticlesViewController::initWithInstance(instance);
        list->setDelegate(delegate);
        open(list, {.navigation = true});
        // The bar as the kit's wrappers show it: the application's colour and
        // the instance's name.
        navigationController()->navigationBar()->setBarTintColor(bc_backgroundColor());
        list->setTitle(instance->name());
        return list;
    }
    // The list as its scenario makes it: the first instance this server
    // lists, its hosts moved to this server ("data"; "empty" lists its thema
    // 12) or to a host that refuses the connection ("error").
    core::Ref<BCListArticlesViewController> openListScenario(
        std::string_view state, std::function<void(ui::ViewController& screen)> standIns = {}) {
        server.answer("/actu/mobile/arbo/", json(newstest::oneInstanceAnswer()));
        if (!openScenario("BCListArticlesViewController", state, server.baseURL(), std::move(standIns))) return nullptr;
        list = loadedScenarioScreen<BCListArticlesViewController>();
        return list;
    }
    bool settled(std::size_t requests) {
        return runUntil([&] { return listQueries().size() >= requests && !list->remoteArrayController()->isSyncing(); },
                        20);
    }
    long rows() { return list->tableView()->numberOfRowsInSection(0); }
    bool moreCellShown() {
        auto section = list->tableController()->descriptionForSectionAtIndex(0);
        auto cells = section ? section->extraCells() : std::vector<core::Ref<ui::TableViewCell>>{};
        return cells.size() == 1 && cells[0] == list->moreArticlesCell();
    }
    std::size_t requestsTo(const std::string& path) {
        std::size_t n = 0;
        for (const auto& request : server.requests())
            if (request.path == path) ++n;
        return n;
    }
    // Signs the sample reader in through the shared client (its login
    // notification follows).
    bool signIn() {
        auto answer = json(newstest::statusAnswer("login_connect", core::Value(0)));
        answer.headers.emplace_back("Set-Cookie", std::string(newstest::SessionCookie) + "; Domain=brivo.test; Path=/");
        server.answer("/login/api/connect/", answer);
        server.answer("/sess", json(newstest::envelope(newstest::userItem(), core::Value(1), "info")));
        bool done = false;
        BCClient::sharedClient()->loginWithOptions(
            {{BCClientLoginKey, newstest::ReaderLogin}, {BCClientPasswordKey, newstest::ReaderPassword}},
            [&](bool success, core::ErrorPtr) { done = success; });
        return runUntil([&] { return done && BCUser::currentUser(); }, 60);
    }
    bool signOut() {
        bool done = false;
        BCClient::sharedClient()->logoutCompletion([&](bool success, core::ErrorPtr) { done = success; });
        return runUntil([&] { return done; }, 60);
    }
    // The picture of a row's cell: its image view's.
    static std::shared_ptr<ui::ImageView> rowPicture(const core::Ref<ui::TableViewCell>& cell) {
        std::vector<core::Ref<ui::View>> views{cell};
        while (!views.empty()) {
            auto view = views.back();
            views.pop_back();
            if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(view)) return picture;
            for (const auto& sub : view->subviews()) views.push_back(sub);
        }
        return nullptr;
    }
    std::size_t hudCount() {
        std::size_t n = 0;
        for (const auto& sub : navigationController()->view()->subviews())
            if (dynamic_cast<ui::ProgressHUD*>(sub.get())) ++n;
        return n;
    }

    testsupport::FixtureServer server;
    core::Ref<BCInstance> instance;
    core::Ref<BCListArticlesViewController> list;
    std::shared_ptr<ListDelegate> delegate = std::make_shared<ListDelegate>();
};

TEST_F(BCListArticlesTest, TheFirstArticleIsTheHeaderAndTheOthersAreRowsThenPagesUntilAShortOne) {
    server.answer("/actu/mobile/get_fil.json", json(page(1, 15)));
    ASSERT_TRUE(openListScenario("data"));
    ASSERT_TRUE(settled(1));
    ASSERT_TRUE(runUntil([&] { return list->state() == ui::ContentStateData && list->firstArticle(); }));
    ASSERT_TRUE(runUntilScenarioReady(20));
    host().finishAnimations();
    EXPECT_EQ(list->firstArticle()->identifier(), core::Value(1));
    EXPECT_EQ(list->tableView()->tableHeaderView(), list->headerView());
    EXPECT_EQ(list->headerTitleLabel()->text(), list->firstArticle()->title());
    EXPECT_EQ(rows(), 15) << "14 articles and the more cell";
    EXPECT_TRUE(moreCellShown());
    EXPECT_EQ(listQueries().back(), "id_thema=10&a=15&de=0&v=2");
    EXPECT_EQ(list->headerTitleLabel()->text(), "Article 1 : le festival d'été ouvre ses portes ce week-end");

    // The more cell asks for the next page; a short page ends the paging.
    server.answer("/actu/mobile/get_fil.json", json(page(16, 5)));
    auto more = ui::testing::scrollTableToRow(host(), *list->tableView(), ui::IndexPath(0, 14));
    ASSERT_TRUE(more);
    ASSERT_TRUE(ui::testing::selectRow(host(), *list->tableView(), ui::IndexPath(0, 14)));
    ASSERT_TRUE(settled(2));
    ASSERT_TRUE(runUntil([&] { return rows() == 19; }));
    EXPECT_EQ(listQueries().back(), "id_thema=10&a=15&de=15&v=2");
    EXPECT_TRUE(list->remoteArrayController()->hasRetrievedAll());
    EXPECT_FALSE(moreCellShown());
    EXPECT_TRUE(list->moreArticlesTitleLabel()->isHidden());

    // Pull to refresh goes back to the first page, which replaces the list.
    server.answer("/actu/mobile/get_fil.json", json(page(1, 15)));
    list->refreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    ASSERT_TRUE(settled(3));
    ASSERT_TRUE(runUntil([&] { return rows() == 15; }));
    EXPECT_EQ(listQueries().back(), "id_thema=10&a=15&de=0&v=2");
    EXPECT_FALSE(list->remoteArrayController()->hasRetrievedAll());
    EXPECT_TRUE(moreCellShown());
    EXPECT_FALSE(list->refreshControl()->isRefreshing());
}

// A pull to refresh that fails leaves the list as it was, and what it knew
// of more articles with it: a list of two with nothing more offers no
// "Plus d'articles"; a full page still offers it, and the offer brings the
// page after the one shown.
TEST_F(BCListArticlesTest, AFailedRefreshOffersMoreOnlyWhenThereIsMore) {
    struct Case {
        int articles;        // in the first answer
        bool more;           // offered after the failed refresh
        long rowsAfterMore;  // after tapping the offer: a short page of five more
    };
    const Case cases[] = {{2, false, 0}, {15, true, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.articles);
        server.clearRequests();
        server.answer("/actu/mobile/get_fil.json", json(page(1, c.articles)));
        ASSERT_TRUE(openList());
        ASSERT_TRUE(settled(1));
        ASSERT_TRUE(runUntil([&] { return rows() == c.articles - 1 + (c.more ? 1 : 0); })) << rows();
        ASSERT_EQ(moreCellShown(), c.more);

        server.answer("/actu/mobile/get_fil.json", json("{}", 500));
        list->refreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
        ASSERT_TRUE(settled(2));
        ASSERT_TRUE(runUntil([&] { return !list->refreshControl()->isRefreshing(); }));
        host().finishAnimations();
        EXPECT_EQ(list->state(), ui::ContentStateData) << "the articles stay";
        EXPECT_EQ(moreCellShown(), c.more);
        EXPECT_EQ(list->moreArticlesTitleLabel()->isHidden(), !c.more);
        EXPECT_EQ(rows(), c.articles - 1 + (c.more ? 1 : 0));
        if (!c.more) continue;

        server.answer("/actu/mobile/get_fil.json", json(page(16, 5)));
        // The failure's HUD, over the list while it shows, has left.
        ASSERT_TRUE(runUntil([&] { return hudCount() == 0; }, 20));
        long moreRow = rows() - 1;
        ASSERT_TRUE(ui::testing::scrollTableToRow(host(), *list->tableView(), ui::IndexPath(0, moreRow)));
        ASSERT_TRUE(ui::testing::selectRow(host(), *list->tableView(), ui::IndexPath(0, moreRow)));
        ASSERT_TRUE(settled(3));
        EXPECT_EQ(listQueries().back(), "id_thema=10&a=15&de=15&v=2") << "the page after the one shown";
        EXPECT_TRUE(runUntil([&] { return rows() == c.rowsAfterMore; })) << rows();
    }
}

// At a later start the stored articles show at once; until the first page
// answers, the load-more row turns its indicator rather than offering
// "Plus d'articles", and a short answer then takes the row away.
TEST_F(BCListArticlesTest, StoredArticlesShowNoLoadMoreOfferBeforeTheFirstAnswer) {
    server.answer("/actu/mobile/get_fil.json", json(page(1, 15)));
    ASSERT_TRUE(openList());
    ASSERT_TRUE(settled(1));
    ASSERT_TRUE(runUntil([&] { return list->state() == ui::ContentStateData && rows() == 15; }));

    server.answer("/actu/mobile/get_fil.json", json(page(1, 5)));
    ASSERT_TRUE(openList());
    EXPECT_EQ(list->state(), ui::ContentStateData) << "the stored articles, before any answer";
    EXPECT_TRUE(list->moreArticlesTitleLabel()->isHidden());
    EXPECT_TRUE(list->moreArticlesActivityIndicator()->isAnimating());
    ASSERT_TRUE(settled(2));
    ASSERT_TRUE(runUntil([&] { return !moreCellShown(); }));
    EXPECT_FALSE(list->moreArticlesActivityIndicator()->isAnimating());
}

// Every third article has a picture; rows reused as the list scrolls down
// and up again show the placeholder for an article without one, never the
// blank left where another article's picture was.
TEST_F(BCListArticlesTest, AnArticleWithoutPictureShowsThePlaceholderAlsoInAReusedRow) {
    server.answer("/actu/mobile/get_fil.json", json(newstest::articlesPage(1, 15, [](int n, core::Dictionary& item) {
                      if (n % 3 != 0) return;
                      item.set("id_galerie_media", 9001);
                      item.set("fingerprint_media", 3);
                  })));
    openList();
    ASSERT_TRUE(settled(1));
    ASSERT_TRUE(runUntil([&] { return rows() == 15; }));
    auto& table = *list->tableView();
    auto expectPlaceholders = [&](const char* where) {
        int checked = 0;
        for (const auto& path : table.indexPathsForVisibleRows()) {
            int article = static_cast<int>(path.row) + 2;  // the first article is the header
            if (article > 15 || article % 3 == 0) continue;
            auto cell = table.cellForRowAtIndexPath(path);
            ASSERT_TRUE(cell) << where;
            auto picture = rowPicture(cell);
            ASSERT_TRUE(picture) << where;
            EXPECT_TRUE(picture->image()) << where << ": article " << article << " shows a blank picture";
            ++checked;
        }
        EXPECT_GT(checked, 2) << where;
    };
    expectPlaceholders("at the top");
    ASSERT_TRUE(ui::testing::scrollTableToRow(host(), table, ui::IndexPath(0, 13)));
    host().finishAnimations();
    expectPlaceholders("at the end");
    ASSERT_TRUE(ui::testing::scrollTableToRow(host(), table, ui::IndexPath(0, 0)));
    host().finishAnimations();
    expectPlaceholders("back at the top");
}

// A pull to refresh that fails, the server's pictures failing too and the
// caches having let the pictures go (a memory warning, the disk's copies
// expired): the rows' and the header's pictures that showed keep showing,
// never the placeholder.
TEST_F(BCListArticlesTest, AFailedRefreshKeepsThePicturesShown) {
    net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("www.brivo.test"),
                                              server.connectToEntry("fr.brivo.test"),
                                              server.connectToEntry("media.brivo.test")});
    auto mediaPath = [](double width, int ratio) {
        return "/" + *BCMediaURL::mediaPath(core::Value("article"), core::Value(9001), core::Value(3),
                                            BCMediaURL::screenScale() * width, core::Value(ratio));
    };
    const std::string rowPath = mediaPath(100, 177), headerPath = mediaPath(640, 2);
    auto pictureData = gfx::Image::fromPixels(24, 24, 1, std::vector<std::uint32_t>(24 * 24, 0xffc81e1e))->pngData();
    newstest::Answer png;
    png.contentType = "image/png";
    png.body.assign(pictureData.begin(), pictureData.end());
    for (const auto& path : {rowPath, headerPath}) server.answer(path, png);
    server.answer("/actu/mobile/get_fil.json", json(newstest::articlesPage(1, 15, [](int, core::Dictionary& item) {
                      item.set("id_galerie_media", 9001);
                      item.set("fingerprint_media", 3);
                  })));
    openList();
    ASSERT_TRUE(settled(1));
    auto& table = *list->tableView();
    auto showsPicture = [](const std::shared_ptr<ui::ImageView>& view) {
        return view && view->image() && view->image()->pixelWidth() == 24;
    };
    auto allShowPictures = [&] {
        host().layout();
        auto paths = table.indexPathsForVisibleRows();
        if (paths.size() < 3 || !showsPicture(list->headerRemoteController()->imageView())) return false;
        for (const auto& path : paths)
            if (!showsPicture(rowPicture(table.cellForRowAtIndexPath(path)))) return false;
        return true;
    };
    ASSERT_TRUE(runUntil(allShowPictures, 20));

    for (const auto& path : {rowPath, headerPath, std::string("/actu/mobile/get_fil.json")})
        server.answer(path, json("{}", 500));
    ui::Application::sharedApplication()->receiveMemoryWarning();
    for (const auto& path : {rowPath, headerPath})
        RIDiskImageCache::sharedCache()->removeImageForURL(*core::URL::parse("http://media.brivo.test" + path));
    list->refreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    ASSERT_TRUE(settled(2));
    ASSERT_TRUE(runUntil([&] { return !list->refreshControl()->isRefreshing(); }));
    testsupport::drainMainLoop();
    host().finishAnimations();
    EXPECT_TRUE(showsPicture(list->headerRemoteController()->imageView())) << "the header's picture";
    for (const auto& path : table.indexPathsForVisibleRows())
        EXPECT_TRUE(showsPicture(rowPicture(table.cellForRowAtIndexPath(path)))) << "row " << path.row;
}

// A person's pull on the table, on page 3: the toolkit's pull driver, or a
// plain 400-point drag down from the top of the table. The refresh control
// starts, the first page is asked again and replaces the three pages, and
// the control ends.
enum class Pull { Driver, Drag400 };

class BCListArticlesPullTest : public BCListArticlesTest, public testing::WithParamInterface<Pull> {};

TEST_P(BCListArticlesPullTest, APullOnPageThreeListsTheFirstPageAgain) {
    server.answer("/actu/mobile/get_fil.json", json(page(1, 15)));
    openList();
    ASSERT_TRUE(settled(1));
    ASSERT_TRUE(runUntil([&] { return rows() == 15; }));
    for (int next : {16, 31}) {
        server.answer("/actu/mobile/get_fil.json", json(page(next, 15)));
        long more = rows() - 1;
        ASSERT_TRUE(ui::testing::selectRow(host(), *list->tableView(), ui::IndexPath(0, more)));
        ASSERT_TRUE(settled(next == 16 ? 2 : 3));
        ASSERT_TRUE(runUntil([&] { return rows() == next + 14; })) << rows();
    }
    EXPECT_EQ(listQueries().back(), "id_thema=10&a=15&de=30&v=2");

    int refreshes = 0;
    list->refreshControl()->addHandler(ui::ControlEventValueChanged, [&](ui::Control&) { ++refreshes; });
    server.answer("/actu/mobile/get_fil.json", json(page(1, 15)));
    auto& table = *list->tableView();
    table.setContentOffset(table.minimumContentOffset());  // scrolled back to the top
    host().layout();
    if (GetParam() == Pull::Driver) {
        EXPECT_TRUE(ui::testing::pullToRefresh(host(), table));
    } else {
        gfx::Rect onScreen = table.convertRectToView(table.bounds(), nullptr);
        host().drag({onScreen.midX(), onScreen.minY() + 10}, {onScreen.midX(), onScreen.minY() + 410}, 40);
        host().finishAnimations();
    }
    EXPECT_EQ(refreshes, 1);
    ASSERT_TRUE(settled(4));
    ASSERT_TRUE(runUntil([&] { return rows() == 15; })) << rows();
    EXPECT_EQ(listQueries().back(), "id_thema=10&a=15&de=0&v=2");
    EXPECT_TRUE(moreCellShown());
    EXPECT_FALSE(list->refreshControl()->isRefreshing());
}

INSTANTIATE_TEST_SUITE_P(Ways, BCListArticlesPullTest, testing::Values(Pull::Driver, Pull::Drag400),
                         [](const testing::TestParamInfo<Pull>& way) {
                             return std::string(way.param == Pull::Driver ? "Driver" : "Drag400");
                         });

TEST_F(BCListArticlesTest, AnotherActiveThemaReloadsTheSameOneDoesNot) {
    server.answer("/actu/mobile/get_fil.json", json(page(1, 3)));
    openList();
    ASSERT_TRUE(settled(1));
    auto context = newstest::newsContext();
    auto other = std::dynamic_pointer_cast<BCThema>(context->insertNewObject("Thema"));
    other->setValueForKey(core::Value("11"), "identifier");
    other->setValueForKey(core::Value(std::static_pointer_cast<store::ManagedObject>(instance)), "instance");
    auto before = listQueries().size();
    instance->setActiveThema(instance->activeThema());
    testsupport::drainMainLoop();
    EXPECT_EQ(listQueries().size(), before) << "the thema already listed does not reload";
    instance->setActiveThema(other);
    ASSERT_TRUE(settled(before + 1));
    EXPECT_EQ(listQueries().back(), "id_thema=11&a=15&de=0&v=2");
}

TEST_F(BCListArticlesTest, ARowAndTheHeaderGoToTheDelegate) {
    server.answer("/actu/mobile/get_fil.json", json(page(1, 4)));
    openList();
    ASSERT_TRUE(settled(1));
    ASSERT_TRUE(runUntil([&] { return rows() == 3; }));
    host().finishAnimations();
    ASSERT_TRUE(ui::testing::selectRow(host(), *list->tableView(), ui::IndexPath(0, 1)));
    ASSERT_EQ(delegate->selected.size(), 1u);
    EXPECT_EQ(delegate->selected[0]->identifier(), core::Value(3));
    ASSERT_TRUE(host().tap(*list->buttonHeaderView()));
    ASSERT_EQ(delegate->selected.size(), 2u);
    EXPECT_EQ(delegate->selected[1]->identifier(), core::Value(1));
}

TEST_F(BCListArticlesTest, ASingleArticleShowsAsTheHeaderNeverTheErrorView) {
    server.answer("/actu/mobile/get_fil.json", json(page(1, 1)));
    openList();
    ASSERT_TRUE(settled(1));
    ASSERT_TRUE(runUntil([&] { return list->firstArticle() != nullptr; }));
    host().finishAnimations();
    EXPECT_EQ(list->state(), ui::ContentStateData);
    EXPECT_EQ(list->tableView()->tableHeaderView(), list->headerView());
    EXPECT_EQ(rows(), 0) << "no row under the header, no more cell after a short page";
    EXPECT_EQ(list->errorView()->superview(), nullptr);
}

// The scenario's failed list, asked of this server (in place of the host
// that refuses the connection), which answers an error: the error view, and
// the HUD with the service's message.
TEST_F(BCListArticlesTest, AFailedAnswerShowsTheErrorViewWithItsTextAndTheHUD) {
    server.answer("/actu/mobile/get_fil.json", json("{}", 500));
    ASSERT_TRUE(openListScenario("error", [&](ui::ViewController& screen) {
        if (auto* failing = dynamic_cast<BCListArticlesViewController*>(&screen))
            failing->instance()->setHostURL(core::URL::parse(server.baseURL()));
    }));
    ASSERT_TRUE(runUntilScenarioReady(20));
    host().finishAnimations();
    EXPECT_FALSE(listQueries().empty()) << "asked of this server";
    EXPECT_EQ(list->state(), ui::ContentStateError);
    EXPECT_EQ(list->errorLabel()->text(), "Mise à jour impossible, merci de ré-essayer ultérieurement...");
    EXPECT_NE(list->errorView()->superview(), nullptr);
    EXPECT_EQ(list->dataView()->superview(), nullptr);
    EXPECT_EQ(hudCount(), 1u);
}

// The list as the program shows it (kestrel-screens
// BCListArticlesViewController data | error): the development server's
// first instance and its articles, or its list asked of a host that
// refuses the connection, whose failure the error view and the HUD say.
class BCListArticlesProgramTest : public newstest::ProgramScenarioTest,
                                  public testing::WithParamInterface<const char*> {};

TEST_P(BCListArticlesProgramTest, TheProgramsListIsTheGolden) {
    const std::string state = GetParam();
    ASSERT_TRUE(openScenarioAsTheProgramDoes("BCListArticlesViewController", state));
    auto list = loadedScenarioScreen<BCListArticlesViewController>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(runUntilScenarioReady());
    host().finishAnimations();
    if (state == "error") {
        EXPECT_EQ(list->state(), ui::ContentStateError);
        EXPECT_FALSE(list->errorLabel()->text().empty());
        EXPECT_EQ(list->dataView()->superview(), nullptr);
    } else {
        EXPECT_EQ(list->state(), ui::ContentStateData);
        ASSERT_TRUE(list->firstArticle());
        EXPECT_EQ(list->headerTitleLabel()->text(), list->firstArticle()->title());
        const auto& picture = list->headerRemoteController();
        ASSERT_TRUE(picture && picture->imageView());
        EXPECT_TRUE(picture->imageView()->image()) << "the header's picture, from the development server";
    }
    EXPECT_TRUE(matchesGolden(state));
    keepSnapshot(state);
}

INSTANTIATE_TEST_SUITE_P(States, BCListArticlesProgramTest, testing::Values("data", "error"));

// An answer of no article is a success: the error view says there is
// nothing yet, without a HUD; only a failure says the update failed, and
// the text follows each answer while the view stays.
TEST_F(BCListArticlesTest, AnEmptyAnswerSaysThereIsNothingYetAndOnlyAFailureSaysItFailed) {
    constexpr const char* Empty = "Aucun article pour le moment.";
    constexpr const char* Failed = "Mise à jour impossible, merci de ré-essayer ultérieurement...";
    server.answer("/actu/mobile/get_fil.json", json(page(1, 0)));
    ASSERT_TRUE(openListScenario("empty"));
    ASSERT_TRUE(settled(1));
    ASSERT_TRUE(runUntilScenarioReady(20));
    host().finishAnimations();
    EXPECT_EQ(listQueries().front(), "id_thema=12&a=15&de=0&v=2");
    EXPECT_EQ(list->errorLabel()->text(), Empty);
    EXPECT_EQ(hudCount(), 0u);
    EXPECT_TRUE(matchesGolden("empty"));
    keepSnapshot("empty");

    const std::pair<newstest::Answer, const char*> answers[] = {{json("{}", 500), Failed}, {json(page(1, 0)), Empty}};
    for (std::size_t i = 0; i < std::size(answers); ++i) {
        server.answer("/actu/mobile/get_fil.json", answers[i].first);
        list->refreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
        ASSERT_TRUE(settled(2 + i));
        ASSERT_TRUE(runUntil([&] { return list->errorLabel()->text() == answers[i].second; }))
            << i << ": " << list->errorLabel()->text();
        EXPECT_EQ(list->state(), ui::ContentStateError);
    }
}

TEST_F(BCListArticlesTest, TheUsersFeedWithoutAReaderSaysSoWithoutAHUD) {
    auto feed = BCInstance::getOrCreateUserInstanceWithManagedObjectContext(newstest::newsContext());
    ASSERT_TRUE(feed);
    list = BCListArticlesViewController::initWithInstance(feed);
    open(list, {.navigation = true});
    ASSERT_TRUE(runUntil([&] { return list->state() == ui::ContentStateError; }));
    host().finishAnimations();
    EXPECT_EQ(list->errorLabel()->text(), "Aucun article disponible, vous n'êtes pas connecté");
    EXPECT_EQ(hudCount(), 0u);
    EXPECT_TRUE(listQueries().empty());
}

// The signed-out feed offers the way in, for a host that opens the login
// (the kit's page does; the radio's wrapper does not); signed in, the offer
// goes.
TEST_F(BCListArticlesTest, TheUsersFeedWithoutAReaderOffersTheLoginWhereTheHostOpensIt) {
    auto feed = BCInstance::getOrCreateUserInstanceWithManagedObjectContext(newstest::newsContext());
    for (bool opensLogin : {false, true}) {
        SCOPED_TRACE(opensLogin ? "a host that opens the login" : "a host without login");
        delegate = std::make_shared<ListDelegate>();
        delegate->opensLogin = opensLogin;
        list = BCListArticlesViewController::initWithInstance(feed);
        list->setDelegate(delegate);
        open(list, {.navigation = true});
        ASSERT_TRUE(runUntil([&] { return list->state() == ui::ContentStateError; }));
        host().finishAnimations();
        const auto& button = list->loginButton();
        EXPECT_EQ(button && button->superview() == list->errorView().get(), opensLogin);
        if (opensLogin) {
            ASSERT_TRUE(button);
            EXPECT_EQ(button->currentTitle(), "SE CONNECTER");
            ASSERT_TRUE(host().tap(*list->loginButton()));
            EXPECT_EQ(delegate->loginsAsked, 1);
        }
    }
    server.answer("/like/api/get_membre_world.json", json(newstest::listAnswer({})));
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(runUntil([&] {
        return list->state() == ui::ContentStateError &&
               list->errorLabel()->text() != "Aucun article disponible, vous n'êtes pas connecté";
    }));
    EXPECT_EQ(list->loginButton()->superview(), nullptr) << "a signed-in reader follows no dossier yet";
}

// The user's feed follows the session: a login reloads it at once with the
// reader (a new controller, the reader's dossiers, then their articles); a
// logout reloads it without one (the not-signed-in text, no HUD).
TEST_F(BCListArticlesTest, LoginAndLogoutReloadTheUsersFeedWithTheNewReader) {
    constexpr const char* FeedPath = "/actu/mobile/get_fil.json/argv/id_world_index/501";
    auto feed = BCInstance::getOrCreateUserInstanceWithManagedObjectContext(newstest::newsContext());
    list = BCListArticlesViewController::initWithInstance(feed);
    list->setDelegate(delegate);
    open(list, {.navigation = true});
    ASSERT_TRUE(runUntil([&] { return list->state() == ui::ContentStateError; }));
    auto anonymous = list->remoteArrayController();

    server.answer("/like/api/get_membre_world.json", json(newstest::listAnswer({newstest::dossierItem(501)})));
    server.answer(FeedPath, json(newstest::articlesPage(1, 4)));
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(runUntil([&] {
        return list->state() == ui::ContentStateData && list->rowsController() &&
               list->tableView()->numberOfRowsInSection(0) == 3;
    }));
    host().finishAnimations();
    EXPECT_NE(list->remoteArrayController(), anonymous) << "a controller made with the reader";
    EXPECT_EQ(requestsTo("/like/api/get_membre_world.json"), 1u);
    EXPECT_EQ(requestsTo(FeedPath), 1u);
    ASSERT_TRUE(list->firstArticle());
    EXPECT_EQ(list->firstArticle()->identifier(), core::Value(1));
    EXPECT_EQ(list->errorView()->superview(), nullptr);

    auto reader = list->remoteArrayController();
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(runUntil([&] { return list->state() == ui::ContentStateError; }));
    host().finishAnimations();
    EXPECT_NE(list->remoteArrayController(), reader) << "a controller made without a reader";
    EXPECT_EQ(list->errorLabel()->text(), "Aucun article disponible, vous n'êtes pas connecté");
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(hudCount(), 0u);
    EXPECT_EQ(requestsTo(FeedPath), 1u) << "nothing listed without a reader";
}

// The reader's feed on the development server's answers: all three
// followed dossiers at once, 15 articles, then "Plus d'articles" brings the
// last 5 and the list ends there, without a HUD.
TEST_F(BCListArticlesTest, TheReadersFeedPagesToItsEndQuietly) {
    devserver::installNewsDossier(server, [] { return std::time_t{1750000000}; });
    server.answer("/like/api/get_membre_world.json",
                  json(newstest::listAnswer(
                      {newstest::dossierItem(501), newstest::dossierItem(502), newstest::dossierItem(503)})));
    ASSERT_TRUE(signIn());
    auto feed = BCInstance::getOrCreateUserInstanceWithManagedObjectContext(newstest::newsContext());
    list = BCListArticlesViewController::initWithInstance(feed);
    open(list, {.navigation = true});
    ASSERT_TRUE(runUntil([&] { return rows() == 15 && !list->remoteArrayController()->isSyncing(); }));
    host().finishAnimations();
    EXPECT_TRUE(moreCellShown());
    constexpr const char* FeedPath = "/actu/mobile/get_fil.json/argv/id_world_index/501,502,503";
    std::size_t firstPages = requestsTo(FeedPath);
    EXPECT_GE(firstPages, 1u);

    ASSERT_TRUE(ui::testing::scrollTableToRow(host(), *list->tableView(), ui::IndexPath(0, 14)));
    ASSERT_TRUE(ui::testing::selectRow(host(), *list->tableView(), ui::IndexPath(0, 14)));
    ASSERT_TRUE(runUntil([&] { return rows() == 19 && !list->remoteArrayController()->isSyncing(); })) << rows();
    host().finishAnimations();
    EXPECT_TRUE(list->remoteArrayController()->hasRetrievedAll());
    EXPECT_FALSE(moreCellShown());
    EXPECT_EQ(list->state(), ui::ContentStateData);
    EXPECT_EQ(hudCount(), 0u);
    EXPECT_EQ(requestsTo(FeedPath), firstPages + 1);
}

// The reader's feed after a pull to refresh that fails, at the reader's
// dossiers or at their articles, with À la une's articles of a followed
// dossier stored beside it (its fetch matches them): the list shows what it
// showed before the refresh, the feed's own articles alone, and what it
// knew of more articles stays. All 20 shown offer nothing more; the first
// page alone (also after a good refresh of all 20) still offers "Plus
// d'articles" under its 15th, whose first tap, the server back, brings the
// page after the one shown.
struct FeedRefreshCase {
    const char* failing;  // the path whose failure fails the refresh
    bool allShown;        // all 20 articles shown before it, else the first 15
    bool goodRefresh;     // a refresh that succeeded (back to the first 15) before the failing one
};
void PrintTo(const FeedRefreshCase& c, std::ostream* out) {
    *out << c.failing << (c.allShown ? ", all shown" : ", first page shown") << (c.goodRefresh ? ", refreshed" : "");
}

class BCListArticlesFeedRefreshTest : public BCListArticlesTest, public testing::WithParamInterface<FeedRefreshCase> {};

TEST_P(BCListArticlesFeedRefreshTest, AFailedRefreshShowsWhatTheListShowed) {
    const FeedRefreshCase c = GetParam();
    constexpr const char* FeedPath = "/actu/mobile/get_fil.json/argv/id_world_index/501,502,503";
    constexpr int StoredBeside = 3;
    auto serverUp = [&] {
        server.clearAnswers();
        devserver::installNewsDossier(server, [] { return std::time_t{1750000000}; });
        server.answer("/like/api/get_membre_world.json",
                      json(newstest::listAnswer(
                          {newstest::dossierItem(501), newstest::dossierItem(502), newstest::dossierItem(503)})));
        server.answer("/actu/mobile/get_fil.json",
                      json(newstest::articlesPage(
                          1, StoredBeside, [](int, core::Dictionary& item) { item.set("id_world_index", 501); })));
    };
    serverUp();
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(openList());
    ASSERT_TRUE(settled(1));
    ASSERT_TRUE(runUntil([&] { return rows() == StoredBeside - 1; }));

    auto feed = BCInstance::getOrCreateUserInstanceWithManagedObjectContext(newstest::newsContext());
    list = BCListArticlesViewController::initWithInstance(feed);
    open(list, {.navigation = true});
    ASSERT_TRUE(runUntil([&] { return rows() == 15 && !list->remoteArrayController()->isSyncing(); })) << rows();
    if (c.allShown) {
        ASSERT_TRUE(ui::testing::scrollTableToRow(host(), *list->tableView(), ui::IndexPath(0, 14)));
        ASSERT_TRUE(ui::testing::selectRow(host(), *list->tableView(), ui::IndexPath(0, 14)));
        ASSERT_TRUE(runUntil([&] { return rows() == 19 && !list->remoteArrayController()->isSyncing(); }));
    }
    if (c.goodRefresh) {
        std::size_t before = requestsTo(FeedPath);
        list->refreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
        ASSERT_TRUE(runUntil([&] {
            return requestsTo(FeedPath) > before && !list->remoteArrayController()->isSyncing() &&
                   !list->refreshControl()->isRefreshing() && rows() == 15;
        })) << rows();
    }
    const bool more = !c.allShown || c.goodRefresh;
    ASSERT_EQ(moreCellShown(), more);

    server.answer(c.failing, json("{}", 500));
    std::size_t failedBefore = requestsTo(c.failing);
    list->refreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    ASSERT_TRUE(runUntil([&] {
        return requestsTo(c.failing) > failedBefore && !list->remoteArrayController()->isSyncing() &&
               !list->refreshControl()->isRefreshing();
    }));
    host().finishAnimations();
    EXPECT_EQ(list->state(), ui::ContentStateData) << "the articles stay";
    EXPECT_EQ(moreCellShown(), more);
    EXPECT_EQ(list->moreArticlesTitleLabel()->isHidden(), !more);
    const long shown = more ? 15 : 20;
    EXPECT_EQ(rows(), shown - 1 + (more ? 1 : 0)) << "the feed's own articles, the header's aside";
    for (const auto& object : list->remoteArrayController()->arrangedObjects())
        EXPECT_GE(object.objectAs<BCArticle>()->identifier().integerValue(), devserver::FirstDossierArticle)
            << "none of À la une's";
    if (!more) return;

    // The server back: the first tap brings the last five articles.
    serverUp();
    ASSERT_TRUE(runUntil([&] { return hudCount() == 0; }, 20));
    long moreRow = rows() - 1;
    ASSERT_TRUE(ui::testing::scrollTableToRow(host(), *list->tableView(), ui::IndexPath(0, moreRow)));
    ASSERT_TRUE(ui::testing::selectRow(host(), *list->tableView(), ui::IndexPath(0, moreRow)));
    EXPECT_TRUE(runUntil([&] { return rows() == 19 && !list->remoteArrayController()->isSyncing(); })) << rows();
    std::string lastFeedQuery;
    for (const auto& request : server.requests())
        if (request.path == FeedPath) lastFeedQuery = request.query;
    EXPECT_EQ(lastFeedQuery, "a=15&de=15&v=2") << "the page after the one shown";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, BCListArticlesFeedRefreshTest,
    testing::Values(FeedRefreshCase{"/like/api/get_membre_world.json", true, false},
                    FeedRefreshCase{"/actu/mobile/get_fil.json/argv/id_world_index/501,502,503", true, false},
                    FeedRefreshCase{"/like/api/get_membre_world.json", false, false},
                    FeedRefreshCase{"/actu/mobile/get_fil.json/argv/id_world_index/501,502,503", false, false},
                    FeedRefreshCase{"/actu/mobile/get_fil.json/argv/id_world_index/501,502,503", true, true}),
    [](const testing::TestParamInfo<FeedRefreshCase>& c) {
        return std::string(c.param.goodRefresh ? "AllShownThenRefreshed"
                           : c.param.allShown  ? "AllShown"
                                               : "FirstPageShown") +
               (std::string_view(c.param.failing).find("membre") != std::string_view::npos ? "DossiersFail"
                                                                                           : "ArticlesFail");
    });

// À la une after the reader's feed stored its followed dossier's articles,
// which belong to À la une's thema too: a pull to refresh that fails shows
// the two articles À la une showed, never the dossier's mixed in by date.
TEST_F(BCListArticlesTest, AFailedRefreshKeepsToTheListsOwnArticles) {
    devserver::installNewsDossier(server, [] { return std::time_t{1750000000}; });
    server.answer("/like/api/get_membre_world.json", json(newstest::listAnswer({newstest::dossierItem(501)})));
    ASSERT_TRUE(signIn());
    auto feed = BCInstance::getOrCreateUserInstanceWithManagedObjectContext(newstest::newsContext());
    list = BCListArticlesViewController::initWithInstance(feed);
    open(list, {.navigation = true});
    ASSERT_TRUE(runUntil([&] { return rows() == 15 && !list->remoteArrayController()->isSyncing(); })) << rows();

    server.answer("/actu/mobile/get_fil.json", json(page(1, 2)));
    ASSERT_TRUE(openList());
    ASSERT_TRUE(runUntil([&] {
        return !listQueries().empty() && !list->remoteArrayController()->isSyncing() && rows() == 1;
    })) << rows();

    server.answer("/actu/mobile/get_fil.json", json("{}", 500));
    std::size_t before = listQueries().size();
    list->refreshControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    ASSERT_TRUE(settled(before + 1));
    ASSERT_TRUE(runUntil([&] { return !list->refreshControl()->isRefreshing(); }));
    host().finishAnimations();
    EXPECT_EQ(list->state(), ui::ContentStateData);
    EXPECT_EQ(rows(), 1) << "the header and one row, as before the refresh";
    EXPECT_FALSE(moreCellShown());
    ASSERT_TRUE(list->firstArticle());
    EXPECT_EQ(list->firstArticle()->identifier(), core::Value(1));
}

// On an instance's own articles a login or a logout changes nothing.
TEST_F(BCListArticlesTest, LoginAndLogoutLeaveAnInstancesArticlesAlone) {
    server.answer("/actu/mobile/get_fil.json", json(page(1, 4)));
    openList();
    ASSERT_TRUE(settled(1));
    testsupport::drainMainLoop();
    auto controller = list->remoteArrayController();
    auto before = listQueries().size();
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(signOut());
    testsupport::drainMainLoop();
    EXPECT_EQ(listQueries().size(), before);
    EXPECT_EQ(list->remoteArrayController(), controller);
    EXPECT_EQ(list->state(), ui::ContentStateData);
}

}  // namespace
