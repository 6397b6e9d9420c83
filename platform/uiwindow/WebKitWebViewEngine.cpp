#include "platform/uiwindow/WebKitWebViewEngine.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/diagnostics/Log.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Window.h"
#include "platform/net/URLError.h"
#include "platform/uiwindow/NodePicture.h"
#include "platform/uiwindow/WebKitLibrary.h"

namespace ui {

namespace {

// Why the web engine cannot run here: a French sentence for a person, the
// technical reason for the log.
struct EngineProblem {
    std::string sentence;
    std::string detail;
};

// WebKit's sandbox makes its sockets in the runtime folder, the longest
// being "<runtime>/webkitgtk/a11y-proxy-XXXXXX", and a Unix socket's address
// holds at most 107 bytes: in a longer folder the web process would start
// and die at once.
std::optional<EngineProblem> runtimeFolderProblem() {
    constexpr std::size_t kSocketPathLimit = 107;
    constexpr std::string_view kLongestSocket = "/webkitgtk/a11y-proxy-XXXXXX";
    const char* variable = std::getenv("XDG_RUNTIME_DIR");
    // Without the variable GLib, and so WebKit, uses the cache folder.
    std::string runtime = variable && *variable ? variable : g_get_user_cache_dir();
    if (runtime.size() + kLongestSocket.size() <= kSocketPathLimit) return std::nullopt;
    return EngineProblem{"Les pages web ne peuvent pas s\u2019afficher : le chemin du dossier \u00ab " + runtime +
                             " \u00bb est trop long pour le moteur web.",
                         "the web engine cannot start: the runtime folder " + runtime + " (XDG_RUNTIME_DIR) is " +
                             std::to_string(runtime.size()) +
                             " bytes long, and the sockets the web process makes in it need it at most " +
                             std::to_string(kSocketPathLimit - kLongestSocket.size())};
}

// The first Unix socket path of a D-Bus address that D-Bus had to escape
// ("unix:path=/run/a%2cb/bus": a comma, a space, an accented letter...),
// unescaped, or nothing. WebKit's sandbox hands such a path to bubblewrap as
// it is written, escapes included, so the proxy of that bus cannot start and
// WebKit ends the whole program; the socket's folder is where the path
// breaks, wherever the bus put it (the runtime folder, or the home's cache
// folder without one).
std::optional<std::string> escapedSocketPath(std::string_view address) {
    for (std::size_t start = 0; start <= address.size();) {
        std::size_t end = address.find(';', start);
        std::string_view element = address.substr(start, end == std::string_view::npos ? end : end - start);
        start = end == std::string_view::npos ? address.size() + 1 : end + 1;
        if (!element.starts_with("unix:")) continue;
        std::string_view pairs = element.substr(5);
        for (std::size_t at = 0; at <= pairs.size();) {
            std::size_t comma = pairs.find(',', at);
            std::string_view pair = pairs.substr(at, comma == std::string_view::npos ? comma : comma - at);
            at = comma == std::string_view::npos ? pairs.size() + 1 : comma + 1;
            if (!pair.starts_with("path=")) continue;
            std::string_view path = pair.substr(5);
            if (path.find('%') == std::string_view::npos) return std::nullopt;
            std::string plain;
            for (std::size_t i = 0; i < path.size(); ++i) {
                if (path[i] == '%' && i + 2 < path.size() && g_ascii_isxdigit(path[i + 1]) &&
                    g_ascii_isxdigit(path[i + 2])) {
                    plain.push_back(
                        static_cast<char>(g_ascii_xdigit_value(path[i + 1]) * 16 + g_ascii_xdigit_value(path[i + 2])));
                    i += 2;
                } else {
                    plain.push_back(path[i]);
                }
            }
            return plain;
        }
    }
    return std::nullopt;
}

// The accessibility bus's address, as WebKit finds it: the variable, else
// the bus's own answer on the session bus (which starts it when needed, as
// WebKit would). Nothing without a session bus.
std::string accessibilityBusAddress() {
    if (const char* variable = std::getenv("AT_SPI_BUS_ADDRESS"); variable && *variable) return variable;
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!session || !*session) return {};
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return {};
    }
    GVariant* reply =
        g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                                    G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        g_clear_error(&error);
        return {};
    }
    const char* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    std::string result = address ? address : "";
    g_variant_unref(reply);
    return result;
}

std::optional<EngineProblem> busPathProblem() {
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::optional<std::string> path;
    const char* bus = "session";
    if (session && *session) path = escapedSocketPath(session);
    if (!path) {
        path = escapedSocketPath(accessibilityBusAddress());
        bus = "accessibility";
    }
    if (!path) return std::nullopt;
    return EngineProblem{"Les pages web ne peuvent pas s\u2019afficher : le chemin \u00ab " + *path +
                             " \u00bb contient un caract\u00e8re que le moteur web ne sait pas transmettre.",
                         std::string("the web engine cannot start: the ") + bus + " bus's socket " + *path +
                             " has characters escaped in its D-Bus address, which WebKit's sandbox does not unescape"};
}

