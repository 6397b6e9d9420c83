#include "platform/ui/web/WebView.h"

#include "platform/ui/core/Accessibility.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/core/diagnostics/Log.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/EnumNames.h"
#include "platform/ui/core/Host.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/net/URLError.h"

namespace ui {

// The host's default, here beside the engine it makes: the toolkit's core
// knows web views by name only.
std::unique_ptr<WebViewEngine> Host::makeWebViewEngine(WebView&) { return nullptr; }

namespace {

core::Ref<net::URLRequest> requestFor(const core::URL& url) {
    if (!url.isEmpty()) return net::URLRequest::requestWithURL(url);
    // An HTML string without a base URL is a blank page's.
    return net::URLRequest::requestWithURL(*core::URL::parse("about:blank"));
}

// The same address, an empty path being the root: a web engine asks about
// "http://host" as "http://host/".
bool samePageAddress(const core::URL& a, const core::URL& b) {
    auto root = [](const std::string& path) { return path.empty() ? std::string("/") : path; };
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port() &&
           root(a.path()) == root(b.path()) && a.query() == b.query();
}

// What a navigation is, for a log line.
const char* describeNavigation(WebViewNavigationType type, WebViewNavigationStarter starter) {
    bool person = starter == WebViewNavigationStarter::Person;
    switch (type) {
        case WebViewNavigationType::LinkClicked:
            return person ? "a click on a link" : "a link the page followed by itself";
        case WebViewNavigationType::FormSubmitted:
            return person ? "a form a person submitted" : "a form the page submitted by itself";
        case WebViewNavigationType::BackForward:
            return "a move in the history";
        case WebViewNavigationType::Reload:
            return "a reload";
        case WebViewNavigationType::FormResubmitted:
            return "a form submitted again";
        case WebViewNavigationType::Other:
            break;
    }
    return person ? "a load a person started" : "a load the page started by itself";
}

// An address as a log line shows it: a data: address (its whole contents)
// as such, one that cannot be read as such.
std::string loggedAddress(const core::URL& url) {
    if (url.scheme() == "data") return "a data: address";
    if (url.isEmpty()) return "an address that cannot be read";
    return url.absoluteString();
}

}  // namespace

WebViewEngine::~WebViewEngine() = default;

WebView::WebView() : WebView(gfx::Rect{}) {}

WebView::WebView(const gfx::Rect& frame) : View(frame) {
    setBackgroundColor(gfx::Color::white());
    scrollView_ = std::make_shared<ScrollView>(gfx::Rect{{0, 0}, frame.size});
    scrollView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(scrollView_);
}

WebView::~WebView() {
    // The engine goes first: it may still refer to this view.
    engine_.reset();
}

WebViewEngine& WebView::engine() {
    if (!engine_) {
        if (Host* host = Host::current()) engine_ = host->makeWebViewEngine(*this);
        if (!engine_) engine_ = std::make_unique<RecordingWebViewEngine>(*this);
    }
    return *engine_;
}

std::string WebView::htmlKeepingFramesOut(const std::string& html) {
    static const std::string policy =
        "<meta http-equiv=\"Content-Security-Policy\" content=\"frame-src 'none'; object-src 'none'\">";
    // A policy in the markup counts from where it stands: it goes before
    // anything of the page, in its head when it has one, after its doctype
    // otherwise (a page without one would turn to the old rendering).
    std::string lower(html.size(), '\0');
    std::transform(html.begin(), html.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto after = [&](const std::string& tag) -> std::size_t {
        for (std::size_t at = lower.find(tag); at != std::string::npos; at = lower.find(tag, at + 1)) {
            char next = at + tag.size() < lower.size() ? lower[at + tag.size()] : '\0';
            if (next != '>' && next != ' ' && next != '\t' && next != '\n' && next != '\r' && next != '/') continue;
            std::size_t end = lower.find('>', at);
            return end == std::string::npos ? std::string::npos : end + 1;
        }
        return std::string::npos;
    };
    std::size_t at = after("<head");
    if (at == std::string::npos) at = after("<!doctype");
    if (at == std::string::npos) at = 0;
    return html.substr(0, at) + policy + html.substr(at);
}

void WebView::loadHTMLString(const std::string& html, const core::URL& baseURL) {
    auto request = requestFor(baseURL);
    if (!askDelegate(*request, WebViewNavigationType::Other, false)) return;
    request_ = request;
    rememberPageAddress(request->url());
    ownHTML_ = html;
    ownRequest_ = request;
    broughtBack_ = false;
    engine().loadHTMLString(html, baseURL);
}

void WebView::loadRequest(const net::URLRequest& request) {
    if (!askDelegate(request, WebViewNavigationType::Other, false)) return;
    request_ = request.copy();
    rememberPageAddress(request.url());
    ownHTML_.reset();
    ownRequest_ = request_;
    broughtBack_ = false;
    engine().loadRequest(*request_);
}

void WebView::rememberPageAddress(const core::URL& page) {
    pendingPageAddress_ = page;
    clickedPageAddress_.reset();
    ownOrPersonsLoadPending_ = true;
}

bool WebView::isWebAddress(const core::URL& url) { return url.scheme() == "http" || url.scheme() == "https"; }

void WebView::stopLoading() { engine().stopLoading(); }

void WebView::reload() { engine().reload(); }

void WebView::goBack() { engine().goBack(); }

bool WebView::canGoBack() const { return engine_ && engine_->canGoBack(); }

bool WebView::isLoading() const { return engine_ && engine_->isLoading(); }

void WebView::evaluateScript(const std::string& script, ScriptCompletion completion) {
    engine().evaluateScript(script, std::move(completion));
}

bool WebView::engineShouldStartLoad(const net::URLRequest& request, WebViewNavigationType type,
                                    WebViewNavigationStarter starter, bool redirect) {
    auto keep = ref();
    const core::URL& url = request.url();
    // A server's answer never leads a load, of any frame, off the web (a
    // file, a scheme of the system's): refused before the engine follows.
    if (redirect && !isWebAddress(url)) {
        CORE_LOG("refused a redirect to %@: not a web address", core::Value(loggedAddress(url)));
        return false;
    }
    bool personsClick = starter == WebViewNavigationStarter::Person && type == WebViewNavigationType::LinkClicked;
    // Kept in place, what the page starts by itself may only load: its own
    // load, or a frame's (which stays in its frame). Whether it would show
    // in the main frame is known at its answer (engineShouldShowAnswer);
    // an address off the web has no answer, so none is let through: not
    // even a frame's own document ("about:srcdoc"), which the engine does
    // not tell from the main frame's and which would empty the page.
    bool answerless = !isWebAddress(url);
    if (keepsPageInPlace_ && !personsClick &&
        (type != WebViewNavigationType::Other || (answerless && !engineExpectsPage(url)))) {
        CORE_LOG("kept the page in place: refused %@ to %@ (only a click on a link leaves the page)",
                 core::Value(describeNavigation(type, starter)), core::Value(loggedAddress(url)));
        return false;
    }
    bool allowed = askDelegate(request, type, personsClick);
    if (allowed && personsClick) {
        clickedPageAddress_ = request.url();
        ownOrPersonsLoadPending_ = true;
        broughtBack_ = false;
    }
    return allowed;
}

bool WebView::engineExpectsPage(const core::URL& url) const {
    if (keepsPageInPlace_)
        return (pendingPageAddress_ && samePageAddress(url, *pendingPageAddress_)) ||
               (clickedPageAddress_ && samePageAddress(url, *clickedPageAddress_));
    if (keepsPageOnItsHost_ && !ownOrPersonsLoadPending_)
        return isWebAddress(url) && request_ && url.host() == request_->url().host();
    return true;
}

bool WebView::engineShouldShowAnswer(const WebViewAnswer& answer) {
    const std::string address = loggedAddress(answer.url);
    // Nothing a page loads is kept as a file: neither what its server
    // marks so nor what the view cannot show, whichever frame asked and
    // whoever started it.
    if (answer.attachment || !answer.showable) {
        CORE_LOG("refused to download %@ (%@): nothing a page loads is written to disk", core::Value(address),
                 core::Value(answer.attachment ? "its answer is an attachment" : "a type the view cannot show"));
        return false;
    }
    if (!answer.mainFrame || engineExpectsPage(answer.url)) return true;
    CORE_LOG("kept the page %@: refused to show %@ in place of the page",
             core::Value(keepsPageInPlace_ ? "in place" : "on its host"), core::Value(address));
    return false;
}

bool WebView::engineShouldStopPage(const core::URL& url) const {
    // An address the engine could not name is none to judge (the engine
    // tells a load's start before it knows its address at times).
    if (url.isEmpty() || isWebAddress(url) || engineExpectsPage(url)) return false;
    CORE_LOG("kept the page %@: stopped the main frame's load of %@, which has no answer to ask about",
             core::Value(keepsPageInPlace_ ? "in place" : "on its host"), core::Value(loggedAddress(url)));
    return true;
}

void WebView::engineRefuseDownload(const core::URL& url) {
    CORE_LOG("refused to download %@: nothing a page loads is written to disk", core::Value(loggedAddress(url)));
}

bool WebView::engineDidShowUnexpectedPage(const core::URL& url) {
    auto keep = ref();
    if (!ownRequest_) return false;
    // Once per load of the application's or click: a page that moves away
    // again as it is shown again stays where it went.
    if (broughtBack_) {
        CORE_LOG("kept the page %@: the main frame showed %@ again, left as it is",
                 core::Value(keepsPageInPlace_ ? "in place" : "on its host"), core::Value(loggedAddress(url)));
        return false;
    }
    broughtBack_ = true;
    CORE_LOG("kept the page %@: the main frame showed %@, the page is shown again",
             core::Value(keepsPageInPlace_ ? "in place" : "on its host"), core::Value(loggedAddress(url)));
    request_ = ownRequest_;
    rememberPageAddress(ownRequest_->url());
    if (ownHTML_)
        engine().loadHTMLString(
            *ownHTML_, ownRequest_->url().absoluteString() == "about:blank" ? core::URL() : ownRequest_->url());
    else
        engine().loadRequest(*ownRequest_);
    return true;
}

void WebView::engineDidLosePage(const core::ErrorPtr& error) {
    auto keep = ref();
    if (auto delegate = delegate_.lock()) delegate->didLosePage(*this, error);
}

void WebView::engineDidCommit(const core::Ref<net::URLRequest>& request) {
    request_ = request;
    // The main frame shows its page: from now on it shows no other by
    // itself.
    pendingPageAddress_.reset();
    clickedPageAddress_.reset();
    ownOrPersonsLoadPending_ = false;
}

bool WebView::askDelegate(const net::URLRequest& request, WebViewNavigationType type, bool personsClick) {
    auto keep = ref();
    auto delegate = delegate_.lock();
    if (!delegate) return true;
    bool outer = std::exchange(askingAboutClick_, personsClick);
    bool allowed = delegate->shouldStartLoadWithRequest(*this, request, type);
    askingAboutClick_ = outer;
    return allowed;
}

bool WebView::openOutside(const core::URL& url) {
    if (!askingAboutClick_) {
        CORE_LOG("refused to hand %@ to the system: no click on a link asked for it", core::Value(loggedAddress(url)));
        return false;
    }
    const auto& application = Application::sharedApplication();
    return application && application->openURL(url);
}

bool WebView::isUnderPresentedView() const {
    const Window* shownIn = window();
    if (shownIn == nullptr) return false;
    // The web view's screen: its ancestor that is a subview of the window.
    const View* screen = this;
    while (screen->superview() != nullptr && screen->superview() != shownIn) screen = screen->superview();
    if (screen->superview() != shownIn) return false;
    gfx::Rect frame = convertRectToView(bounds(), nullptr);
    bool above = false;
    for (const auto& view : shownIn->subviews()) {
        if (view.get() == screen) {
            above = true;
            continue;
        }
        if (above && !view->isHidden() && view->alpha() > 0 && view->frame().intersects(frame)) return true;
    }
    return false;
}

void WebView::engineDidStartLoad() {
    auto keep = ref();
    if (auto delegate = delegate_.lock()) delegate->didStartLoad(*this);
}

void WebView::engineDidFinishLoad() {
    auto keep = ref();
    if (auto delegate = delegate_.lock()) delegate->didFinishLoad(*this);
}

void WebView::engineDidFailLoad(const core::ErrorPtr& error) {
    auto keep = ref();
    if (auto delegate = delegate_.lock()) delegate->didFailLoadWithError(*this, error);
}

void WebView::didMoveToWindow() {
    View::didMoveToWindow();
    if (engine_) engine_->viewGeometryChanged();
}

void WebView::engineShowsPicture(gfx::ImagePtr picture) {
    if (picture == enginePicture_) return;
    enginePicture_ = std::move(picture);
    setNeedsDisplay();
}

void WebView::draw(gfx::Canvas& canvas, const gfx::Rect&) {
    if (enginePicture_) canvas.drawImage(*enginePicture_, bounds());
}

void WebView::boundsSizeDidChange(gfx::Size) {
    if (engine_) engine_->viewGeometryChanged();
}

void WebView::describeForDump(core::Dictionary& out) const {
    if (request_) out.set("url", request_->url().absoluteString());
}

// ---- the recording engine ------------------------------------------------------

RecordingWebViewEngine::RecordingWebViewEngine(WebView& webView)
    : WebViewEngine(webView), alive_(std::make_shared<bool>(true)) {}

RecordingWebViewEngine::~RecordingWebViewEngine() { *alive_ = false; }

void RecordingWebViewEngine::loadHTMLString(const std::string& html, const core::URL& baseURL) {
    if (!answered(requestFor(baseURL)->url(), true)) return;
    html_ = html;
    baseURL_ = baseURL;
    history_.clear();
    startLoad(requestFor(baseURL));
}

void RecordingWebViewEngine::loadRequest(const net::URLRequest& request) {
    if (!answered(request.url(), true)) return;
    html_.clear();
    baseURL_ = request.url();
    history_.clear();
    startLoad(request.copy());
}

bool RecordingWebViewEngine::answered(const core::URL& url, bool mainFrame) {
    // A blank page has no answer to ask about, in WebKit too.
    if (url.scheme() == "about") return true;
    WebViewAnswer answer{url, mainFrame};
    for (const auto& [address, kind] : answers_) {
        if (address != url.absoluteString()) continue;
        answer.attachment = kind == Answer::Attachment;
        answer.showable = kind != Answer::UnshowableType;
    }
    return webView_.engineShouldShowAnswer(answer);
}

void RecordingWebViewEngine::setAnswer(const core::URL& url, Answer answer) {
    answers_.emplace_back(url.absoluteString(), answer);
}

void RecordingWebViewEngine::downloadStarts(const core::URL& url) { webView_.engineRefuseDownload(url); }

bool RecordingWebViewEngine::mainFrameShows(const core::URL& url) {
    if (webView_.engineExpectsPage(url)) return false;
    return webView_.engineDidShowUnexpectedPage(url);
}

void RecordingWebViewEngine::processEnds() {
    auto error = core::Error::make(WebViewErrorDomain, WebViewErrorProcessEnded,
                                   "La page web s\u2019est arr\u00eat\u00e9e.", "the web process was ended");
    if (!loading_) return webView_.engineDidLosePage(error);
    ++loadGeneration_;
    loading_ = false;
    webView_.engineDidFailLoad(error);
}

bool RecordingWebViewEngine::followLink(const core::URL& url, WebViewNavigationType type) {
    return navigate(url, type, WebViewNavigationStarter::Person);
}

bool RecordingWebViewEngine::pageNavigates(const core::URL& url, WebViewNavigationType type) {
    return navigate(url, type, WebViewNavigationStarter::Page);
}

bool RecordingWebViewEngine::frameLoads(const core::URL& url) {
    return webView_.engineShouldStartLoad(*net::URLRequest::requestWithURL(url), WebViewNavigationType::Other,
                                          WebViewNavigationStarter::Page) &&
           answered(url, false);
}

bool RecordingWebViewEngine::frameRedirectsTo(const core::URL& url) {
    return webView_.engineShouldStartLoad(*net::URLRequest::requestWithURL(url), WebViewNavigationType::Other,
                                          WebViewNavigationStarter::Page, true) &&
           answered(url, false);
}

bool RecordingWebViewEngine::navigate(const core::URL& url, WebViewNavigationType type,
                                      WebViewNavigationStarter starter) {
    auto request = net::URLRequest::requestWithURL(url);
    // Refused, at the question or at the answer: the page stays.
    if (!webView_.engineShouldStartLoad(*request, type, starter) || webView_.engineShouldStopPage(url) ||
        !answered(url, true))
        return false;
    if (auto current = webView_.request()) history_.push_back({current, html_});
    html_.clear();
    baseURL_ = url;
    startLoad(request);
    return true;
}

void RecordingWebViewEngine::stopLoading() {
    if (!loading_) return;
    ++loadGeneration_;
    cancelLoad();
}

void RecordingWebViewEngine::cancelLoad() {
    loading_ = false;
    webView_.engineDidFailLoad(core::Error::make(net::URLErrorDomain, net::URLErrorCancelled, "cancelled"));
}

void RecordingWebViewEngine::reload() {
    auto current = webView_.request();
    if (!current ||
        !webView_.engineShouldStartLoad(*current, WebViewNavigationType::Reload, WebViewNavigationStarter::Page))
        return;
    startLoad(current);
}

void RecordingWebViewEngine::goBack() {
    if (history_.empty()) return;
    auto [previous, html] = history_.back();
    if (!webView_.engineShouldStartLoad(*previous, WebViewNavigationType::BackForward, WebViewNavigationStarter::Page))
        return;
    history_.pop_back();
    // A page that came from an HTML string shows that HTML again.
    html_ = std::move(html);
    baseURL_ = previous->url();
    startLoad(previous);
}

void RecordingWebViewEngine::startLoad(const core::Ref<net::URLRequest>& request) {
    unsigned generation = ++loadGeneration_;
    // A load cut short by this one ends first, as cancelled: every start
    // the delegate heard is matched by a finish or a failure.
    if (loading_) cancelLoad();
    loading_ = true;
    webView_.engineDidCommit(request);
    webView_.engineDidStartLoad();
    std::weak_ptr<bool> alive = alive_;
    core::URL url = request->url();
    core::RunLoop::main().post([this, alive, generation, url] {
        if (alive.expired() || generation != loadGeneration_) return;
        loading_ = false;
        loadedURLs_.push_back(url);
        for (auto it = failures_.begin(); it != failures_.end(); ++it) {
            if (it->first != url.absoluteString()) continue;
            core::ErrorPtr error = it->second;
            failures_.erase(it);
            webView_.engineDidFailLoad(error);
            return;
        }
        webView_.engineDidFinishLoad();
    });
}

void RecordingWebViewEngine::evaluateScript(const std::string& script, ScriptCompletion completion) {
    scripts_.push_back(script);
    std::optional<std::string> result = "";
    core::ErrorPtr error;
    for (const auto& [s, r] : scriptResults_)
        if (s == script) result = r;
    for (const auto& [s, e] : scriptErrors_)
        if (s == script) result = std::nullopt, error = e;
    if (!completion) return;
    std::weak_ptr<bool> alive = alive_;
    core::RunLoop::main().post([alive, completion = std::move(completion), result, error] {
        if (!alive.expired()) completion(result, error);
    });
}

void RecordingWebViewEngine::setScriptResult(const std::string& script, std::string result) {
    scriptResults_.emplace_back(script, std::move(result));
}

void RecordingWebViewEngine::setScriptError(const std::string& script, core::ErrorPtr error) {
    scriptErrors_.emplace_back(script, std::move(error));
}

void RecordingWebViewEngine::failLoadOfURL(const core::URL& url, core::ErrorPtr error) {
    failures_.emplace_back(url.absoluteString(), std::move(error));
}

void WebView::describeAccessibility(AccessibilityNode& node) const {
    node.role = AccessibilityRole::WebDocument;
    node.name = "Page web";
    if (isLoading()) node.states |= AccessibilityStateBusy;
}

void WebView::focusDidChange(bool focused) {
    if (engine_) engine_->keyboardFocusChanged(focused);
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::WebView, ui::View, [](core::ClassBuilder<ui::WebView>& c) {
    using ui::WebView;
    c.property("scalesPageToFit", &WebView::scalesPageToFit, &WebView::setScalesPageToFit);
    c.property("keepsPageInPlace", &WebView::keepsPageInPlace, &WebView::setKeepsPageInPlace);
    c.property("keepsPageOnItsHost", &WebView::keepsPageOnItsHost, &WebView::setKeepsPageOnItsHost);
    c.property("keepsFramesOut", &WebView::keepsFramesOut, &WebView::setKeepsFramesOut);
    c.property("loading", &WebView::isLoading);
    c.property("canGoBack", &WebView::canGoBack);
    c.property("scrollView", &WebView::scrollView);
    c.property(
        "delegate", "id",
        [](const core::Object& o) {
            return core::Value(std::dynamic_pointer_cast<core::Object>(static_cast<const WebView&>(o).delegate()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<WebView&>(o).setDelegate(
                std::dynamic_pointer_cast<ui::WebViewDelegate>(v.objectAs<core::Object>()));
        });
    ui::Nib::registerElement("webView", "ui::WebView");
})
