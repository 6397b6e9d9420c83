// The search in the headless host against the development server's search
// over its sample articles, typed character by character on the run loop's
// (manual) clock: one request per settled text, the header's texts by the
// number of results, no result for a 404, another failure shown as such, the
// search button and the emptied text cancelling a scheduled search, texts
// that must be escaped into the query, and the delegate's calls.
#include <gtest/gtest.h>

#include <cstdio>

#include "news/screens/search/BCSearchViewController.h"
#include "news/services/service/BCClient.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/sheets/ProgressHUD.h"
#include "platform/ui/testing/TableDrivers.h"
#include "platform/ui/testing/TextInputDrivers.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/news/screens/NewsProgramScenarioTest.h"
#include "tests/support/screens/ScenarioFixture.h"
#include "tools/devserver/DevServerNewsComments.h"

namespace {

constexpr const char* SearchPath = "/actu/mobile/search/";

class SearchDelegate : public BCSearchViewControllerDelegate {
public:
    int cancels = 0;
    std::vector<core::Ref<BCArticle>> selected;
    bool answersDidCancelSearchViewController() const override { return true; }
    void didCancelSearchViewController(BCSearchViewController&) override { ++cancels; }
    bool answersDidSelectArticle() const override { return true; }
    void didSelectArticle(BCSearchViewController&, const core::Ref<BCArticle>& article) override {
        selected.push_back(article);
    }
};

class BCSearchTest : public testsupport::ScenarioFixture {
protected:
    void SetUp() override {
        devserver::installNewsComments(server);
        net::HTTPFetcher::setConnectToForTesting(
            {server.connectToEntry("www.brivo.test"), server.connectToEntry("media.brivo.test")});
        BCClient::resetSharedClient();
    }
    void TearDown() override {
        testsupport::ScenarioFixture::TearDown();
        net::HTTPFetcher::setConnectToForTesting({});
        BCClient::resetSharedClient();
    }

    // The search as its scenario shows it, its bar in the kit's navigation
    // bar, the instance's data from this server, this test's
    // delegate in the scenario's place: "empty" (nothing searched yet) or
    // "results" ("e" typed and sent, its answer shown).
    bool openSearch(std::string_view state = "empty") {
        if (!openScenario("BCSearchViewController", state, server.baseURL(), [this](ui::ViewController& shown) {
                if (auto* screen = dynamic_cast<BCSearchViewController*>(&shown)) screen->setDelegate(delegate);
            }))
            return false;
        if (!runUntilScenarioReady(20)) return false;
        search = std::dynamic_pointer_cast<BCSearchViewController>(navigationController()->viewControllers().front());
        host().finishAnimations();
        return search != nullptr;
    }
    // Types `text` one character (a whole UTF-8 sequence) every `interval`
    // seconds of the clock.
    void typeSlowly(const std::string& text, double interval) {
        auto& field = *search->searchBar()->searchField();
        for (std::size_t at = 0; at < text.size();) {
            std::size_t length = 1;
            while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
                ++length;
            std::string character = text.substr(at, length);
            at += length;
            if (!field.isFirstResponder()) {
                ASSERT_TRUE(ui::testing::typeInto(host(), field, character));
            } else {
                ASSERT_TRUE(host().typeText(character));
            }
            testsupport::runFor(interval);
        }
    }
    void erase(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) ASSERT_TRUE(host().pressBackspace());
    }
    std::vector<std::string> queries() {
        std::vector<std::string> texts;
        for (const auto& request : server.requests())
            if (request.path == SearchPath) {
                for (const auto& [name, value] : fixtureserver::FixtureServer::formFields(request.query))
                    if (name == "q") texts.push_back(value);
            }
        return texts;
    }
    // Waits for the answer to the search in flight and the header's change.
    bool answered(std::size_t requestCount) {
        return runUntil(
            [&] {
                return queries().size() >= requestCount && !search->searchRemoteArrayController()->isSyncing() &&
                       search->searchHeaderTitleLabel()->text() != "RECHERCHE EN COURS POUR : " &&
                       search->searchHeaderTitleLabel()->alpha() == 1.0;
            },
            20);
    }
    long rows() { return search->resultTableView()->numberOfRowsInSection(0); }
    std::string title() { return search->searchHeaderTitleLabel()->text(); }

