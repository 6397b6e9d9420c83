// The article page in the headless host (the web view's recording engine
// keeps the HTML), opened from its scenario (the first article of the first
// instance the test's server lists, the test's delegate handed to it) or, for
// a page of the test's own stored article, made here: a complete stored
// article shows at once at the news host, the page's links (a table of links
// and what each does: the web, mail, phone and message addresses leave, a
// local link without an article number opens nothing), what the page loads
// by itself (its frames, in their frames; nothing leaves, the page stays), a
// hostile dossier identifier handed to the page's script as a JSON string,
// and an article without a dossier that ends its loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "news/screens/article/BCArticleHTML.h"
#include "news/screens/article/BCDetailsArticleViewController.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCThema.h"
#include "news/services/service/BCClient.h"
#include "platform/core/formats/JSON.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/net/URLError.h"
#include "news/screens/article/BCLinkActivityItemProvider.h"
#include "news/screens/article/BCTextActivityItemProvider.h"
#include "news/screens/dossier/BCDossierViewController.h"
#include "news/services/model/BCUser.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/sheets/AlertView.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

class Host : public BCDetailsArticleViewControllerDelegate {
public:
    std::vector<std::string> events;
    bool answersSelections = true;
    bool answersFailures = true;
    bool answersHandleSubscriptionForDossier() const override { return true; }
    bool answersDidSelectArticle() const override { return answersSelections; }
    bool answersDidSelectDossier() const override { return answersSelections; }
    bool answersDidSucceedToSubscribe() const override { return true; }
    void didSucceedToSubscribeToDossier(BCDetailsArticleViewController&, const std::string& d) override {
        events.push_back("subscribed " + d);
    }
    bool answersDidFailToSubscribe() const override { return answersFailures; }
    void didFailToSubscribeToDossier(BCDetailsArticleViewController&, const std::string& d, core::ErrorPtr) override {
        events.push_back("subscribe failed " + d);
    }
    void handleSubscriptionForDossier(const std::string& dossier) override { events.push_back("subscribe " + dossier); }
    void didSelectArticle(BCDetailsArticleViewController&, const core::Value& article) override {
        events.push_back("article " + article.description());
    }
    void didSelectDossier(BCDetailsArticleViewController&, const std::string& dossier) override {
        events.push_back("dossier " + dossier);
    }
};

core::Ref<store::ManagedObject> insertDetailsObject(const std::string& entity, const core::Dictionary& values) {
    auto object = newstest::newsContext()->insertNewObject(entity);
    for (const auto& [key, value] : values) object->setValueForKey(value, key.string());
    return object;
}
template <class T>
core::Value detailsObjectValue(const core::Ref<T>& object) {
    return core::Value(std::static_pointer_cast<store::ManagedObject>(object));
}

