#pragma once
// ui::WebKitWebViewEngine: the web view's engine in the window host, a
// WebKitGTK 6.0 view placed in the host's GtkOverlay over the drawing, at the
// web view's frame (in the window's points) while the web view is in the
// shown window and not hidden.
//
// - Navigations: every navigation action comes through WebKit's
//   decide-policy signal and asks the web view (its rules, then its
//   delegate) with its kind (link clicked, form submitted, back-forward,
//   reload, form resubmitted, other) and who started it (a person when
//   WebKit says a user gesture did and it is no redirect, else the page);
//   a refusal ignores the decision, so the page never loads. Loads the web
//   view itself started (an HTML string, a request) were asked before they
//   began and are not asked again.
// - While the web view says something presented covers it
//   (WebView::isUnderPresentedView), the engine's view is hidden and the
//   web view draws the page's last picture. GTK lets a view's last drawing
//   go when the view asks to be drawn again (a click on the page does):
//   then the page stays shown until the next frame has drawn it (a few
//   frames at most), and gives way to that picture.
// - Answers: every answer, of any frame, asks the web view
//   (WebView::engineShouldShowAnswer) with what WebKit tells of it: whether
//   it is the main frame's page (WebKit 2.40 and later), an attachment
//   (Content-Disposition), of a type the view can show. A refusal ignores
//   it: nothing of it is shown, nothing is downloaded. A main frame's load
//   the web view does not expect (WebView::engineExpectsPage) tells no
//   start. Every download WebKit itself starts (a link marked to download,
//   a context menu's) is cancelled at once, before it has a place on disk,
//   with the web view's log line.
// - Loads: load-changed gives did-start (started) and did-finish
//   (finished); load-failed gives did-fail with WebKit's error (domain,
//   code, message), except a load that a refused decision interrupted; a
//   web process that ends fails the load in flight with the reason. Every
//   start is matched by one finish or failure: a load that stopLoading or
//   a newer load cuts short fails with net::URLErrorCancelled.
// - Scripts: evaluate-JavaScript; the result as text (strings as they are,
//   other values as JavaScript writes them, "" for undefined and null).
// - Local link schemes: URI schemes registered on the one web context
//   (WindowHost::registerLocalScheme), answered by a function of the URL.
// - The web process runs in WebKit's own bubblewrap sandbox (always on).
//   Every view runs in one web process, started once: each view is made
//   related to the last one, and a spare view, made after a page is shown
//   (or when an engine goes), waits for the next engine and keeps the
//   process alive between two pages. Each engine has a view of its own,
//   never one another engine used, so a page sees no earlier page's content
//   or history.
// - WebKit itself is loaded by the process's first engine (WebKitLibrary.h),
//   not linked. Where it cannot run (not there, a runtime folder too long
//   for its sockets, a bus whose socket path its sandbox cannot pass on)
//   the engine shows nothing: each load starts and then fails with the
//   reason (WebViewErrorEngineUnavailable: a French sentence naming what
//   is missing or which path, the technical text beside it), each script
//   fails with it, and one line is logged.
//
// GTK types stay out of this header.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/web/WebView.h"

namespace ui {

class WebKitWebViewEngine : public WebViewEngine {
public:
    // `overlay` is the host's GtkOverlay; `hostAlive` expires with the host.
    WebKitWebViewEngine(WebView& webView, void* overlay, std::weak_ptr<bool> hostAlive);
    ~WebKitWebViewEngine() override;

    void loadHTMLString(const std::string& html, const core::URL& baseURL) override;
    void loadRequest(const net::URLRequest& request) override;
    void stopLoading() override;
    void reload() override;
    void goBack() override;
    bool canGoBack() const override;
    bool isLoading() const override { return loading_; }
    void evaluateScript(const std::string& script, ScriptCompletion completion) override;
    void viewGeometryChanged() override { updatePlacement(); }
    // The toolkit's focus on the web view is GTK's on the page: the keys go
    // to WebKit (scrolling, Tab through the links, Return on a link as a
    // person's click) until the focus leaves, when the drawing takes them
    // back. A click into the page gives the web view the toolkit's focus.
    void keyboardFocusChanged(bool focused) override;

    // For tests: where GTK placed the engine's view in the overlay (window
    // points), nullopt while it is not shown.
    std::optional<gfx::Rect> placedFrame() const;
    // For tests: whether this engine took the spare view made ahead of it.
    bool tookSpareView() const { return tookSpareView_; }
    // For tests: ends the web process this engine's page runs in, as a
    // crash would.
    void terminateWebProcessForTesting();
    // For tests: has WebKit's network session start a download of `url`
    // for this engine's page, as WebKit's own roads to a download do.
    void startDownloadForTesting(const core::URL& url);

    // Shows, hides and places every engine's view as its web view now is
    // (the host calls it when the toolkit's window changed).
    static void updatePlacements();
    // Connects the overlay's get-child-position signal (once per overlay).
    static void attachOverlay(void* overlay);
    // Registers `scheme` on the web context: its URLs are answered by
    // `contents` (HTML text, or nullopt for "not found"). Before the first
    // engine of the process the scheme is only remembered: that engine
    // makes WebKit's default web context and registers the schemes on it.
    using SchemeContents = std::function<std::optional<std::string>(const std::string& url)>;
    static void registerScheme(const std::string& scheme, SchemeContents contents);
    // Whether WebKit's web context has been made (by the first engine).
    static bool webContextStarted();
    // Loads WebKit on a thread of its own, then (on the main loop at low
    // priority) makes its web context and the spare web view ahead of the
    // process's first engine, which takes that view, and starts the web
    // process with an empty script in it: the first page a person opens
    // waits neither for the engine to load nor for its process to start.
    // Once per process; nothing when an engine was made already or WebKit
    // cannot be loaded.
    static void warmUp();
    // Whether a spare web view waits for the next engine.
    static bool hasSpareView();
    // Whether `view` (a WebKitWebView) is this engine's.
    bool ownsView(void* view) const;
    // A download WebKit started for this engine's page: told to the web
    // view (which refuses it, with a log line); the caller cancels it.
    void refuseDownload(const core::URL& url);
    // For tests, before the process's first engine: the WebKit library file
    // to load (WebKitLibrary::setFileNameForTesting).
    static bool setLibraryFileForTesting(std::string fileName);

private:
    struct Native;
    friend struct Native;
    void updatePlacement();
    // Keeps the page shown until GTK's next frame has drawn it, then places
    // it again (at most a few frames: see updatePlacement).
    void waitForFrame();

    Native* native_ = nullptr;
    std::weak_ptr<bool> hostAlive_;
    // Ends the load the delegate heard start: a finish without an error,
    // else a failure.
    void endLoad(const core::ErrorPtr& error);
    // A load without WebKit: it starts, then fails on the run loop.
    void failWithoutWebKit();

    // Whether a load the delegate heard start has not ended yet, and the
    // page it loads.
    bool loading_ = false;
    std::string loadingURI_;
    std::string pendingURI_;
    std::shared_ptr<bool> alive_;
    bool tookSpareView_ = false;
};

}  // namespace ui
