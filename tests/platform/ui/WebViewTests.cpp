// The web view over its recording engine: every navigation asks the
// delegate, a refused one never loads, loads finish on the run loop, and
// scripts answer what the test scripted.
#include <gtest/gtest.h>

#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/testing/TextInputDrivers.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/web/WebView.h"
#include "platform/ui/core/Window.h"
#include "tests/support/RunLoopDrivers.h"

namespace uitest {

// Writes down every call and refuses the URLs it is told to.
class WebJournal : public core::Object, public ui::WebViewDelegate {
    CORE_OBJECT(WebJournal)
public:
    std::vector<std::string> calls;
    std::vector<std::string> refused;

    bool shouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request,
                                    ui::WebViewNavigationType type) override {
        const std::string& url = request.url().absoluteString();
        calls.push_back("should " + url + " " + std::to_string(static_cast<int>(type)));
        return std::find(refused.begin(), refused.end(), url) == refused.end();
    }
    void didStartLoad(ui::WebView& web) override { calls.push_back("start " + web.request()->url().absoluteString()); }
    void didFinishLoad(ui::WebView& web) override {
        calls.push_back("finish " + web.request()->url().absoluteString());
    }
    void didFailLoadWithError(ui::WebView&, const core::ErrorPtr& error) override {
        calls.push_back("fail " + std::to_string(error->code()));
    }
};

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = std::make_shared<ui::ViewController>();
        window = host.makeWindow(controller);
        web = std::make_shared<ui::WebView>(gfx::Rect{0, 64, 375, 603});
        web->setDelegate(journal);
        controller->view()->addSubview(web);
    }
    static core::URL url(const char* text) { return *core::URL::parse(text); }
    void finishLoads() {
        ASSERT_TRUE(testsupport::runUntil([&] { return !web->isLoading(); }));
    }

    ui::HeadlessHost host;
    core::Ref<ui::ViewController> controller;
    core::Ref<ui::Window> window;
    core::Ref<ui::WebView> web;
    std::shared_ptr<WebJournal> journal = std::make_shared<WebJournal>();
};

TEST_F(WebViewTest, NavigationsAskTheDelegateAndRefusedOnesNeverLoad) {
    web->loadHTMLString("<a href='local://open?dossier=7'>d</a>", url("http://news.example/"));
    EXPECT_TRUE(web->isLoading());
    finishLoads();
    auto& engine = ui::testing::recordingEngine(*web);
    EXPECT_EQ(engine.html(), "<a href='local://open?dossier=7'>d</a>");
    EXPECT_EQ(engine.baseURL(), url("http://news.example/"));

    // A refused link: nothing starts, the page stays as it was.
    journal->refused = {"local://open?dossier=7"};
    EXPECT_FALSE(ui::testing::followWebLink(*web, url("local://open?dossier=7")));
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->request()->url(), url("http://news.example/"));
    EXPECT_EQ(engine.html(), "<a href='local://open?dossier=7'>d</a>");

    // An accepted one loads; going back and reloading ask with their kinds.
    EXPECT_TRUE(ui::testing::followWebLink(*web, url("http://news.example/a/2")));
    finishLoads();
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    finishLoads();
    EXPECT_EQ(web->request()->url(), url("http://news.example/"));
    journal->refused = {"http://news.example/"};
    web->reload();
    EXPECT_FALSE(web->isLoading());
    // A refused HTML string keeps the page shown.
    web->loadHTMLString("<p>other</p>", url("http://news.example/"));
    EXPECT_EQ(engine.loadedURLs(), (std::vector<core::URL>{url("http://news.example/"), url("http://news.example/a/2"),
                                                           url("http://news.example/")}));

    EXPECT_EQ(
        journal->calls,
        (std::vector<std::string>{
            "should http://news.example/ 5", "start http://news.example/", "finish http://news.example/",
            "should local://open?dossier=7 0", "should http://news.example/a/2 0", "start http://news.example/a/2",
            "finish http://news.example/a/2", "should http://news.example/ 2", "start http://news.example/",
            "finish http://news.example/", "should http://news.example/ 3", "should http://news.example/ 5"}));
}