// Loads WebKit when the runtime folder and the buses can serve it.
// Answers whether the engine can run; else `reason` says why (logged once).
bool engineAvailable(EngineProblem* reason) {
    static const std::optional<EngineProblem> problem = [] {
        std::optional<EngineProblem> found = runtimeFolderProblem();
        if (!found) found = busPathProblem();
        if (found) CORE_LOG("%@", found->detail);
        return found;
    }();
    if (problem) {
        if (reason) *reason = *problem;
        return false;
    }
    std::string loading;
    if (WebKitLibrary::load(&loading) != nullptr) return true;
    if (reason)
        *reason = EngineProblem{"Les pages web ne peuvent pas s\u2019afficher : le moteur web est absent.", loading};
    return false;
}

// The loaded library: called only once a web view's engine loaded it.
const WebKitLibrary& webkit() { return *WebKitLibrary::load(); }

WebKitWebView* asWebView(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, webkit().webkit_web_view_get_type(), WebKitWebView);
}

WebKitNavigationPolicyDecision* asNavigationDecision(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, webkit().webkit_navigation_policy_decision_get_type(),
                                      WebKitNavigationPolicyDecision);
}

WebKitResponsePolicyDecision* asResponseDecision(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, webkit().webkit_response_policy_decision_get_type(),
                                      WebKitResponsePolicyDecision);
}

// Whether an answer is marked to be kept as a file: its Content-Disposition's
// type, before any parameter, is "attachment" (in any case).
bool isAttachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit().webkit_uri_response_get_http_headers(response);
    const char* value = headers ? webkit().soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    if (!value) return false;
    std::string_view text(value);
    text = text.substr(0, text.find(';'));
    while (!text.empty() && g_ascii_isspace(text.front())) text.remove_prefix(1);
    while (!text.empty() && g_ascii_isspace(text.back())) text.remove_suffix(1);
    return text.size() == 10 && g_ascii_strncasecmp(text.data(), "attachment", 10) == 0;
}

core::URL urlOf(const char* uri) {
    auto url = core::URL::parse(uri ? uri : "");
    if (url) return *url;
    // A data: address the URL type cannot hold (its contents are free
    // text): still one of that scheme, so that rules and log lines tell it.
    if (uri && g_ascii_strncasecmp(uri, "data:", 5) == 0) return *core::URL::parse("data:,");
    return core::URL();
}

std::vector<WebKitWebViewEngine*>& engines() {
    static std::vector<WebKitWebViewEngine*> list;
    return list;
}

std::map<std::string, WebKitWebViewEngine::SchemeContents>& schemes() {
    static std::map<std::string, WebKitWebViewEngine::SchemeContents> table;
    return table;
}

WebViewNavigationType navigationType(WebKitNavigationType type) {
    switch (type) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
            return WebViewNavigationType::LinkClicked;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
            return WebViewNavigationType::FormSubmitted;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
            return WebViewNavigationType::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD:
            return WebViewNavigationType::Reload;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
            return WebViewNavigationType::FormResubmitted;
        case WEBKIT_NAVIGATION_TYPE_OTHER:
            break;
    }
    return WebViewNavigationType::Other;
}

std::string uriOf(WebKitWebView* view) {
    const char* uri = webkit().webkit_web_view_get_uri(view);
    return uri ? uri : "";
}

core::ErrorPtr cancelledError() { return core::Error::make(net::URLErrorDomain, net::URLErrorCancelled, "cancelled"); }

// An address as a log line shows it (a data: address's contents left out).
std::string loggedURI(const char* uri) {
    if (!uri) return "an address that cannot be read";
    if (g_ascii_strncasecmp(uri, "data:", 5) == 0) return "a data: address";
    return uri;
}

core::Ref<net::URLRequest> requestForURI(const char* uri) { return net::URLRequest::requestWithURL(urlOf(uri)); }

void answerScheme(WebKitURISchemeRequest* request, gpointer) {
    const char* scheme = webkit().webkit_uri_scheme_request_get_scheme(request);
    const char* uri = webkit().webkit_uri_scheme_request_get_uri(request);
    auto it = schemes().find(scheme ? scheme : "");
    std::optional<std::string> contents;
    if (it != schemes().end() && it->second) contents = it->second(uri ? uri : "");
    if (!contents) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "nothing at %s", uri ? uri : "");
        webkit().webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GBytes* bytes = g_bytes_new(contents->data(), contents->size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    webkit().webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(contents->size()), "text/html");
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// Whether WebKit's default web context has been made: it is made for the
// first web view of the process, never before, so that a window without
// web views starts no web process and loads no GL. The schemes registered
// before then are handed to it at that moment.
bool& contextStarted() {
    static bool started = false;
    return started;
}

WebKitWebViewEngine* engineOfView(WebKitWebView* view);

// Nothing a page loads is written to disk: every download WebKit starts
// (a link marked to download, whatever the web views' answers would
// leave to it) is cancelled at once, before it is given a place. Without a
// web view to ask, it is refused all the same.
gboolean refuseDestination(WebKitDownload* download, gchar*, gpointer) {
    webkit().webkit_download_cancel(download);
    return TRUE;  // no place given: nothing is written
}

