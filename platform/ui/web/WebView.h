#pragma once
// ui::WebView: a web page in a view. One class, two engines behind it
// (WebViewEngine): the window host gives a real browser engine placed over
// the drawing at the view's frame (Host::makeWebViewEngine); every other host
// (the headless one) a recording engine (RecordingWebViewEngine) that keeps
// the HTML and base URL it was given, lets a test follow links, and answers
// scripts with results the test set.
//
// Every navigation asks the delegate first, with the request and its kind:
// loading an HTML string or a request and a page's own loads are "other",
// a followed link "link clicked", a form "form submitted", going back
// "back-forward", reload "reload". A navigation the delegate refuses never
// loads: the page shown stays as it was. An accepted one tells the delegate
// didStartLoad, then didFinishLoad or didFailLoadWithError (later, on the
// run loop): every start is matched by exactly one of them, a load that
// stopLoading or another load cuts short failing with
// net::URLErrorCancelled.
//
// Only a person's click on a link hands an address to the system: the
// delegate calls openOutside(url) while it is asked, and the web view hands
// it on only when a click on a link started that navigation (the engine
// tells who started each one). Nothing a page loads is ever downloaded: an
// answer to keep as a file, or of a type the view cannot show, is refused,
// and so is any download the engine would start. A web view that keeps its
// page in place (setKeepsPageInPlace) shows its own page in its main frame
// and nothing else: the engine tells, at each answer, whether it is the
// main frame's page, whatever the markup holds.
//
//   web->setDelegate(screen);
//   web->loadHTMLString(html, core::URL::fromString("http://host/"));
//   web->evaluateScript("document.title", [](std::optional<std::string> result, core::ErrorPtr error) {...});

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/objects/Error.h"
#include "platform/core/formats/URL.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/core/View.h"

namespace ui {

class WebView;

// The web view's own failures (others keep their engine's or the network's
// domain).
inline constexpr const char* WebViewErrorDomain = "ui.WebView";
enum WebViewError : long {
    WebViewErrorProcessEnded = 1,       // the web process crashed or was ended
    WebViewErrorEngineUnavailable = 2,  // the engine cannot run here: every load fails, with the reason
};

enum class WebViewNavigationType : int {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

// Who started a navigation, as the engine tells it: a person's click or key
// on the page, or the page by itself (a refresh in its markup, a script, a
// redirect, even of a person's click, a frame loading or moving). The
// application's own reload and going back reach the engine as the page's:
// the window's engine cannot tell them apart.
enum class WebViewNavigationStarter { Page, Person };

// An answer to a load, as the engine tells it before anything of it is
// shown.
struct WebViewAnswer {
    core::URL url;
    // The main frame's own page (not a frame's, not a part of a page).
    bool mainFrame = false;
    // Marked to be kept as a file (Content-Disposition: attachment).
    bool attachment = false;
    // Of a type the view can show.
    bool showable = true;
};

// Every method is optional: the default allows every navigation.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool shouldStartLoadWithRequest(WebView& webView, const net::URLRequest& request,
                                            WebViewNavigationType navigationType) {
        return true;
    }
    virtual void didStartLoad(WebView& webView) {}
    virtual void didFinishLoad(WebView& webView) {}
    virtual void didFailLoadWithError(WebView& webView, const core::ErrorPtr& error) {}
    // The page shown went away after it loaded, no load under way (the web
    // engine's process ended): the view shows nothing until the next load.
    // `error` says so in a sentence (WebViewErrorProcessEnded).
    virtual void didLosePage(WebView& webView, const core::ErrorPtr& error) {}
};

// The result of a script as text (nullopt with an error when it failed).
using ScriptCompletion = std::function<void(std::optional<std::string> result, core::ErrorPtr error)>;

// What an engine does for its web view. The engine reports back through the
// web view's engine… calls (it never calls the delegate itself).
class WebViewEngine {
public:
    explicit WebViewEngine(WebView& webView) : webView_(webView) {}
    virtual ~WebViewEngine();
    WebViewEngine(const WebViewEngine&) = delete;
    WebViewEngine& operator=(const WebViewEngine&) = delete;

    // Loads after the web view's delegate accepted (the web view asks).
    virtual void loadHTMLString(const std::string& html, const core::URL& baseURL) = 0;
    virtual void loadRequest(const net::URLRequest& request) = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual void goBack() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool isLoading() const = 0;
    virtual void evaluateScript(const std::string& script, ScriptCompletion completion) = 0;
    // The view's place, visibility or window changed (engines that show
    // something of their own follow it).
    virtual void viewGeometryChanged() {}
    // The web view took the keyboard focus, or lost it: an engine that
    // shows a page of its own hands it the keys, or takes them back.
    virtual void keyboardFocusChanged(bool focused) {}

protected:
    WebView& webView_;
};