TEST_F(WebViewTest, RequestsLoadAndFailuresReachTheDelegate) {
    auto& engine = ui::testing::recordingEngine(*web);
    engine.failLoadOfURL(url("http://video.example/"), core::Error::make("net", -1003, "host not found"));
    web->loadRequest(*net::URLRequest::requestWithURL(url("http://video.example/")));
    finishLoads();
    web->loadRequest(*net::URLRequest::requestWithURL(url("http://video.example/")));
    finishLoads();
    EXPECT_EQ(journal->calls,
              (std::vector<std::string>{"should http://video.example/ 5", "start http://video.example/", "fail -1003",
                                        "should http://video.example/ 5", "start http://video.example/",
                                        "finish http://video.example/"}));
    // A delegate that is gone is not called; the load still happens.
    journal.reset();
    EXPECT_TRUE(ui::testing::followWebLink(*web, url("http://video.example/next")));
    finishLoads();
}

// A delegate that counts loads for its spinner comes back to zero: a load
// cut short by another, or stopped, ends with a cancelled failure.
TEST_F(WebViewTest, EveryStartedLoadEndsOnce) {
    web->loadHTMLString("<p>one</p>", url("http://news.example/"));
    web->loadRequest(*net::URLRequest::requestWithURL(url("http://news.example/a/2")));
    finishLoads();
    web->loadRequest(*net::URLRequest::requestWithURL(url("http://news.example/a/3")));
    web->stopLoading();
    EXPECT_FALSE(web->isLoading());
    web->reload();
    web->reload();
    finishLoads();
    testsupport::runFor(0.05);  // nothing more comes
    EXPECT_EQ(journal->calls, (std::vector<std::string>{
                                  "should http://news.example/ 5", "start http://news.example/",
                                  "should http://news.example/a/2 5", "fail -999", "start http://news.example/a/2",
                                  "finish http://news.example/a/2", "should http://news.example/a/3 5",
                                  "start http://news.example/a/3", "fail -999", "should http://news.example/a/3 3",
                                  "start http://news.example/a/3", "should http://news.example/a/3 3", "fail -999",
                                  "start http://news.example/a/3", "finish http://news.example/a/3"}));
    EXPECT_EQ(ui::testing::recordingEngine(*web).loadedURLs(),
              (std::vector<core::URL>{url("http://news.example/a/2"), url("http://news.example/a/3")}));
}

TEST_F(WebViewTest, GoingBackToAnHTMLStringShowsItAgain) {
    auto& engine = ui::testing::recordingEngine(*web);
    web->loadHTMLString("<p>home</p>", url("http://news.example/"));
    finishLoads();
    ASSERT_TRUE(ui::testing::followWebLink(*web, url("http://news.example/a/2")));
    finishLoads();
    EXPECT_EQ(engine.html(), "");
    web->goBack();
    finishLoads();
    EXPECT_EQ(engine.html(), "<p>home</p>");
    EXPECT_EQ(engine.baseURL(), url("http://news.example/"));
    EXPECT_EQ(web->request()->url(), url("http://news.example/"));
    EXPECT_FALSE(web->canGoBack());
}

TEST_F(WebViewTest, ScrollViewFillsTheWebView) {
    ASSERT_TRUE(web->scrollView());
    EXPECT_EQ(web->scrollView()->superview(), web.get());
    web->setFrame({0, 0, 320, 400});
    EXPECT_EQ(web->scrollView()->frame(), (gfx::Rect{0, 0, 320, 400}));
}

TEST_F(WebViewTest, ScriptsAnswerTheirScriptedResults) {
    auto& engine = ui::testing::recordingEngine(*web);
    engine.setScriptResult("document.title", "Accueil");
    engine.setScriptError("broken(", core::Error::make("script", 1, "syntax error"));
    std::vector<std::string> results;
    auto collect = [&](std::optional<std::string> result, core::ErrorPtr error) {
        results.push_back(result ? "=" + *result : "error " + error->localizedDescription());
    };
    web->evaluateScript("document.title", collect);
    web->evaluateScript("scrollTo(12)", collect);
    web->evaluateScript("broken(", collect);
    ASSERT_TRUE(testsupport::runUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(results, (std::vector<std::string>{"=Accueil", "=", "error syntax error"}));
    EXPECT_EQ(engine.evaluatedScripts(), (std::vector<std::string>{"document.title", "scrollTo(12)", "broken("}));
}

}  // namespace uitest

CORE_DEFINE_CLASS(uitest::WebJournal, core::Object)