class BCDetailsArticleTest : public testsupport::ScenarioFixture {
protected:
    void SetUp() override {
        net::HTTPFetcher::setConnectToForTesting(
            {server.connectToEntry("www.brivo.test"), server.connectToEntry("fr.brivo.test")});
        BCClient::resetSharedClient();
        auto instance = newstest::storedInstance();
        thema = insertDetailsObject("Thema", {{"identifier", "10"}, {"instance", detailsObjectValue(instance)}});
    }
    void TearDown() override {
        testsupport::ScenarioFixture::TearDown();
        net::HTTPFetcher::setConnectToForTesting({});
        BCClient::resetSharedClient();
    }
    core::Ref<BCArticle> storedArticle(const std::string& dossierIdentifier = "42") {
        auto article = std::dynamic_pointer_cast<BCArticle>(insertDetailsObject(
            "Article", {{"identifier", 7}, {"title", "Le festival"}, {"thema", detailsObjectValue(thema)}}));
        insertDetailsObject("HTMLParagraph", {{"identifier", "p"},
                                              {"contentType", "p"},
                                              {"position", 0},
                                              {"content", "<b>Texte</b>"},
                                              {"article", detailsObjectValue(article)}});
        dossier = std::dynamic_pointer_cast<BCDossier>(
            insertDetailsObject("Dossier", {{"identifier", dossierIdentifier}, {"name", "Festivals"}}));
        article->setValueForKey(detailsObjectValue(dossier), "dossier");
        return article;
    }
    ui::RecordingWebViewEngine& engine() { return static_cast<ui::RecordingWebViewEngine&>(page->webView()->engine()); }
    // The page as its scenario makes it: article 7 of dossier 501, the first
    // of the thema the first instance this server lists, read at the server
    // with its dossier; `paragraphs`, when given, its body as the server
    // writes it.
    void openScenarioPage(core::Array paragraphs = {}) {
        core::Value item = newstest::articleItem(7);
        if (!paragraphs.empty()) {
            core::Dictionary fields = item.dictionary();
            fields.set("tab_format", core::Value(core::Dictionary{{"data", core::Value(std::move(paragraphs))}}));
            item = core::Value(std::move(fields));
        }
        server.answer("/actu/mobile/arbo/", newstest::json(newstest::oneInstanceAnswer()));
        server.answer("/actu/mobile/get_fil.json", newstest::json(newstest::dataAnswer(core::Array{item})));
        server.answer("/actu/mobile/get_article/", newstest::json(newstest::envelope(item, core::Value(1), "article")));
        server.answer("/world/api/get_info",
                      newstest::json(newstest::envelope(newstest::dossierItem(501), core::Value(1), "world")));
        ASSERT_NE(openScenario("BCDetailsArticleViewController", "", server.baseURL(),
                               [this](ui::ViewController& screen) {
                                   if (auto* made = dynamic_cast<BCDetailsArticleViewController*>(&screen))
                                       made->setDelegate(hostDelegate);
                               }),
                  nullptr);
        ASSERT_TRUE(runUntil([&] {
            auto navigation = navigationController();
            if (!navigation || navigation->viewControllers().empty()) return false;
            page = std::dynamic_pointer_cast<BCDetailsArticleViewController>(navigation->viewControllers().front());
            return page && page->isViewLoaded() && page->dataState() == ui::ContentStateData &&
                   !engine().html().empty();
        })) << (page && page->errorLabel() ? page->errorLabel()->text() : "no page");
    }
    // A page of the test's own stored article, with the test's delegate.
    void openPage(const core::Ref<BCArticle>& article) {
        page = BCDetailsArticleViewController::initWithArticle(article);
        page->setDelegate(hostDelegate);
        open(page, {.navigation = true});
        ASSERT_TRUE(runUntil([&] { return page->dataState() == ui::ContentStateData && !engine().html().empty(); }));
    }

    testsupport::FixtureServer server;
    core::Ref<store::ManagedObject> thema;
    core::Ref<BCDossier> dossier;
    core::Ref<BCDetailsArticleViewController> page;
    std::shared_ptr<Host> hostDelegate = std::make_shared<Host>();
};

std::size_t requestsTo(testsupport::FixtureServer& server, const std::string& path) {
    std::size_t n = 0;
    for (const auto& request : server.requests())
        if (request.path == path) ++n;
    return n;
}

TEST_F(BCDetailsArticleTest, ACompleteStoredArticleShowsAtOnceAtTheNewsHost) {
    openPage(storedArticle());
    EXPECT_EQ(engine().baseURL().host(), "fr.brivo.test");
    EXPECT_NE(engine().html().find("<h1>Le festival</h1>"), std::string::npos);
    EXPECT_NE(engine().html().find("<p><b>Texte</b></p>"), std::string::npos);
    host().finishAnimations();
    keepSnapshot("BCDetailsArticleViewController", "page");
    if (const char* folder = std::getenv("UI_TEST_SNAPSHOT_DIR"))
        std::ofstream(std::string(folder) + "/BCDetailsArticleViewController.page.html") << engine().html();
}

struct LinkCase {
    const char* name;
    const char* url;
    ui::WebViewNavigationType type;
    const char* event;   // what the host hears ("" for nothing)
    const char* opened;  // what leaves for the system browser ("" for nothing)
};