core::URL downloadURL(WebKitDownload* download) {
    WebKitURIRequest* request = webkit().webkit_download_get_request(download);
    return urlOf(request ? webkit().webkit_uri_request_get_uri(request) : nullptr);
}

// A refused download has ended: from here on nothing of it can be written.
void refusedDownloadEnded(WebKitDownload* download, gpointer) {
    CORE_LOG("the refused download of %@ ended", core::Value(downloadURL(download).absoluteString()));
}

void refuseStartedDownload(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(&refuseDestination), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(&refusedDownloadEnded), nullptr);
    core::URL url = downloadURL(download);
    WebKitWebViewEngine* engine = engineOfView(webkit().webkit_download_get_web_view(download));
    if (engine)
        engine->refuseDownload(url);
    else
        CORE_LOG("refused to download %@: nothing a page loads is written to disk",
                 core::Value(url.scheme() == "data" ? std::string("a data: address") : url.absoluteString()));
    webkit().webkit_download_cancel(download);
}

void startWebContext() {
    if (contextStarted()) return;
    contextStarted() = true;
    g_signal_connect(webkit().webkit_network_session_get_default(), "download-started",
                     G_CALLBACK(&refuseStartedDownload), nullptr);
    WebKitWebContext* context = webkit().webkit_web_context_get_default();
    for (const auto& entry : schemes())
        webkit().webkit_web_context_register_uri_scheme(context, entry.first.c_str(), &answerScheme, nullptr, nullptr);
}

// The web views and the one web process they share.
//
// WebKit starts a web process of its own for a web view made alone (over a
// second, most of the first page's wait); a view made "related" to another
// runs in that one's process. So every view is made related to the last
// view made while that one lives, and one spare view always waits for the
// next engine: the engine takes it at once, and while no page is shown (an
// article closed, the next not yet opened) the spare keeps the web process
// alive, which would otherwise end with its last view. A view is never
// handed to a second engine: WebKit cannot empty a view's back-forward
// list, and a page must not reach the previous one's history.

// The spare view (owned), null while an engine has just taken it.
GtkWidget*& spareView() {
    static GtkWidget* view = nullptr;
    return view;
}

// The last view made, while it lives (a weak pointer).
GtkWidget*& lastView() {
    static GtkWidget* view = nullptr;
    return view;
}

void setLastView(GtkWidget* view) {
    GtkWidget*& last = lastView();
    if (last) g_object_remove_weak_pointer(G_OBJECT(last), reinterpret_cast<gpointer*>(&last));
    last = view;
    g_object_add_weak_pointer(G_OBJECT(last), reinterpret_cast<gpointer*>(&last));
}

// A new view in the web process of the last one made, or else of `alive`
// (its own process for the first), owned by the caller.
GtkWidget* makeView(GtkWidget* alive = nullptr) {
    GtkWidget* related = lastView() ? lastView() : alive;
    // No sound or picture plays by itself: media wait for a person's click
    // (the autoplay policy, made with the view).
    GObject* policies =
        G_OBJECT(g_object_new(webkit().webkit_website_policies_get_type(), "autoplay", WEBKIT_AUTOPLAY_DENY, nullptr));
    GtkWidget* view =
        related ? GTK_WIDGET(g_object_new(webkit().webkit_web_view_get_type(), "related-view", related,
                                          "website-policies", policies, nullptr))
                : GTK_WIDGET(g_object_new(webkit().webkit_web_view_get_type(), "website-policies", policies, nullptr));
    g_object_unref(policies);
    g_object_ref_sink(view);
    // A reader meets the engine's view around the page: it says what it is
    // (unnamed, it would read as its type's name).
    gtk_accessible_update_property(GTK_ACCESSIBLE(view), GTK_ACCESSIBLE_PROPERTY_LABEL, "Page web", -1);
    // Pages show the server's HTML as it came: scripts in their markup
    // (script elements, event attributes) never run, while the application's
    // own calls through evaluateScript still do.
    WebKitSettings* settings = webkit().webkit_web_view_get_settings(asWebView(view));
    webkit().webkit_settings_set_enable_javascript_markup(settings, FALSE);
    // Media play only after a person's gesture.
    g_object_set(settings, "media-playback-requires-user-gesture", TRUE, nullptr);
    // A click on a link sends no ping: WebKit's own switch for hyperlink
    // auditing does nothing any more, so the links of every frame lose their
    // ping as the document is read (the application's script, not the
    // page's: the page's markup runs none).
    WebKitUserScript* noPings = webkit().webkit_user_script_new(
        "for (const link of document.querySelectorAll('a[ping], area[ping]')) link.removeAttribute('ping');",
        WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit().webkit_user_content_manager_add_script(webkit().webkit_web_view_get_user_content_manager(asWebView(view)),
                                                    noPings);
    webkit().webkit_user_script_unref(noPings);
    setLastView(view);
    return view;
}

// Makes the spare view and has its page made in the web process (which
// starts then, for the process's first view) by an empty script: nothing
// is loaded, so the view's history stays empty.
void makeSpareView(GtkWidget* alive = nullptr) {
    if (spareView()) return;
    spareView() = makeView(alive);
    webkit().webkit_web_view_evaluate_javascript(asWebView(spareView()), "0", 1, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr);
}

bool& spareScheduled() {
    static bool scheduled = false;
    return scheduled;
}

// Makes the spare view at the main loop's low priority: after the frames,
// the input and the shown page's own work.
void makeSpareViewSoon() {
    if (spareView() || spareScheduled()) return;
    spareScheduled() = true;
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer) -> gboolean {
            spareScheduled() = false;
            makeSpareView();
            return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);
}