    testsupport::ScopedManualClock clock;
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    core::Ref<BCSearchViewController> search;
    std::shared_ptr<SearchDelegate> delegate = std::make_shared<SearchDelegate>();
};

TEST_F(BCSearchTest, TypedCharacterByCharacterItSearchesOncePerSettledText) {
    ASSERT_TRUE(openSearch());
    EXPECT_EQ(search->state(), ui::ContentStateError) << "nothing searched yet";
    EXPECT_TRUE(matchesGolden("empty"));

    typeSlowly("festival", 0.3);
    EXPECT_TRUE(queries().empty()) << "the text has not settled";
    EXPECT_EQ(search->state(), ui::ContentStateData);
    testsupport::runFor(BCSearchViewController::SearchDelay);
    ASSERT_TRUE(answered(1));
    host().finishAnimations();
    EXPECT_EQ(queries(), std::vector<std::string>{"festival"});
    EXPECT_EQ(title(), "RÉSULTAT POUR :");
    EXPECT_EQ(search->searchHeaderQueryLabel()->text(), "\"festival\"");
    EXPECT_EQ(rows(), 1);

    // A space settles on the same text: nothing new is asked.
    typeSlowly(" ", 1.0);
    EXPECT_EQ(queries().size(), 1u);

    // "e" matches the three sample articles.
    erase(9);
    host().finishAnimations();
    EXPECT_EQ(search->state(), ui::ContentStateError);
    typeSlowly("e", 0.1);
    // The results show again before the search answers: the table has its data source.
    EXPECT_EQ(search->state(), ui::ContentStateData);
    EXPECT_TRUE(search->resultTableView()->dataSource());
    EXPECT_EQ(rows(), 0) << "nothing left of the earlier search";
    testsupport::runFor(BCSearchViewController::SearchDelay);
    ASSERT_TRUE(answered(2));
    host().finishAnimations();
    EXPECT_EQ(queries().back(), "e");
    EXPECT_EQ(title(), "RÉSULTATS POUR :");
    EXPECT_EQ(rows(), 3) << "three results, no more cell after a short page";
}

TEST_F(BCSearchTest, TheResultsOfASentTextGoToTheDelegateWhenTapped) {
    ASSERT_TRUE(openSearch("results"));
    EXPECT_EQ(queries(), std::vector<std::string>{"e"});
    EXPECT_EQ(title(), "RÉSULTATS POUR :");
    EXPECT_EQ(search->searchHeaderQueryLabel()->text(), "\"e\"");
    EXPECT_EQ(rows(), 3) << "three results, no more cell after a short page";
    EXPECT_EQ(search->resultTableView()->dataSource(),
              std::dynamic_pointer_cast<ui::TableViewDataSource>(search->searchResultsTableController()));

    // A tapped result goes to the delegate; so does the cancel button.
    ASSERT_TRUE(ui::testing::selectRow(host(), *search->resultTableView(), ui::IndexPath(0, 0)));
    ASSERT_EQ(delegate->selected.size(), 1u);
    EXPECT_TRUE(ui::testing::pressCancelButton(host(), *search->searchBar()));
    EXPECT_EQ(delegate->cancels, 1);
}

// The results as the program shows them (kestrel-screens
// BCSearchViewController results): "e" sent to the development server's
// search, its three sample articles listed.
class BCSearchProgramTest : public newstest::ProgramScenarioTest {};

TEST_F(BCSearchProgramTest, TheProgramsResultsAreTheGolden) {
    ASSERT_TRUE(openScenarioAsTheProgramDoes("BCSearchViewController", "results"));
    ASSERT_TRUE(runUntilScenarioReady());
    host().finishAnimations();
    auto search = std::dynamic_pointer_cast<BCSearchViewController>(navigationController()->viewControllers().front());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->searchHeaderTitleLabel()->text(), "RÉSULTATS POUR :");
    EXPECT_EQ(search->searchHeaderQueryLabel()->text(), "\"e\"");
    EXPECT_EQ(search->resultTableView()->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(matchesGolden("results"));
    keepSnapshot("results");
}