class BCDetailsArticleLinkTest : public BCDetailsArticleTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(BCDetailsArticleLinkTest, WhatALinkDoes) {
    const auto& c = GetParam();
    openScenarioPage();
    auto app = ui::Application::sharedApplication();
    ASSERT_TRUE(app);
    std::size_t openedBefore = app->openedURLs().size();
    auto loadsBefore = engine().loadedURLs().size();
    auto url = core::URL::parse(c.url);
    ASSERT_TRUE(url) << c.url;
    EXPECT_FALSE(engine().followLink(*url, c.type)) << "no link loads inside the page";
    EXPECT_EQ(engine().loadedURLs().size(), loadsBefore);
    EXPECT_EQ(hostDelegate->events.empty() ? std::string() : hostDelegate->events.back(), c.event);
    std::string opened = app->openedURLs().size() > openedBefore ? app->openedURLs().back().absoluteString() : "";
    EXPECT_EQ(opened, c.opened);
}

INSTANTIATE_TEST_SUITE_P(
    Links, BCDetailsArticleLinkTest,
    ::testing::Values(
        LinkCase{"OpenDossier", "local://open?dossier=42", ui::WebViewNavigationType::LinkClicked, "dossier 42", ""},
        LinkCase{"EscapedDossier", "local://open?dossier=d%22%29%3B", ui::WebViewNavigationType::LinkClicked,
                 "dossier d\");", ""},
        LinkCase{"Subscribe", "local://subscribe?dossier=42", ui::WebViewNavigationType::LinkClicked, "subscribe 42",
                 ""},
        LinkCase{"RelatedArticle", "local://123", ui::WebViewNavigationType::LinkClicked, "article 123", ""},
        LinkCase{"NotANumberOpensNothing", "local://abc", ui::WebViewNavigationType::LinkClicked, "", ""},
        LinkCase{"SignedNumberOpensNothing", "local://-5", ui::WebViewNavigationType::LinkClicked, "", ""},
        LinkCase{"WebLeaves", "https://example.com/a?b=1", ui::WebViewNavigationType::LinkClicked, "",
                 "https://example.com/a?b=1"},
        LinkCase{"PlainWebLeaves", "http://example.com/", ui::WebViewNavigationType::LinkClicked, "",
                 "http://example.com/"},
        // Mail, phone and message addresses go to their programs, as on the
        // video site's page.
        LinkCase{"MailLeaves", "mailto:redaction@example.org?subject=Festival", ui::WebViewNavigationType::LinkClicked,
                 "", "mailto:redaction@example.org?subject=Festival"},
        LinkCase{"PhoneLeaves", "tel:+33100000000", ui::WebViewNavigationType::LinkClicked, "", "tel:+33100000000"},
        LinkCase{"MessageLeaves", "sms:+33600000000", ui::WebViewNavigationType::LinkClicked, "", "sms:+33600000000"},
        LinkCase{"JavascriptIsRefused", "javascript:alert(1)", ui::WebViewNavigationType::LinkClicked, "", ""},
        LinkCase{"FtpIsRefused", "ftp://example.com/file", ui::WebViewNavigationType::LinkClicked, "", ""},
        LinkCase{"FileIsRefused", "file:///etc/passwd", ui::WebViewNavigationType::LinkClicked, "", ""},
        LinkCase{"FormIsRefused", "https://example.com/post", ui::WebViewNavigationType::FormSubmitted, "", ""},
        LinkCase{"OtherLoadOfAFileIsRefused", "file:///etc/passwd", ui::WebViewNavigationType::Other, "", ""}),
    [](const ::testing::TestParamInfo<LinkCase>& param) { return std::string(param.param.name); });