// What a script's completion needs after the engine may be gone.
struct ScriptCall {
    std::weak_ptr<bool> alive;
    ScriptCompletion completion;
};

}  // namespace

struct WebKitWebViewEngine::Native {
    GtkWidget* view = nullptr;     // null when WebKit could not be loaded
    EngineProblem unavailable;     // then, why
    GtkWidget* overlay = nullptr;  // a weak pointer: null once the overlay is gone
    GdkRectangle place{0, 0, 0, 0};
    // Hidden under a view presented over the page; its web view draws the
    // page's last picture meanwhile.
    bool covered = false;
    // While the page waits for a frame to draw it before it gives way: the
    // frame clock whose after-paint it waits for (owned), its handler, and
    // the frames waited so far.
    GdkFrameClock* frameClock = nullptr;
    gulong afterPaintHandler = 0;
    int framesWaited = 0;

    void stopWaitingForFrame() {
        if (!frameClock) return;
        g_signal_handler_disconnect(frameClock, afterPaintHandler);
        g_clear_object(&frameClock);
        afterPaintHandler = 0;
    }

    static void afterPaint(GdkFrameClock*, gpointer data) {
        auto* engine = static_cast<WebKitWebViewEngine*>(data);
        engine->native_->stopWaitingForFrame();
        engine->updatePlacement();
    }

    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
        auto* engine = static_cast<WebKitWebViewEngine*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return decideAnswer(engine, asResponseDecision(decision));
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        WebKitNavigationAction* action =
            webkit().webkit_navigation_policy_decision_get_navigation_action(asNavigationDecision(decision));
        const char* uri = webkit().webkit_uri_request_get_uri(webkit().webkit_navigation_action_get_request(action));
        WebViewNavigationType kind = navigationType(webkit().webkit_navigation_action_get_navigation_type(action));
        // A person's click or key, unless a redirect took it elsewhere: the
        // server's doing, not the person's.
        WebViewNavigationStarter starter = webkit().webkit_navigation_action_is_user_gesture(action) &&
                                                   !webkit().webkit_navigation_action_is_redirect(action)
                                               ? WebViewNavigationStarter::Person
                                               : WebViewNavigationStarter::Page;
        std::string text = uri ? uri : "";
        if (kind == WebViewNavigationType::Other && !engine->pendingURI_.empty() && text == engine->pendingURI_) {
            // The web view's own load: its delegate was asked already.
            engine->pendingURI_.clear();
            webkit().webkit_policy_decision_use(decision);
            return TRUE;
        }
        auto request = requestForURI(uri);
        bool redirect = webkit().webkit_navigation_action_is_redirect(action);
        if (!engine->webView_.engineShouldStartLoad(*request, kind, starter, redirect)) {
            webkit().webkit_policy_decision_ignore(decision);  // refused: never loads
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // No second window: the page opens here.
            webkit().webkit_policy_decision_ignore(decision);
            webkit().webkit_web_view_load_request(asWebView(engine->native_->view),
                                                  webkit().webkit_navigation_action_get_request(action));
            engine->pendingURI_ = text;
            return TRUE;
        }
        webkit().webkit_policy_decision_use(decision);
        return TRUE;
    }

    // Every answer, of every frame, before anything of it is shown: nothing
    // is ever downloaded (WebKit's own choice would keep an attachment, or
    // a type it cannot show, as a file), and the main frame shows what its
    // web view lets it.
    static gboolean decideAnswer(WebKitWebViewEngine* engine, WebKitResponsePolicyDecision* decision) {
        WebKitURIResponse* response = webkit().webkit_response_policy_decision_get_response(decision);
        WebViewAnswer answer{
            urlOf(webkit().webkit_uri_response_get_uri(response)),
            static_cast<bool>(webkit().webkit_response_policy_decision_is_main_frame_main_resource(decision)),
            isAttachment(response),
            static_cast<bool>(webkit().webkit_response_policy_decision_is_mime_type_supported(decision))};
        auto* policy = reinterpret_cast<WebKitPolicyDecision*>(decision);
        if (engine->webView_.engineShouldShowAnswer(answer))
            webkit().webkit_policy_decision_use(policy);
        else
            webkit().webkit_policy_decision_ignore(policy);  // refused: nothing of it is shown or kept
        return TRUE;
    }

    static void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* engine = static_cast<WebKitWebViewEngine*>(data);
        switch (event) {
            case WEBKIT_LOAD_STARTED: {
                std::string uri = uriOf(view);
                engine->pendingURI_.clear();
                // A main frame's load its web view will refuse at its answer
                // (a page kept in place moved by itself): nothing starts,
                // and the page shown, loading or not, goes on as it was. One
                // without an answer to refuse (off the web, a frame's own
                // document) is stopped here.
                core::URL url = urlOf(uri.c_str());
                if (!engine->webView_.engineExpectsPage(url)) {
                    if (engine->webView_.engineShouldStopPage(url)) webkit().webkit_web_view_stop_loading(view);
                    break;
                }
                // A load cut short by this one ends first, as cancelled:
                // WebKit says nothing more of it.
                if (engine->loading_) engine->endLoad(cancelledError());
                engine->loading_ = true;
                engine->loadingURI_ = uri;
                engine->webView_.engineDidStartLoad();
                break;
            }
            case WEBKIT_LOAD_COMMITTED: {
                // A page the web view did not let show got there all the
                // same: the web view brings its own back.
                std::string uri = uriOf(view);
                if (!engine->webView_.engineExpectsPage(urlOf(uri.c_str()))) {
                    engine->webView_.engineDidShowUnexpectedPage(urlOf(uri.c_str()));
                    break;
                }
                // A page committed that was not expected at its start (let
                // show since): it starts now, so that it ends once.
                if (!engine->loading_) {
                    engine->loading_ = true;
                    engine->loadingURI_ = uriOf(view);
                    engine->webView_.engineDidStartLoad();
                }
                engine->webView_.engineDidCommit(requestForURI(webkit().webkit_web_view_get_uri(view)));
                break;
            }
            case WEBKIT_LOAD_FINISHED:
                // After a failure the load has ended already.
                if (engine->loading_) engine->endLoad(nullptr);
                break;
            case WEBKIT_LOAD_REDIRECTED:
                if (engine->loading_) engine->loadingURI_ = uriOf(view);
                break;
        }
    }

    // Every failure of the main frame is told here, and handled (TRUE):
    // WebKit never shows a page of its own (its error page, in English,
    // with the failing address's text), so the page shown stays as it was.
    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* engine = static_cast<WebKitWebViewEngine*>(data);
        if (g_error_matches(error, webkit().webkit_policy_error_quark(),
                            WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
            // A refused navigation or answer: nothing failed. A load that
            // started and whose answer was refused (an attachment, a
            // redirect a page kept in place does not follow) mostly ends
            // as finished, the page as it was; told this way instead, it
            // ends here, its page not shown.
            if (engine->loading_ && uri != nullptr && engine->loadingURI_ == uri)
                engine->endLoad(core::Error::make(g_quark_to_string(error->domain), error->code,
                                                  "La page n\u2019a pas pu \u00eatre charg\u00e9e.", error->message));
            return TRUE;
        }
        bool cancelled = g_error_matches(error, webkit().webkit_network_error_quark(), WEBKIT_NETWORK_ERROR_CANCELLED);
        if (!engine->loading_) {
            // Ended already (cut short, or stopped), or never told (a move
            // the web view let go to its answer, which never came).
            if (!cancelled)
                CORE_LOG("the main frame's load of %@ failed, the page shown stays: %@", core::Value(loggedURI(uri)),
                         core::Value(error->message ? error->message : ""));
            return TRUE;
        }
        if (cancelled) {
            // The cancellation of a load that a newer one replaced, told
            // after the newer one started: it was ended then.
            if (uri != nullptr && engine->loadingURI_ != uri) return TRUE;
            engine->endLoad(cancelledError());
            return TRUE;
        }
        // A person reads a sentence of the screen; WebKit's own text (in
        // English, naming sockets and hosts) goes with it for the log.
        engine->endLoad(core::Error::make(g_quark_to_string(error->domain), error->code,
                                          "La page n\u2019a pas pu \u00eatre charg\u00e9e.", error->message));
        return TRUE;
    }

    // A page's file field opens nothing: no file of the person's is offered
    // to a page.
    static gboolean runFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
        CORE_LOG("refused a page's file chooser: no file is offered to a page");
        webkit().webkit_file_chooser_request_cancel(request);
        return TRUE;
    }

    // No menu of the engine's own (its items, in English, lead to downloads
    // and windows the application does not have).
    static gboolean contextMenu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*, gpointer) {
        CORE_LOG("no menu for a right click on a page");
        return TRUE;
    }

    // The web process ended (it could not start, or it crashed): a load in
    // flight fails with the reason.
    static void processTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
        auto* engine = static_cast<WebKitWebViewEngine*>(data);
        const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "the web process crashed"
                          : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "the web process ran out of memory"
                                                                               : "the web process was ended";
        CORE_LOG("%@", why);
        if (!engine->loading_) {
            // The page shown is gone with it: the web view is told.
            engine->webView_.engineDidLosePage(core::Error::make(WebViewErrorDomain, WebViewErrorProcessEnded,
                                                                 "La page web s\u2019est arr\u00eat\u00e9e.", why));
            return;
        }
        engine->endLoad(
            core::Error::make(WebViewErrorDomain, WebViewErrorProcessEnded,
                              "La page web s\u2019est arr\u00eat\u00e9e avant d\u2019\u00eatre affich\u00e9e.", why));
    }

    static gboolean childPosition(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer) {
        for (WebKitWebViewEngine* engine : engines()) {
            if (engine->native_->view != widget) continue;
            *allocation = engine->native_->place;
            return TRUE;
        }
        return FALSE;
    }

    static void scriptDone(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit().webkit_web_view_evaluate_javascript_finish(asWebView(source), result, &error);
        if (call->alive.expired() || !call->completion) {
            if (value) g_object_unref(value);
            if (error) g_error_free(error);
            return;
        }
        if (!value) {
            auto failure = core::Error::make(g_quark_to_string(error->domain), error->code, error->message);
            g_error_free(error);
            call->completion(std::nullopt, failure);
            return;
        }
        std::string text;
        if (!webkit().jsc_value_is_undefined(value) && !webkit().jsc_value_is_null(value)) {
            char* s = webkit().jsc_value_to_string(value);
            text = s ? s : "";
            g_free(s);
        }
        g_object_unref(value);
        call->completion(text, nullptr);
    }
};

