// The web view over its recording engine: every navigation asks the
// delegate, a refused one never loads, only a person's click hands an
// address to the system, a page kept in place goes nowhere by itself, loads
// finish on the run loop, scripts answer what the test scripted, and what
// is presented over the page covers it.
#include <gtest/gtest.h>

#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/testing/TextInputDrivers.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/sheets/AlertView.h"
#include "platform/ui/web/WebView.h"
#include "platform/ui/core/Window.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

namespace uitest {

// Writes down every call and refuses the URLs it is told to; addresses at
// `outsideHost` it hands to the system (and refuses), as a page's delegate
// does with links that leave.
class WebJournal : public core::Object, public ui::WebViewDelegate {
    CORE_OBJECT(WebJournal)
public:
    std::vector<std::string> calls;
    std::vector<std::string> refused;
    std::string outsideHost;

    bool shouldStartLoadWithRequest(ui::WebView& web, const net::URLRequest& request,
                                    ui::WebViewNavigationType type) override {
        const std::string& url = request.url().absoluteString();
        calls.push_back("should " + url + " " + std::to_string(static_cast<int>(type)));
        if (!outsideHost.empty() && request.url().host() == outsideHost) {
            web.openOutside(request.url());
            return false;
        }
        return std::find(refused.begin(), refused.end(), url) == refused.end();
    }
    void didStartLoad(ui::WebView& web) override { calls.push_back("start " + web.request()->url().absoluteString()); }
    void didFinishLoad(ui::WebView& web) override {
        calls.push_back("finish " + web.request()->url().absoluteString());
    }
    void didFailLoadWithError(ui::WebView&, const core::ErrorPtr& error) override {
        calls.push_back("fail " + std::to_string(error->code()));
    }
    void didLosePage(ui::WebView&, const core::ErrorPtr& error) override {
        calls.push_back("lost " + std::to_string(error->code()));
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

// Who moves the page in a case of the table below.
enum class MovedBy {
    PersonsLink,    // a person's click on a link
    PersonsForm,    // a person sends a form
    Page,           // the page by itself (a refresh, a redirect), with the case's kind
    Frame,          // one of its frames loads or moves
    FrameRedirect,  // one of its frames is redirected by its server
};

using Answer = ui::RecordingWebViewEngine::Answer;

struct PageNavigationCase {
    const char* name;
    MovedBy by;
    ui::WebViewNavigationType type;
    const char* url;
    // How the server answers it.
    Answer answer;
    // Whether it loads (the frame, or the page) in a page kept in place, and
    // in a page that is not.
    bool loadsKept;
    bool loadsFree;
    // Whether the address reaches the system's handler (either page).
    bool handedToSystem;
};

class WebViewPageNavigationTest : public WebViewTest, public ::testing::WithParamInterface<PageNavigationCase> {
protected:
    bool move(const PageNavigationCase& c) {
        auto& engine = ui::testing::recordingEngine(*web);
        core::URL to = url(c.url);
        switch (c.by) {
            case MovedBy::PersonsLink:
                return engine.followLink(to);
            case MovedBy::PersonsForm:
                return engine.followLink(to, ui::WebViewNavigationType::FormSubmitted);
            case MovedBy::Page:
                return engine.pageNavigates(to, c.type);
            case MovedBy::Frame:
                return engine.frameLoads(to);
            case MovedBy::FrameRedirect:
                return engine.frameRedirectsTo(to);
        }
        return false;
    }
};

// An article's page (its HTML at the news host, a frame of the news host
// and one of a player's site) moved by its reader or by itself. Only the
// reader's click on a link hands an address to the system (the
// application's opened URLs stand for the system's handler); kept in place,
// the page's main frame shows nothing but its own page (its frames load in
// their frames), and stays as it was, the refusal logged; not kept, what it
// loads is its delegate's choice. Nothing answered as an attachment or in
// a type the view cannot show is taken, in any frame, kept or not.
TEST_P(WebViewPageNavigationTest, OnlyAPersonsClickLeavesAndAPageKeptInPlaceStays) {
    const PageNavigationCase& c = GetParam();
    const std::string html =
        "<p>article</p><iframe src=\"/embed/1?a=1&amp;b=2\"></iframe><FRAME SRC='https://player.example/v/2'>";
    journal->outsideHost = "elsewhere.example";
    const auto& app = ui::Application::sharedApplication();
    ASSERT_TRUE(app);
    auto& engine = ui::testing::recordingEngine(*web);
    for (bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept in place" : "not kept");
        web->setKeepsPageInPlace(kept);
        web->loadHTMLString(html, url("http://news.example"));
        finishLoads();
        // Its frames load as the page loads: in a page kept in place, each once.
        if ((c.by != MovedBy::Frame && c.by != MovedBy::FrameRedirect) ||
            std::string(c.url) != "https://player.example/v/2") {
            ASSERT_TRUE(engine.frameLoads(url("https://player.example/v/2")));
        }
        ASSERT_TRUE(engine.frameLoads(url("http://news.example/embed/1?a=1&b=2")));
        std::size_t opened = app->openedURLs().size();
        std::size_t loads = engine.loadedURLs().size();
        journal->calls.clear();
        testsupport::LogCapture log;
        engine.setAnswer(url(c.url), c.answer);

        bool loadsThere = move(c);
        EXPECT_EQ(loadsThere, kept ? c.loadsKept : c.loadsFree);
        std::string handed = app->openedURLs().size() > opened ? app->openedURLs().back().absoluteString() : "";
        EXPECT_EQ(handed, c.handedToSystem ? c.url : "");
        EXPECT_EQ(app->openedURLs().size(), opened + (c.handedToSystem ? 1 : 0));
        if (!loadsThere) {
            // The page stays as it was.
            EXPECT_EQ(engine.html(), html);
            EXPECT_EQ(web->request()->url(), url("http://news.example"));
            EXPECT_FALSE(web->isLoading());
            // Refused aloud: by the web view kept in place, or as the
            // delegate would hand it out.
            if (!c.handedToSystem) {
                EXPECT_TRUE(log.contains(c.url)) << log.text();
            }
        }
        // Kept in place, the delegate hears of nothing the page starts by
        // itself but loads (a script's click on a link, a form it sends
        // never reach it).
        if (kept && c.by == MovedBy::Page && c.type != ui::WebViewNavigationType::Other) {
            EXPECT_TRUE(journal->calls.empty()) << testing::PrintToString(journal->calls);
        }
        engine.setAnswer(url(c.url), Answer::Page);
        finishLoads();
        bool frame = c.by == MovedBy::Frame || c.by == MovedBy::FrameRedirect;
        EXPECT_EQ(engine.loadedURLs().size(), loads + (loadsThere && !frame ? 1 : 0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebViewPageNavigationTest,
    ::testing::Values(
        // A refresh in the markup, at once or after a delay: the engine asks alike.
        PageNavigationCase{"RefreshElsewhere", MovedBy::Page, ui::WebViewNavigationType::Other,
                           "http://elsewhere.example/moved", Answer::Page, false, false, false},
        PageNavigationCase{"RefreshToTheNewsHost", MovedBy::Page, ui::WebViewNavigationType::Other,
                           "http://news.example/actu/2", Answer::Page, false, true, false},
        PageNavigationCase{"RefreshToItsOwnAddress", MovedBy::Page, ui::WebViewNavigationType::Other,
                           "http://news.example/", Answer::Page, false, true, false},
        PageNavigationCase{"RefreshToABlankPage", MovedBy::Page, ui::WebViewNavigationType::Other, "about:blank",
                           Answer::Page, false, true, false},
        // A frame's own document has no answer to ask about: kept in
        // place, the main frame never begins it.
        PageNavigationCase{"RefreshToAFramesOwnDocument", MovedBy::Page, ui::WebViewNavigationType::Other,
                           "about:srcdoc", Answer::Page, false, true, false},
        PageNavigationCase{"RefreshToAnotherApplication", MovedBy::Page, ui::WebViewNavigationType::Other,
                           "intent://compte", Answer::Page, false, true, false},
        // A server never sends a frame off the web, kept in place or not.
        PageNavigationCase{"AFramesRedirectToAFile", MovedBy::FrameRedirect, ui::WebViewNavigationType::Other,
                           "file:///etc/passwd", Answer::Page, false, false, false},
        PageNavigationCase{"AFramesRedirectToMail", MovedBy::FrameRedirect, ui::WebViewNavigationType::Other,
                           "mailto:someone@example.org", Answer::Page, false, false, false},
        PageNavigationCase{"AFramesRedirectOnTheWeb", MovedBy::FrameRedirect, ui::WebViewNavigationType::Other,
                           "https://player.example/v/3", Answer::Page, true, true, false},
        PageNavigationCase{"RefreshToAFrameItEmbeds", MovedBy::Page, ui::WebViewNavigationType::Other,
                           "https://player.example/v/2", Answer::Page, false, true, false},
        PageNavigationCase{"RefreshInsideAFrame", MovedBy::Frame, ui::WebViewNavigationType::Other,
                           "http://elsewhere.example/from-frame", Answer::Page, false, false, false},
        // A frame's own loads stay in their frame.
        PageNavigationCase{"AFrameOfAFrame", MovedBy::Frame, ui::WebViewNavigationType::Other,
                           "https://ads.example/slot", Answer::Page, true, true, false},
        PageNavigationCase{"ItsFrameAgain", MovedBy::Frame, ui::WebViewNavigationType::Other,
                           "http://news.example/embed/1?a=1&b=2", Answer::Page, true, true, false},
        PageNavigationCase{"ItsFrameWhenItLoads", MovedBy::Frame, ui::WebViewNavigationType::Other,
                           "https://player.example/v/2", Answer::Page, true, true, false},
        PageNavigationCase{"AFormThatSendsItself", MovedBy::Page, ui::WebViewNavigationType::FormSubmitted,
                           "http://elsewhere.example/form", Answer::Page, false, false, false},
        PageNavigationCase{"AScriptFollowsALink", MovedBy::Page, ui::WebViewNavigationType::LinkClicked,
                           "http://elsewhere.example/script", Answer::Page, false, false, false},
        PageNavigationCase{"APersonsFormGoesNowhere", MovedBy::PersonsForm, ui::WebViewNavigationType::FormSubmitted,
                           "http://elsewhere.example/post", Answer::Page, false, false, false},
        PageNavigationCase{"AClickedLinkLeaves", MovedBy::PersonsLink, ui::WebViewNavigationType::LinkClicked,
                           "http://elsewhere.example/clicked", Answer::Page, false, false, true},
        PageNavigationCase{"AClickedLinkInsideLoadsInside", MovedBy::PersonsLink,
                           ui::WebViewNavigationType::LinkClicked, "http://news.example/actu/3", Answer::Page, true,
                           true, false},
        // Nothing is downloaded, whichever frame and whoever asked.
        PageNavigationCase{"AnAttachmentInAFrame", MovedBy::Frame, ui::WebViewNavigationType::Other,
                           "http://news.example/embed/1?a=1&b=2", Answer::Attachment, false, false, false},
        PageNavigationCase{"ATypeAFrameCannotShow", MovedBy::Frame, ui::WebViewNavigationType::Other,
                           "https://player.example/v/2", Answer::UnshowableType, false, false, false},
        PageNavigationCase{"AClickedLinkToAnAttachment", MovedBy::PersonsLink, ui::WebViewNavigationType::LinkClicked,
                           "http://news.example/files/report.pdf", Answer::Attachment, false, false, false},
        PageNavigationCase{"AClickedLinkToATypeItCannotShow", MovedBy::PersonsLink,
                           ui::WebViewNavigationType::LinkClicked, "http://news.example/files/setup.bin",
                           Answer::UnshowableType, false, false, false}),
    [](const ::testing::TestParamInfo<PageNavigationCase>& param) { return std::string(param.param.name); });

// A page kept in place whose markup names an address without loading it
// as a frame (text a person reads, markup the parser keeps inert, a value)
// cannot move its main frame there: what the page may show is what the
// engine tells of its loads, never what its text holds.
TEST_F(WebViewTest, APageKeptInPlaceGoesNowhereItsMarkupNamesWithoutLoading) {
    const std::string frame = "https://attacker.example/login";
    const std::vector<std::pair<const char*, std::string>> markups{
        {"comment", "<!-- <iframe src=\"" + frame + "\"></iframe> -->"},
        {"template", "<template><iframe src='" + frame + "'></iframe></template>"},
        {"noscript", "<noscript><iframe src=" + frame + "></iframe></noscript>"},
        {"script string", "<script>var s = \"<iframe src='" + frame + "'>\";</script>"},
        {"attribute value", "<p title=\"<iframe src='" + frame + "'>\">text</p>"},
        {"textarea", "<textarea><iframe src=\"" + frame + "\"></textarea>"},
        {"title", "<title><iframe src=\"" + frame + "\"></title>"},
        {"CDATA", "<![CDATA[<iframe src=\"" + frame + "\">]]>"},
        {"style", "<style>/* <frame src=\"" + frame + "\"> */</style>"},
        {"frame outside a frame set", "<frame src=\"" + frame + "\">"},
        {"escaped text", "&lt;iframe src=\"" + frame + "\"&gt;"},
    };
    web->setKeepsPageInPlace(true);
    auto& engine = ui::testing::recordingEngine(*web);
    for (const auto& [name, markup] : markups) {
        SCOPED_TRACE(name);
        const std::string html = "<html><head>" + markup + "</head><body><p>article</p></body></html>";
        web->loadHTMLString(html, url("http://news.example/"));
        finishLoads();
        testsupport::LogCapture log;
        EXPECT_FALSE(engine.pageNavigates(url(frame.c_str())));
        EXPECT_EQ(engine.html(), html);
        EXPECT_EQ(web->request()->url(), url("http://news.example/"));
        EXPECT_TRUE(log.contains(frame)) << log.text();
    }
}

// A download the engine would start by itself (a link marked to download)
// is refused, said so with its address, kept in place or not.
TEST_F(WebViewTest, EveryDownloadIsRefusedAloud) {
    auto& engine = ui::testing::recordingEngine(*web);
    for (bool kept : {true, false}) {
        web->setKeepsPageInPlace(kept);
        testsupport::LogCapture log;
        engine.downloadStarts(url("http://news.example/files/.bash_login"));
        EXPECT_TRUE(log.contains("refused to download http://news.example/files/.bash_login")) << log.text();
    }
}

// A page kept in place, or on its host, whose main frame ends up showing
// a page it was not let show (a frame's own document, an engine's page of
// its own) shows its own page again, from the HTML it was given; a page
// without either rule shows what its main frame shows.
TEST_F(WebViewTest, AMainFrameThatShowsAnotherPageGetsItsOwnBack) {
    auto& engine = ui::testing::recordingEngine(*web);
    const std::string html = "<p>article</p>";
    for (int rule = 0; rule < 3; ++rule) {
        SCOPED_TRACE(rule);
        web->setKeepsPageInPlace(rule == 0);
        web->setKeepsPageOnItsHost(rule == 1);
        web->loadHTMLString(html, url("http://news.example/"));
        finishLoads();
        std::size_t loads = engine.loadedURLs().size();
        testsupport::LogCapture log;
        EXPECT_EQ(engine.mainFrameShows(url("about:srcdoc?x=1")), rule < 2);
        finishLoads();
        EXPECT_EQ(engine.loadedURLs().size(), loads + (rule < 2 ? 1 : 0));
        if (rule < 2) {
            EXPECT_EQ(engine.html(), html);
            EXPECT_EQ(engine.loadedURLs().back(), url("http://news.example/"));
            EXPECT_EQ(web->request()->url(), url("http://news.example/"));
            EXPECT_TRUE(log.contains("about:srcdoc?x=1")) << log.text();
        }
    }
}

// A page on its host (the video site's) goes to another host only by a
// person's click: its own refresh, script or form there is refused at the
// main frame's answer and the page stays; on its host it moves, and after
// a click the page's host is the new one.
TEST_F(WebViewTest, APageOnItsHostLeavesItOnlyByAPersonsClick) {
    auto& engine = ui::testing::recordingEngine(*web);
    web->setKeepsPageOnItsHost(true);
    web->loadRequest(*net::URLRequest::requestWithURL(url("https://tv.example/channel")));
    finishLoads();
    testsupport::LogCapture log;
    EXPECT_FALSE(engine.pageNavigates(url("https://login.example/connexion")));
    EXPECT_TRUE(log.contains("refused to show https://login.example/connexion")) << log.text();
    EXPECT_FALSE(engine.pageNavigates(url("https://login.example/post"), ui::WebViewNavigationType::FormSubmitted));
    EXPECT_EQ(web->request()->url(), url("https://tv.example/channel"));
    // A frame of another host loads in its frame.
    EXPECT_TRUE(engine.frameLoads(url("https://player.example/embed/1")));
    EXPECT_TRUE(engine.pageNavigates(url("https://tv.example/channel/2")));
    finishLoads();
    EXPECT_TRUE(engine.followLink(url("https://other.example/page")));
    finishLoads();
    EXPECT_EQ(web->request()->url(), url("https://other.example/page"));
    EXPECT_TRUE(engine.pageNavigates(url("https://other.example/next")));
    finishLoads();
    EXPECT_FALSE(engine.pageNavigates(url("https://tv.example/channel")));
}

// The engine's process ends: the load under way fails with the reason; a
// page already shown is lost, and the delegate hears it once.
TEST_F(WebViewTest, TheEnginesEndFailsTheLoadOrLosesThePage) {
    auto& engine = ui::testing::recordingEngine(*web);
    web->loadHTMLString("<p>a</p>", url("http://news.example/"));
    journal->calls.clear();
    engine.processEnds();
    EXPECT_EQ(journal->calls, std::vector<std::string>{"fail 1"});
    web->loadHTMLString("<p>a</p>", url("http://news.example/"));
    finishLoads();
    journal->calls.clear();
    engine.processEnds();
    EXPECT_EQ(journal->calls, std::vector<std::string>{"lost 1"});
}

// A log line says what was refused as it was: a form a person submitted is
// no click, and a data: address is named as such, never as nothing.
TEST_F(WebViewTest, ARefusalsLogLineSaysWhatItRefused) {
    auto& engine = ui::testing::recordingEngine(*web);
    web->setKeepsPageInPlace(true);
    web->loadHTMLString("<p>article</p>", url("http://news.example/"));
    finishLoads();
    {
        testsupport::LogCapture log;
        EXPECT_FALSE(engine.followLink(url("http://news.example/post"), ui::WebViewNavigationType::FormSubmitted));
        EXPECT_TRUE(log.contains("refused a form a person submitted to http://news.example/post")) << log.text();
    }
    {
        testsupport::LogCapture log;
        EXPECT_FALSE(engine.pageNavigates(url("data:text/html,x")));
        EXPECT_TRUE(log.contains("refused a load the page started by itself to a data: address")) << log.text();
    }
}

// Outside a question about a person's click, nothing is handed out.
TEST_F(WebViewTest, OpenOutsideOutsideAQuestionHandsNothingOut) {
    const auto& app = ui::Application::sharedApplication();
    std::size_t opened = app->openedURLs().size();
    testsupport::LogCapture log;
    EXPECT_FALSE(web->openOutside(url("https://example.org/")));
    EXPECT_EQ(app->openedURLs().size(), opened);
    EXPECT_TRUE(log.contains("https://example.org/")) << log.text();
}

// What the toolkit presents over the page (a later subview of the window,
// shown, over the web view's frame) covers it; a view under the screen, or
// one hidden, transparent or beside the page, does not.
TEST_F(WebViewTest, WhatIsPresentedOverThePageCoversIt) {
    host.finishAnimations();
    EXPECT_FALSE(web->isUnderPresentedView());
    struct Cover {
        const char* name;
        gfx::Rect frame;
        bool below;  // put under the screen rather than over it
        bool hidden;
        double alpha;
        bool covers;
    };
    const std::vector<Cover> covers{
        {"OverThePage", {40, 200, 300, 200}, false, false, 1, true},
        {"OverAnEdgeOfIt", {0, 600, 375, 67}, false, false, 1, true},
        {"OverTheBarOnly", {0, 0, 375, 64}, false, false, 1, false},
        {"Hidden", {40, 200, 300, 200}, false, true, 1, false},
        {"Transparent", {40, 200, 300, 200}, false, false, 0, false},
        {"UnderTheScreen", {40, 200, 300, 200}, true, false, 1, false},
    };
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.name);
        auto view = std::make_shared<ui::View>(c.frame);
        view->setHidden(c.hidden);
        view->setAlpha(c.alpha);
        if (c.below)
            window->insertSubview(view, 0);
        else
            window->addSubview(view);
        EXPECT_EQ(web->isUnderPresentedView(), c.covers);
        view->removeFromSuperview();
        EXPECT_FALSE(web->isUnderPresentedView());
    }
    // An alert shown over the screen covers the page until it is answered.
    auto alert =
        std::make_shared<ui::AlertView>("Écrire à la rédaction ?", "studio@example.org",
                                        std::weak_ptr<ui::AlertViewDelegate>(), "Annuler", std::vector<std::string>{});
    alert->show();
    EXPECT_TRUE(web->isUnderPresentedView());
    alert->dismissWithClickedButtonIndex(0, false);
    host.finishAnimations();
    EXPECT_FALSE(web->isUnderPresentedView());
    // Out of the window, nothing covers it.
    web->removeFromSuperview();
    EXPECT_FALSE(web->isUnderPresentedView());
}

}  // namespace uitest

CORE_DEFINE_CLASS(uitest::WebJournal, core::Object)

// The policy that keeps frames out stands before anything of the page: at
// the start of its head, after its doctype when it has no head (a page
// keeps its rendering), at the start otherwise; the page is otherwise as
// given.
struct FramesKeptOutCase {
    std::string html;
    std::string before;
};

class HTMLKeepingFramesOutTest : public testing::TestWithParam<FramesKeptOutCase> {};

TEST_P(HTMLKeepingFramesOutTest, PutsThePolicyBeforeThePage) {
    const std::string policy =
        "<meta http-equiv=\"Content-Security-Policy\" content=\"frame-src 'none'; object-src 'none'\">";
    const auto& param = GetParam();
    std::string html = ui::WebView::htmlKeepingFramesOut(param.html);
    ASSERT_EQ(html.substr(0, param.before.size()), param.before);
    EXPECT_EQ(html.substr(param.before.size(), policy.size()), policy);
    EXPECT_EQ(html.substr(0, param.before.size()) + html.substr(param.before.size() + policy.size()), param.html);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HTMLKeepingFramesOutTest,
    testing::Values(
        FramesKeptOutCase{"<!DOCTYPE html><html><HEAD lang=fr><title>t</title></head><body><iframe src=x></iframe>",
                          "<!DOCTYPE html><html><HEAD lang=fr>"},
        FramesKeptOutCase{"<!doctype html>\n<header></header><p>a</p>", "<!doctype html>"},
        FramesKeptOutCase{"<html><body><p>article</p><iframe src='/jump'></iframe></body></html>", ""},
        FramesKeptOutCase{"", ""}));