// The frames the page's markup embeds (an external paragraph's, at the
// server or elsewhere) load inside, and a frame's own loads stay in its
// frame. The page itself moves nowhere by itself (a refresh to another
// address, to a frame's or to its own): the article stays, nothing leaves
// for the browser. The scenario's news host is the server.
TEST_F(BCDetailsArticleTest, ItsFramesLoadInTheirFramesAndThePageGoesNowhereByItself) {
    const std::string host = server.baseURL();
    auto external = [](int identifier, const std::string& html) {
        return core::Value(core::Dictionary{{"model", "pexterne"}, {"id_type", identifier}, {"data", html}});
    };
    openScenarioPage(core::Array{
        external(1, "<iframe width=\"560\" src=\"/embed/101.html?a=1&amp;b=2\"></iframe>"),
        external(2, "<IFRAME SRC='https://video.example.org/embed/7'></IFRAME>"),
        external(3, "<iframe data-src=\"https://tracker.example.net/\" src=https://player.example.com/v/3>")});
    ASSERT_NE(engine().html().find("video.example.org"), std::string::npos) << "the frames are in the page";
    const auto& app = ui::Application::sharedApplication();
    std::size_t openedBefore = app->openedURLs().size();
    const std::string html = engine().html();
    struct OtherCase {
        std::string url;
        bool frame;  // a frame's load, else the page's own move
        bool loadsInside;
    };
    const std::vector<OtherCase> cases{
        {host + "/embed/101.html?a=1&b=2", true, true},
        {"https://video.example.org/embed/7", true, true},
        {"https://player.example.com/v/3", true, true},
        // A frame's own moves stay in the frame.
        {"https://player.example.com/v/3", true, true},
        {"https://video.example.org/other", true, true},
        // A refresh of the page, to elsewhere, to the server, a frame's
        // site, or its own address once loaded.
        {"http://example.com/elsewhere", false, false},
        {host + "/actu/101.html", false, false},
        {"https://video.example.org/embed/7", false, false},
        {host, false, false},
        {host + "/", false, false},
        {"about:blank", false, false},
        {"file:///etc/passwd", false, false},
        {"data:text/html,x", false, false},
        {"ftp://example.com/file", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = *core::URL::parse(c.url);
        EXPECT_EQ(c.frame ? engine().frameLoads(url) : engine().pageNavigates(url), c.loadsInside);
    }
    EXPECT_EQ(app->openedURLs().size(), openedBefore) << app->openedURLs().back().absoluteString();
    EXPECT_EQ(engine().html(), html);
}

// The page moving itself to another address, as a refresh in its markup
// does: the recording engine asks as the window's engine asks, the page
// stays as it was, nothing leaves for the browser, and a log line says
// what was refused.
TEST_F(BCDetailsArticleTest, ARefreshToAnotherAddressIsRefusedAndThePageStays) {
    openScenarioPage();
    const auto& app = ui::Application::sharedApplication();
    std::size_t openedBefore = app->openedURLs().size();
    std::string html = engine().html();
    auto loadsBefore = engine().loadedURLs().size();
    testsupport::LogCapture log;
    EXPECT_FALSE(engine().pageNavigates(*core::URL::parse("http://example.com/moved")));
    EXPECT_EQ(engine().html(), html);
    EXPECT_EQ(engine().loadedURLs().size(), loadsBefore);
    EXPECT_EQ(page->dataState(), ui::ContentStateData);
    EXPECT_EQ(app->openedURLs().size(), openedBefore);
    EXPECT_TRUE(log.contains("http://example.com/moved")) << log.text();
}

// A reader who signs in afresh has no followed dossier in the store yet:
// the page asks which ones the reader follows, and its dossier block then
// reads "SUPPRIMER" for a followed dossier, never "S'abonner"; whether the
// reader signed in before the page opened or while it shows (to follow
// the dossier, say).
class BCDetailsArticleSignInTest : public BCDetailsArticleTest, public testing::WithParamInterface<bool> {
protected:
    bool signIn() {
        auto login = newstest::json(newstest::statusAnswer("login_connect", core::Value(0)));
        login.headers.emplace_back("Set-Cookie", std::string(newstest::SessionCookie) + "; Domain=brivo.test; Path=/");
        server.answer("/login/api/connect/", login);
        server.answer("/sess", newstest::json(newstest::envelope(newstest::userItem(), core::Value(1), "info")));
        bool signedIn = false;
        BCClient::sharedClient()->loginWithOptions(
            {{BCClientLoginKey, newstest::ReaderLogin}, {BCClientPasswordKey, newstest::ReaderPassword}},
            [&](bool success, core::ErrorPtr) { signedIn = success; });
        return runUntil([&] { return signedIn && BCUser::currentUser(); });
    }
};

TEST_P(BCDetailsArticleSignInTest, AFollowedDossierReadsSupprimerForAReaderJustSignedIn) {
    server.answer("/like/api/get_membre_world.json",
                  newstest::json(newstest::listAnswer({newstest::dossierItem(42), newstest::dossierItem(43)})));
    const bool signedInFirst = GetParam();
    if (signedInFirst) {
        ASSERT_TRUE(signIn());
    }
    openPage(storedArticle("42"));
    if (!signedInFirst) {
        EXPECT_NE(engine().html().find("abonner"), std::string::npos) << "nobody signed in: nothing followed";
        // The reader scrolled down to the dossier: the page rendered
        // afresh gives that place back, never the top.
        engine().setScriptResult("window.scrollY", "812.5");
        ASSERT_TRUE(signIn());
        ASSERT_TRUE(runUntil([&] {
            const auto& scripts = engine().evaluatedScripts();
            return std::find(scripts.begin(), scripts.end(), "window.scrollTo(0, 813)") != scripts.end();
        })) << testing::PrintToString(engine().evaluatedScripts());
    }
    ASSERT_TRUE(runUntil([&] { return engine().html().find("SUPPRIMER") != std::string::npos; }))
        << "the followed dossier offers to subscribe";
    EXPECT_EQ(engine().html().find("abonner"), std::string::npos);
    EXPECT_EQ(dossier->user(), BCUser::currentUser());
    EXPECT_EQ(requestsTo(server, "/like/api/get_membre_world.json"), 1u);
}

INSTANTIATE_TEST_SUITE_P(When, BCDetailsArticleSignInTest, testing::Bool(), [](const auto& param) {
    return std::string(param.param ? "BeforeThePageOpens" : "WhileThePageShows");
});

TEST_F(BCDetailsArticleTest, AHostileDossierIdentifierReachesTheScriptAsAString) {
    std::string hostile = "x\");document.title='pwned';//";
    openPage(storedArticle(hostile));
    server.answer("/like/api/add", newstest::json(newstest::statusAnswer("like_add", 1)));
    page->subscribeToDossier(hostile);
    ASSERT_EQ(page->shouldScrollToId(), hostile);
    // The follow state changes: the page renders again and scrolls back.
    dossier->setValueForKey(detailsObjectValue(insertDetailsObject("User", {{"identifier", 9}})), "user");
    // The reader's place is read first; once the page loaded it scrolls.
    ASSERT_TRUE(runUntil([&] { return engine().evaluatedScripts().size() == 2u; }));
    EXPECT_EQ(engine().evaluatedScripts()[0], "window.scrollY");
    EXPECT_EQ(engine().evaluatedScripts()[1], BCScrollToDossierScript(hostile));
    const std::string& script = engine().evaluatedScripts()[1];
    EXPECT_TRUE(script.ends_with(")(\"x\\\");document.title='pwned';//\")")) << script;
    EXPECT_FALSE(page->shouldScrollToId());
    EXPECT_EQ(engine().html().find("\");document"), std::string::npos) << "the page holds the identifier escaped only";
}

// A failed page load is only logged and the page stays; a web engine that
// cannot run at all (it would never show a page) has its French sentence,
// which names the path it cannot use, shown in the error view.
TEST_F(BCDetailsArticleTest, OnlyAWebEngineThatCannotRunShowsItsReason) {
    openScenarioPage();
    // The web view tells the page its load failed.
    page->didFailLoadWithError(*page->webView(),
                               core::Error::make(net::URLErrorDomain, net::URLErrorCannotConnectToHost, "hors ligne"));
    EXPECT_EQ(page->dataState(), ui::ContentStateData);

    const std::string sentence =
        "Les pages web ne peuvent pas s\u2019afficher : le chemin \u00ab /run/a,b/bus \u00bb "
        "contient un caract\u00e8re que le moteur web ne sait pas transmettre.";
    page->didFailLoadWithError(*page->webView(),
                               core::Error::make(ui::WebViewErrorDomain, ui::WebViewErrorEngineUnavailable, sentence,
                                                 "the session bus's socket has characters escaped"));
    EXPECT_EQ(page->dataState(), ui::ContentStateError);
    EXPECT_EQ(page->errorLabel()->text(), sentence);
}

// The web engine ends after the page showed: the error view says so in the
// screen's words, with a button; a tap on it shows the article again.
TEST_F(BCDetailsArticleTest, APageTheEngineLostSaysSoAndCanBeReadAgain) {
    openScenarioPage();
    ASSERT_TRUE(runUntil([&] { return page->isPageLoaded(); }));
    const std::string html = engine().html();
    std::size_t loads = engine().loadedURLs().size();
    EXPECT_FALSE(page->webView()->keepsFramesOut());
    engine().processEnds();
    EXPECT_EQ(page->dataState(), ui::ContentStateError);
    EXPECT_EQ(page->errorLabel()->text(), "L’article s’est arrêté en cours d’affichage.");
    ASSERT_FALSE(page->readAgainButton()->isHidden());
    EXPECT_EQ(page->readAgainButton()->currentTitle(), "Relire l’article");
    host().finishAnimations();
    ASSERT_TRUE(host().tap(*page->readAgainButton()));
    ASSERT_TRUE(runUntil([&] { return page->isPageLoaded(); }));
    EXPECT_EQ(page->dataState(), ui::ContentStateData);
    EXPECT_EQ(engine().html(), html);
    EXPECT_EQ(engine().loadedURLs().size(), loads + 1);
    // Read again without its frames: a frame may be what ended the engine.
    EXPECT_TRUE(page->webView()->keepsFramesOut());
    EXPECT_TRUE(page->readAgainButton()->isHidden());
}

TEST_F(BCDetailsArticleTest, AnArticleWithoutADossierEndsItsLoading) {
    auto item = newstest::articleItem(8).dictionary();
    item.remove("id_world_index");
    server.answer("/actu/mobile/get_article/",
                  newstest::json(newstest::envelope(core::Value(item), core::Value(1), "article")));
    auto instance =
        std::dynamic_pointer_cast<BCInstance>(thema->valueForKey("instance").objectAs<store::ManagedObject>());
    page = BCDetailsArticleViewController::initWithArticle(core::Value(8), instance);
    page->setDelegate(hostDelegate);
    open(page, {.navigation = true});
    ASSERT_TRUE(runUntil([&] { return page->dataState() != ui::ContentStateLoading; }));
    EXPECT_EQ(page->dataState(), ui::ContentStateData) << page->errorLabel()->text();
}

// A signed-in reader: the article is marked read once per page shown, on the
// article's site, however often the page renders again.
TEST_F(BCDetailsArticleTest, MarkReadIsSentOncePerArticleShown) {
    auto signIn = newstest::json(newstest::statusAnswer("login_connect", core::Value(0)));
    signIn.headers.emplace_back("Set-Cookie", std::string(newstest::SessionCookie) + "; Domain=brivo.test; Path=/");
    server.answer("/login/api/connect/", signIn);
    server.answer("/sess", newstest::json(newstest::envelope(newstest::userItem(), core::Value(1), "info")));
    bool signedIn = false;
    BCClient::sharedClient()->loginWithOptions(
        {{BCClientLoginKey, newstest::ReaderLogin}, {BCClientPasswordKey, newstest::ReaderPassword}},
        [&](bool success, core::ErrorPtr) { signedIn = success; });
    ASSERT_TRUE(runUntil([&] { return signedIn && BCUser::currentUser(); }));
    server.answer("/article/tam/mark_read/argv/", newstest::json(newstest::statusAnswer("sess", core::Value(0))));

    auto article = storedArticle();
    openPage(article);
    ASSERT_TRUE(runUntil([&] { return requestsTo(server, "/article/tam/mark_read/argv/") == 1; }));
    // The follow state changes twice: the page renders twice more.
    for (core::Value user : {detailsObjectValue(insertDetailsObject("User", {{"identifier", 9}})), core::Value()}) {
        auto loads = engine().loadedURLs().size();
        dossier->setValueForKey(user, "user");
        ASSERT_TRUE(
            runUntil([&] { return engine().loadedURLs().size() == loads + 1 && !page->webView()->isLoading(); }));
    }
    testsupport::drainMainLoop();
    EXPECT_EQ(requestsTo(server, "/article/tam/mark_read/argv/"), 1u);
    for (const auto& request : server.requests()) {
        if (request.path == "/article/tam/mark_read/argv/") {
            EXPECT_NE(request.header("Host").value_or("").find("fr.brivo.test"), std::string::npos);
        }
    }

    // Another page for the same article marks it again, once.
    page.reset();
    openPage(article);
    ASSERT_TRUE(runUntil([&] { return requestsTo(server, "/article/tam/mark_read/argv/") == 2; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(requestsTo(server, "/article/tam/mark_read/argv/"), 2u);
}

// A host that answers no selection: the screen pushes the related article's
// page, or the dossier's, on its own navigation stack.
TEST_F(BCDetailsArticleTest, SelectionsTheHostDoesNotAnswerArePushed) {
    hostDelegate->answersSelections = false;
    openScenarioPage();
    ASSERT_FALSE(engine().followLink(*core::URL::parse("local://123")));
    auto pushed = dynamic_cast<BCDetailsArticleViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(pushed) << "the related article's page";
    EXPECT_EQ(pushed->instance(), page->instance());
    host().finishAnimations();
    navigationController()->popViewController(false);
    host().finishAnimations();

    ASSERT_FALSE(engine().followLink(*core::URL::parse("local://open?dossier=42")));
    auto dossierPage = dynamic_cast<BCDossierViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(dossierPage) << "the dossier's page";
    EXPECT_EQ(dossierPage->instance(), page->instance());
    EXPECT_TRUE(hostDelegate->events.empty());
    // The dossier's page loads the dossier and its articles: they end while
    // this test's server answers, not in the next test (whose manual clock
    // stands still while a fetch is in flight).
    EXPECT_TRUE(runUntil([&] {
        return !dossierPage->dossierRemoteObjectController()->isSyncing() &&
               !dossierPage->articlesRemoteArrayController()->isSyncing();
    }));
}

// A refused follow that the host does not answer shows the alert; the next
// render of the page does not scroll.
TEST_F(BCDetailsArticleTest, ARefusedFollowNotAnsweredShowsTheAlert) {
    hostDelegate->answersFailures = false;
    openScenarioPage();
    server.answer("/like/api/add",
                  newstest::json(newstest::statusAnswer("sess", core::Value(-4), "Dossier inconnu"), 500));
    page->subscribeToDossier("501");
    auto alert = [&]() -> core::Ref<ui::AlertView> {
        for (const auto& sub : page->view()->window()->subviews())
            if (auto shown = std::dynamic_pointer_cast<ui::AlertView>(sub)) return shown;
        return nullptr;
    };
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->title(), "Échec de l'abonnement");
    EXPECT_EQ(alert()->message(), "Un problème est survenu");
    ASSERT_EQ(alert()->numberOfButtons(), 1);
    EXPECT_EQ(alert()->buttonTitleAtIndex(0), "Fermer");
    EXPECT_FALSE(page->shouldScrollToId());
    EXPECT_TRUE(hostDelegate->events.empty());
    EXPECT_NE(engine().html().find("S&#39;abonner"), std::string::npos) << "the page keeps its subscribe text";
}

// A flick further down hides the bar, a flick back up shows it, a slow drag
// released without momentum leaves it; leaving the page shows it again.
TEST_F(BCDetailsArticleTest, TheBarHidesWhileTheReaderFlicksDown) {
    openScenarioPage();
    host().finishAnimations();
    auto scroll = page->webView()->scrollView();
    scroll->setContentSize({375, 4000});
    auto nav = navigationController();
    gfx::Point centre{187, 400};
    host().drag(centre, {187, 200}, 3);
    host().finishAnimations();
    EXPECT_TRUE(nav->isNavigationBarHidden()) << "a flick down the page";
    host().drag({187, 300}, {187, 340}, 60);
    host().finishAnimations();
    EXPECT_TRUE(nav->isNavigationBarHidden()) << "a slow drag changes nothing";
    host().drag({187, 200}, {187, 400}, 3);
    host().finishAnimations();
    EXPECT_FALSE(nav->isNavigationBarHidden()) << "a flick back up";
    host().drag(centre, {187, 200}, 3);
    host().finishAnimations();
    ASSERT_TRUE(nav->isNavigationBarHidden());
    page->viewWillDisappear(false);
    EXPECT_FALSE(nav->isNavigationBarHidden()) << "shown again when the page goes";
}

struct ShareCase {
    const char* name;
    const char* type;
    bool withLink;
    const char* text;
    bool linkItem;
};

class BCShareItemsTest : public BCDetailsArticleTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(BCShareItemsTest, TheTextAndTheLinkPerKindOfSharing) {
    const auto& c = GetParam();
    auto article = storedArticle();
    auto instance = article->thema()->instance();
    instance->setValueForKey(core::Value("Brivo Actu"), "name");
    if (c.withLink) article->setValueForKey(core::Value("https://fr.brivo.test/actu/7"), "linkURLString");
    auto text = std::make_shared<BCTextActivityItemProvider>();
    text->setArticle(article);
    auto link = std::make_shared<BCLinkActivityItemProvider>();
    link->setArticle(article);
    EXPECT_EQ(text->placeholderItem(), core::Value(std::string()));
    EXPECT_TRUE(link->placeholderItem().isURL());
    std::string expected = c.text;
    for (auto at = expected.find("HOST"); at != std::string::npos; at = expected.find("HOST"))
        expected.replace(at, 4, instance->hostURL()->absoluteString());
    EXPECT_EQ(text->itemForActivityType(c.type), core::Value(expected));
    core::Value linkItem = link->itemForActivityType(c.type);
    if (c.linkItem && c.withLink)
        EXPECT_EQ(linkItem, core::Value(*core::URL::parse("https://fr.brivo.test/actu/7")));
    else
        EXPECT_TRUE(linkItem.isNil()) << linkItem.description();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BCShareItemsTest,
    ::testing::Values(
        ShareCase{"Facebook", ui::ActivityTypePostToFacebook, true,
                  "Vu sur Brivo Actu\n\"Le festival\"\n\nEn savoir plus : https://fr.brivo.test/actu/7\n", false},
        ShareCase{"FacebookWithoutLink", ui::ActivityTypePostToFacebook, false, "Vu sur Brivo Actu\n\"Le festival\"\n",
                  false},
        ShareCase{"Weibo", BCActivityTypePostToWeibo, true,
                  "Vu sur Brivo Actu\n\"Le festival\"\n\nEn savoir plus : https://fr.brivo.test/actu/7\n", true},
        ShareCase{"Twitter", ui::ActivityTypePostToTwitter, true, "Vu sur Brivo Actu \"Le festival\"\n", true},
        ShareCase{"Message", ui::ActivityTypeMessage, true, "Le festival", true},
        ShareCase{"Mail", ui::ActivityTypeMail, true,
                  "\"Le festival\"\n\nEn savoir plus : https://fr.brivo.test/actu/7\n\nL'application mobile de Brivo "
                  "Actu à télécharger sur HOST",
                  false},
        ShareCase{"MailWithoutLink", ui::ActivityTypeMail, false,
                  "\"Le festival\"\n\nL'application mobile de Brivo Actu à télécharger sur HOST", false},
        ShareCase{"Other", ui::ActivityTypeCopyToPasteboard, true, "Vu sur Brivo Actu", true}),
    [](const ::testing::TestParamInfo<ShareCase>& param) { return std::string(param.param.name); });

}  // namespace