class WebView : public View {
    CORE_OBJECT(WebView)
public:
    WebView();
    explicit WebView(const gfx::Rect& frame);
    ~WebView() override;

    // A page shown takes the keyboard focus; while it has it, the keys go
    // to the page (the engine's, through the host).
    bool canBecomeFocused() const override { return isShownInWindow(); }
    void focusDidChange(bool focused) override;

    // Held weakly.
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    // Each asks the delegate (kind "other"); refused, nothing changes.
    void loadHTMLString(const std::string& html, const core::URL& baseURL);
    void loadRequest(const net::URLRequest& request);
    void stopLoading();
    // Asks the delegate (kind "reload").
    void reload();
    // Asks the delegate (kind "back-forward") for the previous page.
    void goBack();
    bool canGoBack() const;
    bool isLoading() const;
    // The request of the page shown or loading (its URL is the base URL for
    // an HTML string), or null before any load.
    const core::Ref<net::URLRequest>& request() const { return request_; }

    // Off by default. On, a page loaded from then on stays in place: its
    // main frame shows the page's own load, or a page a person's click on a
    // link led to that the delegate let load, and nothing else. A
    // navigation no person's click started reaches the delegate only as a
    // load ("other": the page's own, or a frame's, which stays in its
    // frame); a script's click, a form sent by itself, a reload, a move in
    // the history or a blank page (which has no answer) the page makes are
    // refused at once. An answer for the main
    // frame that is none of those (a refresh in the markup to another
    // address, or to its own once loaded, a redirect) is refused when the
    // engine tells it, whatever the markup names. Each refusal has a log
    // line saying what, and the page stays as it was. For pages made of the
    // application's HTML.
    bool keepsPageInPlace() const { return keepsPageInPlace_; }
    void setKeepsPageInPlace(bool keeps) { keepsPageInPlace_ = keeps; }

    // Off by default. On, the main frame shows by itself only pages of the
    // host of the page shown: a navigation no person's click on a link
    // started (a refresh, a script, a redirect of the page's own move) that
    // would show another host's page in the main frame is refused at its
    // answer, with a log line, and the page stays. The web view's own load
    // and a person's click (with the redirects that follow them) go where
    // the delegate lets them; frames load as before. For a site's pages
    // shown under the application's name.
    bool keepsPageOnItsHost() const { return keepsPageOnItsHost_; }
    void setKeepsPageOnItsHost(bool keeps) { keepsPageOnItsHost_ = keeps; }

    // Off by default. On, a page given as HTML from then on loads without
    // its frames: no frame (iframe, object) loads a document, so a frame
    // whose address would end the engine (a redirect to a local file) is
    // never asked for; the rest of the page shows. For reading a page again
    // after its engine ended.
    bool keepsFramesOut() const { return keepsFramesOut_; }
    void setKeepsFramesOut(bool keeps) { keepsFramesOut_ = keeps; }
    // `html` with a content security policy that lets no frame load
    // (placed at the start of its head); what an engine loads when the web
    // view keeps frames out.
    static std::string htmlKeepingFramesOut(const std::string& html);

    // Whether `url` is of the web (http, https): the addresses whose answer
    // an engine asks about, and the only ones a redirect may lead to.
    static bool isWebAddress(const core::URL& url);

    // Hands `url` to the system (Application::openURL: the desktop's
    // browser, its mail program) when the navigation the delegate is being
    // asked about was started by a person's click on a link; otherwise
    // (outside such a question, or a navigation the page started by itself)
    // refuses with a log line. Answers whether it was handed on. The
    // delegate calls it from shouldStartLoadWithRequest, and refuses the
    // navigation there.
    bool openOutside(const core::URL& url);

    // Whether something the toolkit presents over the page lies over the
    // web view's frame: a later subview of its window than the web view's
    // screen (where alerts, action sheets, presented screens and full-screen
    // ads go) that is shown (not hidden, not transparent). An engine whose
    // page is a view of its own over the drawing hides it meanwhile and
    // hands its last picture to engineShowsPicture. False outside a window.
    bool isUnderPresentedView() const;

    // The page's scroll view (screens set its delegate). It fills the web
    // view; the recording engine's pages scroll there. The window host's
    // engine scrolls its page itself and does not move it.
    const core::Ref<ScrollView>& scrollView() const { return scrollView_; }

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { setProperty("scalesPageToFit", scalesPageToFit_, scales); }