namespace {

WebKitWebViewEngine* engineOfView(WebKitWebView* view) {
    for (WebKitWebViewEngine* engine : engines())
        if (engine->ownsView(view)) return engine;
    return nullptr;
}

}  // namespace

void WebKitWebViewEngine::keyboardFocusChanged(bool focused) {
    if (!native_->view) return;
    if (focused) {
        gtk_widget_grab_focus(native_->view);
        return;
    }
    GtkRoot* root = gtk_widget_get_root(native_->view);
    GtkWidget* holder = root ? gtk_root_get_focus(root) : nullptr;
    if (holder && (holder == native_->view || gtk_widget_is_ancestor(holder, native_->view)) && native_->overlay)
        if (GtkWidget* drawing = gtk_overlay_get_child(GTK_OVERLAY(native_->overlay))) gtk_widget_grab_focus(drawing);
}

bool WebKitWebViewEngine::ownsView(void* view) const { return native_->view && native_->view == view; }

void WebKitWebViewEngine::refuseDownload(const core::URL& url) { webView_.engineRefuseDownload(url); }

WebKitWebViewEngine::WebKitWebViewEngine(WebView& webView, void* overlay, std::weak_ptr<bool> hostAlive)
    : WebViewEngine(webView), hostAlive_(std::move(hostAlive)), alive_(std::make_shared<bool>(true)) {
    native_ = new Native;
    if (!engineAvailable(&native_->unavailable)) return;  // every load fails, with the reason
    startWebContext();
    if (spareView()) {
        native_->view = std::exchange(spareView(), nullptr);  // already owned
        tookSpareView_ = true;
    } else {
        native_->view = makeView();
    }
    g_signal_connect(native_->view, "decide-policy", G_CALLBACK(&Native::decidePolicy), this);
    g_signal_connect(native_->view, "load-changed", G_CALLBACK(&Native::loadChanged), this);
    g_signal_connect(native_->view, "load-failed", G_CALLBACK(&Native::loadFailed), this);
    g_signal_connect(native_->view, "web-process-terminated", G_CALLBACK(&Native::processTerminated), this);
    g_signal_connect(native_->view, "run-file-chooser", G_CALLBACK(&Native::runFileChooser), this);
    g_signal_connect(native_->view, "context-menu", G_CALLBACK(&Native::contextMenu), this);
    {
        GtkEventController* focus = gtk_event_controller_focus_new();
        g_signal_connect(focus, "enter", G_CALLBACK(+[](GtkEventControllerFocus*, gpointer data) {
                             auto* engine = static_cast<WebKitWebViewEngine*>(data);
                             WebView& view = engine->webView_;
                             if (Window* window = view.window(); window && !view.isFocused() && view.canBecomeFocused())
                                 window->setFocusedView(&view);
                         }),
                         this);
        gtk_widget_add_controller(native_->view, focus);
    }
    native_->overlay = static_cast<GtkWidget*>(overlay);
    g_object_add_weak_pointer(G_OBJECT(native_->overlay), reinterpret_cast<gpointer*>(&native_->overlay));
    gtk_widget_set_visible(native_->view, FALSE);
    gtk_overlay_add_overlay(GTK_OVERLAY(native_->overlay), native_->view);
    engines().push_back(this);
    updatePlacement();
}