TEST_F(BCSearchTest, ThirtyCharactersAtHumanSpeedSendOneRequest) {
    ASSERT_TRUE(openSearch());
    const std::string text = "les concerts au bord du lac et";
    ASSERT_EQ(text.size(), 30u);
    typeSlowly(text, 0.1);
    testsupport::runFor(BCSearchViewController::SearchDelay + 0.1);
    ASSERT_TRUE(answered(1));
    // At one character every 0.1 s no text but the last stays 0.8 s.
    // A text settles when the next character comes 0.8 s or more later, and
    // the last one always does.
    int settled = 1 + (0.1 >= BCSearchViewController::SearchDelay ? 29 : 0);
    std::printf("[ search ] 30 characters typed at one per 100 ms: %zu search request(s), %d settled text(s)\n",
                queries().size(), settled);
    EXPECT_EQ(queries().size(), static_cast<std::size_t>(settled));
    EXPECT_EQ(queries().front(), text);
}

TEST_F(BCSearchTest, EmptyingTheTextCancelsTheScheduledSearchAndTheSearchButtonTakesItsPlace) {
    ASSERT_TRUE(openSearch());
    typeSlowly("fes", 0.1);
    ASSERT_TRUE(search->scheduledSearchText());
    erase(3);
    EXPECT_EQ(search->state(), ui::ContentStateError);
    EXPECT_FALSE(search->scheduledSearchText());
    testsupport::runFor(2.0);
    EXPECT_TRUE(queries().empty()) << "the emptied text is not searched";

    typeSlowly("festival", 0.1);
    ASSERT_TRUE(host().pressReturn());
    testsupport::runFor(BCSearchViewController::HeaderAnimationDuration);
    ASSERT_TRUE(answered(1));
    testsupport::runFor(2.0);
    EXPECT_EQ(queries(), std::vector<std::string>{"festival"}) << "the search button replaced the scheduled search";
    EXPECT_EQ(title(), "RÉSULTAT POUR :");
}

TEST_F(BCSearchTest, AnotherFailureThanNoResultShowsTheError) {
    server.answer(SearchPath, newstest::json("{}", 500));
    ASSERT_TRUE(openSearch());
    typeSlowly("festival", 0.1);
    testsupport::runFor(BCSearchViewController::SearchDelay);
    ASSERT_TRUE(answered(1));
    host().finishAnimations();
    EXPECT_EQ(title(), "RECHERCHE IMPOSSIBLE POUR :");
    std::string shown;
    for (const auto& sub : navigationController()->view()->subviews())
        if (auto* hud = dynamic_cast<ui::ProgressHUD*>(sub.get())) shown = hud->detailsLabelText();
    EXPECT_EQ(shown, "Le service est indisponible pour le moment, réessayez plus tard.")
        << "the HUD gives the error's text";
    keepSnapshot("failure");
}

struct EscapedCase {
    const char* name;
    std::string text;
    const char* title;
};

class BCSearchEscapingTest : public BCSearchTest, public ::testing::WithParamInterface<EscapedCase> {};

TEST_P(BCSearchEscapingTest, TheTextReachesTheServiceAsTypedAndShowsResultsOrNoResult) {
    const auto& param = GetParam();
    ASSERT_TRUE(openSearch());
    typeSlowly(param.text, 0);
    testsupport::runFor(BCSearchViewController::SearchDelay);
    ASSERT_TRUE(answered(1));
    host().finishAnimations();
    ASSERT_EQ(queries().size(), 1u);
    EXPECT_EQ(queries().front(), param.text);
    EXPECT_EQ(title(), param.title);
    EXPECT_EQ(search->searchHeaderQueryLabel()->text(), "\"" + param.text + "\"");
}

INSTANTIATE_TEST_SUITE_P(Texts, BCSearchEscapingTest,
                         ::testing::Values(EscapedCase{"Quotes", "l'\"ete\"", "AUCUN RÉSULTAT POUR :"},
                                           EscapedCase{"ApostropheAndAccents", "d'été", "RÉSULTAT POUR :"},
                                           EscapedCase{"Percent", "100% %20 %zz", "AUCUN RÉSULTAT POUR :"},
                                           EscapedCase{"Slashes", "AC/DC ../../etc\\passwd", "AUCUN RÉSULTAT POUR :"},
                                           EscapedCase{"QueryCharacters", "a&q=b#c?d+e", "AUCUN RÉSULTAT POUR :"},
                                           EscapedCase{"Long", std::string(300, 'x'), "AUCUN RÉSULTAT POUR :"}),
                         [](const ::testing::TestParamInfo<EscapedCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

}  // namespace