    // Runs `script` in the page; the completion gets its result as text (a
    // string as it is, a number or a boolean as written, "" for nothing)
    // later on the main run loop.
    void evaluateScript(const std::string& script, ScriptCompletion completion);

    // The engine (a RecordingWebViewEngine outside the window host).
    WebViewEngine& engine();

    // ---- for engines ------------------------------------------------------------
    // Asks about a navigation (the web view's own rules, then the
    // delegate); answers whether it may load. A redirect (`redirect`: the
    // server's answer sends the load elsewhere, in any frame) to an address
    // that is not the web is refused before the engine follows it.
    bool engineShouldStartLoad(const net::URLRequest& request, WebViewNavigationType type,
                               WebViewNavigationStarter starter, bool redirect = false);
    void engineDidStartLoad();
    void engineDidFinishLoad();
    void engineDidFailLoad(const core::ErrorPtr& error);
    // The engine's page is now at `request` (after a followed link or going
    // back): what the page was let load in its main frame is taken.
    void engineDidCommit(const core::Ref<net::URLRequest>& request);
    // Asks about an answer before anything of it is shown: never an
    // attachment nor a type the view cannot show (nothing is downloaded),
    // and in a page kept in place, for the main frame, only the page's own
    // load or the page a person's click led to. A refusal is logged.
    bool engineShouldShowAnswer(const WebViewAnswer& answer);
    // Whether a main frame's load of `url` now beginning would be shown
    // (asks nothing, logs nothing): an engine tells no start of one that
    // will be refused.
    bool engineExpectsPage(const core::URL& url) const;
    // A main frame's load of `url` begins that the web view does not expect
    // and that has no answer to ask about (an address off the web, a
    // frame's own document): answers true, with a log line, and the engine
    // stops it before anything of it shows.
    bool engineShouldStopPage(const core::URL& url) const;
    // The main frame shows a page it was not let show (engineExpectsPage
    // said no: an address without an answer to ask about, a frame's own
    // document, an engine's page of its own): the web view's own page comes
    // back (its last load given again, the delegate not asked), with a log
    // line, once per own load or person's click (a page that moves away
    // again is then left). Answers whether the page was brought back.
    bool engineDidShowUnexpectedPage(const core::URL& url);
    // The web engine's process ended with no load under way: the page is
    // gone; the delegate hears didLosePage with `error`.
    void engineDidLosePage(const core::ErrorPtr& error);
    // The engine started a download of `url` (a link marked to download, a
    // download of its own): the web view refuses it, always, with a log
    // line naming the address; the engine cancels it.
    void engineRefuseDownload(const core::URL& url);
    // The page's picture as it was last shown, which the view draws itself
    // while the engine's own view is hidden under something presented over
    // it (isUnderPresentedView: an alert, an action sheet, a screen over the
    // full screen), so that these are drawn over the page and take its
    // touches; null when the engine shows the page again.
    void engineShowsPicture(gfx::ImagePtr picture);
    const gfx::ImagePtr& enginePicture() const { return enginePicture_; }

    void didMoveToWindow() override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

protected:
    void boundsSizeDidChange(gfx::Size oldSize) override;

private:
    // Asks the delegate; `personsClick` tells openOutside meanwhile.
    bool askDelegate(const net::URLRequest& request, WebViewNavigationType type, bool personsClick);
    // The page a load of the web view's own will show in its main frame.
    void rememberPageAddress(const core::URL& page);

    std::weak_ptr<WebViewDelegate> delegate_;
    std::unique_ptr<WebViewEngine> engine_;
    bool keepsPageInPlace_ = false;
    bool keepsPageOnItsHost_ = false;
    bool keepsFramesOut_ = false;
    // Until the main frame commits: the web view's own load or a person's
    // click is under way (it and its redirects may go to another host).
    bool ownOrPersonsLoadPending_ = false;
    // The web view's last own load, to bring back: its HTML (with the
    // request's URL as base) or, without one, its request.
    std::optional<std::string> ownHTML_;
    core::Ref<net::URLRequest> ownRequest_;
    // Whether the page was brought back since the last own load or click.
    bool broughtBack_ = false;
    // While the delegate is asked about a person's click on a link.
    bool askingAboutClick_ = false;
    // The main frame's pages to come that it may show: the page's own load,
    // and a page a person's click led to, each until the main frame
    // commits a page.
    std::optional<core::URL> pendingPageAddress_;
    std::optional<core::URL> clickedPageAddress_;
    core::Ref<net::URLRequest> request_;
    core::Ref<ScrollView> scrollView_;
    bool scalesPageToFit_ = false;
    gfx::ImagePtr enginePicture_;
};

