// The article page in the headless host (the web view's recording engine
// keeps the HTML): a complete stored article shows at once at the news
// host, the page's links (a table of links and what each does: only http and
// https leave, a local link without an article number opens nothing), a
// hostile dossier identifier handed to the page's script as a JSON string,
// and an article without a dossier that ends its loading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "news/screens/article/BCDetailsArticleViewController.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCThema.h"
#include "news/services/service/BCClient.h"
#include "platform/core/formats/JSON.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/core/Application.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/screens/ScreenFixture.h"

namespace {

class Host : public BCDetailsArticleViewControllerDelegate {
public:
    std::vector<std::string> events;
    void handleSubscriptionForDossier(const std::string& dossier) override { events.push_back("subscribe " + dossier); }
    void didSelectArticle(BCDetailsArticleViewController&, const core::Value& article) override {
        events.push_back("article " + article.description());
    }
    void didSelectDossier(BCDetailsArticleViewController&, const std::string& dossier) override {
        events.push_back("dossier " + dossier);
    }
};

core::Ref<store::ManagedObject> insert(const std::string& entity, const core::Dictionary& values) {
    auto object = newstest::newsContext()->insertNewObject(entity);
    for (const auto& [key, value] : values) object->setValueForKey(value, key.string());
    return object;
}
template <class T>
core::Value obj(const core::Ref<T>& object) {
    return core::Value(std::static_pointer_cast<store::ManagedObject>(object));
}

class BCDetailsArticleTest : public testsupport::ScreenFixture {
protected:
    void SetUp() override {
        net::HTTPFetcher::setConnectToForTesting(
            {server.connectToEntry("www.brivo.test"), server.connectToEntry("fr.brivo.test")});
        BCClient::resetSharedClient();
        auto instance = insert("Instance", {{"identifier", 1}, {"subDomain", "fr"}, {"domain", "brivo.test"}});
        thema = insert("Thema", {{"identifier", "10"}, {"instance", obj(instance)}});
    }
    void TearDown() override {
        testsupport::ScreenFixture::TearDown();
        net::HTTPFetcher::setConnectToForTesting({});
        BCClient::resetSharedClient();
    }
    core::Ref<BCArticle> storedArticle(const std::string& dossierIdentifier = "42") {
        auto article = std::dynamic_pointer_cast<BCArticle>(
            insert("Article", {{"identifier", 7}, {"title", "Le festival"}, {"thema", obj(thema)}}));
        insert("HTMLParagraph", {{"identifier", "p"},
                                 {"contentType", "p"},
                                 {"position", 0},
                                 {"content", "<b>Texte</b>"},
                                 {"article", obj(article)}});
        dossier = std::dynamic_pointer_cast<BCDossier>(
            insert("Dossier", {{"identifier", dossierIdentifier}, {"name", "Festivals"}}));
        article->setValueForKey(obj(dossier), "dossier");
        return article;
    }
    ui::RecordingWebViewEngine& engine() { return static_cast<ui::RecordingWebViewEngine&>(page->webView()->engine()); }
    void openPage(const core::Ref<BCArticle>& article) {
        page = BCDetailsArticleViewController::initWithArticle(article);
        page->setDelegate(hostDelegate);
        open(page, {.navigation = true});
        ASSERT_TRUE(runUntil([&] {
            return page->dataState() == BCDetailsArticleViewController::DataStateWeb && !engine().html().empty();
        }));
    }

    testsupport::FixtureServer server;
    core::Ref<store::ManagedObject> thema;
    core::Ref<BCDossier> dossier;
    core::Ref<BCDetailsArticleViewController> page;
    std::shared_ptr<Host> hostDelegate = std::make_shared<Host>();
};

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
    openPage(storedArticle());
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
        LinkCase{"FtpIsRefused", "ftp://example.com/file", ui::WebViewNavigationType::LinkClicked, "", ""},
        LinkCase{"FileIsRefused", "file:///etc/passwd", ui::WebViewNavigationType::LinkClicked, "", ""},
        LinkCase{"FormIsRefused", "https://example.com/post", ui::WebViewNavigationType::FormSubmitted, "", ""},
        LinkCase{"OtherLoadElsewhereIsRefused", "https://example.com/", ui::WebViewNavigationType::Other, "", ""}),
    [](const ::testing::TestParamInfo<LinkCase>& param) { return std::string(param.param.name); });

TEST_F(BCDetailsArticleTest, AHostileDossierIdentifierReachesTheScriptAsAString) {
    std::string hostile = "x\");document.title='pwned';//";
    openPage(storedArticle(hostile));
    server.answer("/like/api/add", newstest::json(newstest::statusAnswer("like_add", 1)));
    page->subscribeToDossier(hostile);
    ASSERT_EQ(page->shouldScrollToId(), hostile);
    // The follow state changes: the page renders again and scrolls back.
    dossier->setValueForKey(obj(insert("User", {{"identifier", 9}})), "user");
    ASSERT_TRUE(runUntil([&] { return !engine().evaluatedScripts().empty(); }));
    ASSERT_EQ(engine().evaluatedScripts().size(), 1u);
    EXPECT_EQ(engine().evaluatedScripts()[0], "scrollTo(" + core::JSON::write(core::Value(hostile)) + ")");
    EXPECT_EQ(engine().evaluatedScripts()[0], "scrollTo(\"x\\\");document.title='pwned';//\")");
    EXPECT_FALSE(page->shouldScrollToId());
    EXPECT_EQ(engine().html().find("\");document"), std::string::npos) << "the page holds the identifier escaped only";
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
    ASSERT_TRUE(runUntil([&] { return page->dataState() != BCDetailsArticleViewController::DataStateLoading; }, 20));
    EXPECT_EQ(page->dataState(), BCDetailsArticleViewController::DataStateWeb) << page->errorLabel()->text();
}

}  // namespace