WebKitWebViewEngine::~WebKitWebViewEngine() {
    *alive_ = false;
    auto& list = engines();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (!native_->view) {
        delete native_;
        return;
    }
    g_signal_handlers_disconnect_by_data(native_->view, this);
    native_->stopWaitingForFrame();
    // The web process outlives this view: a spare made now in it keeps it
    // for the next page.
    if (!hostAlive_.expired()) makeSpareView(native_->view);
    if (native_->overlay) {
        if (gtk_widget_get_parent(native_->view) == native_->overlay)
            gtk_overlay_remove_overlay(GTK_OVERLAY(native_->overlay), native_->view);
        g_object_remove_weak_pointer(G_OBJECT(native_->overlay), reinterpret_cast<gpointer*>(&native_->overlay));
    }
    g_object_unref(native_->view);
    delete native_;
}

void WebKitWebViewEngine::attachOverlay(void* overlay) {
    g_signal_connect(overlay, "get-child-position", G_CALLBACK(&Native::childPosition), nullptr);
}

void WebKitWebViewEngine::registerScheme(const std::string& scheme, SchemeContents contents) {
    bool known = schemes().count(scheme) > 0;
    schemes()[scheme] = std::move(contents);
    if (!known && contextStarted())
        webkit().webkit_web_context_register_uri_scheme(webkit().webkit_web_context_get_default(), scheme.c_str(),
                                                        &answerScheme, nullptr, nullptr);
}