// The engine outside the window host: nothing is fetched or drawn. It keeps
// what it was given, finishes each accepted load on the next turn of the run
// loop, and lets a test act as the page's user.
class RecordingWebViewEngine : public WebViewEngine {
public:
    explicit RecordingWebViewEngine(WebView& webView);
    ~RecordingWebViewEngine() override;

    void loadHTMLString(const std::string& html, const core::URL& baseURL) override;
    void loadRequest(const net::URLRequest& request) override;
    void stopLoading() override;
    void reload() override;
    void goBack() override;
    bool canGoBack() const override { return !history_.empty(); }
    bool isLoading() const override { return loading_; }
    void evaluateScript(const std::string& script, ScriptCompletion completion) override;

    // ---- what a test reads and does -------------------------------------------
    // The HTML and base URL of the page shown (empty after loading a request).
    const std::string& html() const { return html_; }
    const core::URL& baseURL() const { return baseURL_; }
    // Every load that happened (accepted by the delegate), in order.
    const std::vector<core::URL>& loadedURLs() const { return loadedURLs_; }
    // The page's user follows a link (or sends a form, with `type`): the
    // web view is asked about a person's navigation; answers whether the
    // page loads it.
    bool followLink(const core::URL& url, WebViewNavigationType type = WebViewNavigationType::LinkClicked);
    // The page moves to `url` by itself (a refresh in its markup, a script,
    // a redirect; a form it sends, with `type`): asked as the page's;
    // answers whether the page loads it (then as followLink does).
    bool pageNavigates(const core::URL& url, WebViewNavigationType type = WebViewNavigationType::Other);
    // One of the page's frames loads `url` (or moves there): asked as the
    // page's, then its answer as a frame's; answers whether the frame may.
    // The page itself stays.
    bool frameLoads(const core::URL& url);
    // One of the page's frames is sent to `url` by its server's answer (a
    // redirect): asked as the page's redirect, then its answer as a
    // frame's; answers whether the frame may follow.
    bool frameRedirectsTo(const core::URL& url);
    // How the server answers `url` from then on (a page by default): to be
    // kept as a file, or in a type the view cannot show.
    enum class Answer { Page, Attachment, UnshowableType };
    void setAnswer(const core::URL& url, Answer answer);
    // The engine downloads `url` by itself (a link marked to download): the
    // web view refuses it.
    void downloadStarts(const core::URL& url);
    // The main frame ends up showing `url` by itself, whatever was asked
    // (a frame's own document in the main frame, an engine's page of its
    // own): the web view is told when it did not expect it, and brings its
    // page back. Answers whether the page shown was replaced.
    bool mainFrameShows(const core::URL& url);
    // The engine's process ends: the load under way fails, or else the page
    // is lost (WebViewErrorProcessEnded).
    void processEnds();
    // The result a script gets (every other script gets ""), or its failure.
    void setScriptResult(const std::string& script, std::string result);
    void setScriptError(const std::string& script, core::ErrorPtr error);
    // Scripts run so far, in order.
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
    // The next load of `url` fails with `error` instead of finishing.
    void failLoadOfURL(const core::URL& url, core::ErrorPtr error);

private:
    bool navigate(const core::URL& url, WebViewNavigationType type, WebViewNavigationStarter starter);
    // Asks the web view about the answer to `url` (none for a blank page,
    // as in WebKit).
    bool answered(const core::URL& url, bool mainFrame);
    void startLoad(const core::Ref<net::URLRequest>& request);
    // Ends the load in flight with a cancelled failure.
    void cancelLoad();
    std::string html_;
    core::URL baseURL_;
    std::vector<core::URL> loadedURLs_;
    // The pages before the one shown, each with its HTML when it came from
    // an HTML string.
    struct Visited {
        core::Ref<net::URLRequest> request;
        std::string html;
    };
    std::vector<Visited> history_;
    std::vector<std::pair<std::string, std::string>> scriptResults_;
    std::vector<std::pair<std::string, core::ErrorPtr>> scriptErrors_;
    std::vector<std::pair<std::string, core::ErrorPtr>> failures_;
    std::vector<std::pair<std::string, Answer>> answers_;
    std::vector<std::string> scripts_;
    bool loading_ = false;
    unsigned loadGeneration_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace ui