bool WebKitWebViewEngine::webContextStarted() { return contextStarted(); }

void WebKitWebViewEngine::warmUp() {
    static bool warmed = false;
    if (warmed || contextStarted()) return;
    warmed = true;
    // Mapping and relocating WebKit and its libraries takes some 300 ms and
    // needs nothing of the main thread: a thread of its own does it while
    // the screen that asked goes on. Then, on the main loop at low
    // priority (after the frames and the input), the web context and the
    // spare view are made, and the web process starts.
    struct Loader {
        std::thread thread;
        // At exit the load ends before the process does.
        ~Loader() {
            if (thread.joinable()) thread.join();
        }
    };
    static Loader loader;
    loader.thread = std::thread([] {
        if (!engineAvailable(nullptr)) return;  // the first engine tells why
        g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer) -> gboolean {
                if (!contextStarted()) {  // else an engine came first and makes the spares
                    startWebContext();
                    makeSpareView();
                }
                return G_SOURCE_REMOVE;
            },
            nullptr, nullptr);
    });
}

bool WebKitWebViewEngine::hasSpareView() { return spareView() != nullptr; }

bool WebKitWebViewEngine::setLibraryFileForTesting(std::string fileName) {
    return WebKitLibrary::setFileNameForTesting(std::move(fileName));
}

namespace {

// The frames a page under something presented stays shown for, waiting to
// be drawn, before it gives way without a picture.
constexpr int kFramesToWaitForAPicture = 3;

// The engine's view as GTK last drew it, at the toolkit's scale: nullptr
// when it was never drawn.
gfx::ImagePtr drawnPictureOf(GtkWidget* widget, double scale) {
    if (!gtk_widget_get_mapped(widget)) return nullptr;
    GtkNative* native = gtk_widget_get_native(widget);
    GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
    int width = gtk_widget_get_width(widget);
    int height = gtk_widget_get_height(widget);
    if (!renderer || width <= 0 || height <= 0) return nullptr;
    // A widget paintable starts with the widget's last render node.
    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gtk_snapshot_scale(snapshot, static_cast<float>(scale), static_cast<float>(scale));
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    g_object_unref(paintable);
    if (!node) return nullptr;
    return pictureOfNode(renderer, node, width, height, scale);
}

}  // namespace

void WebKitWebViewEngine::updatePlacements() {
    for (WebKitWebViewEngine* engine : engines()) engine->updatePlacement();
}

void WebKitWebViewEngine::updatePlacement() {
    if (hostAlive_.expired() || !native_->view || !native_->overlay) return;
    Window* window = webView_.window();
    bool shown = window != nullptr && window == Application::sharedApplication()->keyWindow() && window->isVisible();
    // A web view under a view that takes no touches (a screen slid aside
    // by a side menu, whose tap on it closes the menu) lets the pointer
    // through to the drawing, as the toolkit's own views do.
    bool touchable = true;
    for (const View* v = &webView_; shown && v != nullptr; v = v->superview()) {
        if (v->isHidden() || v->alpha() <= 0) shown = false;
        if (!v->isUserInteractionEnabled()) touchable = false;
    }
    if (static_cast<bool>(gtk_widget_get_can_target(native_->view)) != touchable)
        gtk_widget_set_can_target(native_->view, touchable);
    gfx::Rect frame = shown ? webView_.convertRectToView(webView_.bounds(), nullptr) : gfx::Rect{};
    GdkRectangle place{static_cast<int>(std::lround(frame.minX())), static_cast<int>(std::lround(frame.minY())),
                       static_cast<int>(std::lround(frame.width())), static_cast<int>(std::lround(frame.height()))};
    shown = shown && place.width > 0 && place.height > 0;
    // Under a presented view (the toolkit says when) the page's picture
    // stands in for it, drawn by the toolkit under what is presented; the
    // engine's view comes back when that goes.
    bool covered = shown && webView_.isUnderPresentedView();
    if (!covered) {
        native_->stopWaitingForFrame();
        native_->framesWaited = 0;
    }
    if (covered != native_->covered) {
        gfx::ImagePtr picture = covered ? drawnPictureOf(native_->view, Screen::mainScreen()->scale()) : nullptr;
        if (covered && !picture && native_->framesWaited < kFramesToWaitForAPicture) {
            // GTK let the page's last drawing go (it does as soon as the
            // page asks to be drawn again, as a click on it does): the page
            // stays shown until the next frame has drawn it, then gives way
            // to that picture, never to a blank page.
            waitForFrame();
        } else {
            native_->covered = covered;
            native_->framesWaited = 0;
            webView_.engineShowsPicture(std::move(picture));
        }
    }
    shown = shown && !native_->covered;
    bool moved = place.x != native_->place.x || place.y != native_->place.y || place.width != native_->place.width ||
                 place.height != native_->place.height;
    native_->place = place;
    if (static_cast<bool>(gtk_widget_get_visible(native_->view)) != shown) gtk_widget_set_visible(native_->view, shown);
    if (moved && shown) gtk_widget_queue_allocate(native_->overlay);
}

void WebKitWebViewEngine::waitForFrame() {
    if (native_->frameClock) return;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(native_->view);
    ++native_->framesWaited;
    if (!clock) return;
    native_->frameClock = GDK_FRAME_CLOCK(g_object_ref(clock));
    native_->afterPaintHandler = g_signal_connect(clock, "after-paint", G_CALLBACK(&Native::afterPaint), this);
    gtk_widget_queue_draw(native_->view);
}

std::optional<gfx::Rect> WebKitWebViewEngine::placedFrame() const {
    if (!native_->view || !native_->overlay || !gtk_widget_get_mapped(native_->view)) return std::nullopt;
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(native_->view, native_->overlay, &bounds)) return std::nullopt;
    return gfx::Rect{bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height};
}

void WebKitWebViewEngine::loadHTMLString(const std::string& html, const core::URL& baseURL) {
    if (!native_->view) return failWithoutWebKit();
    pendingURI_ = baseURL.isEmpty() ? "about:blank" : baseURL.absoluteString();
    // Frames kept out by the page's own policy: the engine checks it before
    // it asks for a frame, so no frame's answer (a redirect the engine does
    // not put to the navigation policy) can reach it.
    const std::string page = webView_.keepsFramesOut() ? ui::WebView::htmlKeepingFramesOut(html) : html;
    webkit().webkit_web_view_load_html(asWebView(native_->view), page.c_str(),
                                       baseURL.isEmpty() ? nullptr : baseURL.absoluteString().c_str());
}

void WebKitWebViewEngine::loadRequest(const net::URLRequest& request) {
    if (!native_->view) return failWithoutWebKit();
    pendingURI_ = request.url().absoluteString();
    WebKitURIRequest* uriRequest = webkit().webkit_uri_request_new(pendingURI_.c_str());
    webkit().webkit_web_view_load_request(asWebView(native_->view), uriRequest);
    g_object_unref(uriRequest);
}

void WebKitWebViewEngine::stopLoading() {
    if (native_->view) webkit().webkit_web_view_stop_loading(asWebView(native_->view));
    // Stopped: the load ends now, whatever WebKit tells later.
    if (loading_) endLoad(cancelledError());
}

void WebKitWebViewEngine::endLoad(const core::ErrorPtr& error) {
    loading_ = false;
    loadingURI_.clear();
    // The page is shown: the next one's view is made now, while the web
    // process has nothing else to do.
    if (native_->view) makeSpareViewSoon();
    if (error)
        webView_.engineDidFailLoad(error);
    else
        webView_.engineDidFinishLoad();
}

void WebKitWebViewEngine::failWithoutWebKit() {
    if (loading_) endLoad(cancelledError());
    loading_ = true;
    webView_.engineDidStartLoad();
    std::weak_ptr<bool> alive = alive_;
    core::RunLoop::main().post([this, alive] {
        if (alive.expired() || !loading_) return;  // gone, stopped, or ended by a newer load
        endLoad(core::Error::make(WebViewErrorDomain, WebViewErrorEngineUnavailable, native_->unavailable.sentence,
                                  native_->unavailable.detail));
    });
}

void WebKitWebViewEngine::reload() {
    if (native_->view) webkit().webkit_web_view_reload(asWebView(native_->view));
}

void WebKitWebViewEngine::goBack() {
    if (native_->view) webkit().webkit_web_view_go_back(asWebView(native_->view));
}

bool WebKitWebViewEngine::canGoBack() const {
    return native_->view && webkit().webkit_web_view_can_go_back(asWebView(native_->view));
}

void WebKitWebViewEngine::terminateWebProcessForTesting() {
    if (native_->view) webkit().webkit_web_view_terminate_web_process(asWebView(native_->view));
}

void WebKitWebViewEngine::startDownloadForTesting(const core::URL& url) {
    if (!native_->view) return;
    WebKitDownload* download =
        webkit().webkit_web_view_download_uri(asWebView(native_->view), url.absoluteString().c_str());
    if (download) g_object_unref(download);
}

void WebKitWebViewEngine::evaluateScript(const std::string& script, ScriptCompletion completion) {
    if (!native_->view) {
        if (!completion) return;
        auto error = core::Error::make(WebViewErrorDomain, WebViewErrorEngineUnavailable, native_->unavailable.sentence,
                                       native_->unavailable.detail);
        std::weak_ptr<bool> alive = alive_;
        core::RunLoop::main().post([alive, completion = std::move(completion), error] {
            if (!alive.expired()) completion(std::nullopt, error);
        });
        return;
    }
    auto* call = new ScriptCall{alive_, std::move(completion)};
    webkit().webkit_web_view_evaluate_javascript(asWebView(native_->view), script.c_str(),
                                                 static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                                 &Native::scriptDone, call);
}

}  // namespace ui
