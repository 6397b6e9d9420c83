#include "platform/uiwindow/WindowHost.h"

// Before the X11 headers, whose macros (None) clash with enumerators.
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/lists/ScrollView.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif
#include <glib-unix.h>

#include <malloc.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/threads/AfterFirstFrame.h"
#include "platform/core/threads/Clock.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/formats/URL.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Event.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/web/WebEngineWarmUp.h"
#include "platform/uiwindow/AccessibleTree.h"
#include "platform/uiwindow/NodePicture.h"
#include "platform/uiwindow/WebKitWebViewEngine.h"
#include "platform/ui/core/MainThread.h"

namespace ui {

namespace {

bool displayOpen = false;

// What chooseRenderer set, to be taken back from the programs the host opens.
bool rendererChosen = false;
std::optional<std::string> debugBefore;  // GDK_DEBUG as it was

double eventSeconds(GtkEventController*) {
    // The toolkit's clock, as the headless host uses (the X server's own
    // event times run on another base): events are handled as they come.
    return core::Clock::current()->monotonicSeconds();
}

}  // namespace

// The GTK objects of the host; their callbacks reach the host through it.
struct WindowHost::Native {
    WindowHost* host = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    // The canvas at the display's own pixels when their scale is not the
    // screen's (owned; null until then).
    cairo_surface_t* shown = nullptr;
    GtkWidget* overlay = nullptr;
    GtkIMContext* im = nullptr;
    // The toolkit's elements as GTK accessible objects (AccessibleTree.h).
    std::unique_ptr<AccessibleTree> accessible;
    guint sigtermSource = 0;
    guint sigintSource = 0;
    gulong closeHandler = 0;
    gulong activeHandler = 0;
    GdkSurface* surface = nullptr;
    gulong stateHandler = 0;
    GdkFrameClock* frameClock = nullptr;
    gulong afterPaintHandler = 0;
    bool drawnInThisFrame = false;
    gfx::Point dragStart;
    gfx::Point pointer;

    static void draw(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
        static_cast<Native*>(data)->host->drawFrame(cr);
    }

    // The end of a frame of the desktop window: what was drawn in it has
    // been handed to the display.
    static void afterPaint(GdkFrameClock*, gpointer data) {
        auto* self = static_cast<Native*>(data);
        if (!self->drawnInThisFrame) return;
        self->drawnInThisFrame = false;
        self->host->framePresented();
    }

    // The pointer's place, for the wheel (whose events carry no position).
    static void pointerMoved(GtkEventControllerMotion*, double x, double y, gpointer data) {
        static_cast<Native*>(data)->pointer = {x, y};
    }

    // The mouse wheel and the touchpad scroll the scroll view under the
    // pointer: a wheel notch moves 40 points, a touchpad its own distance.
    static gboolean scrolled(GtkEventControllerScroll* controller, double dx, double dy, gpointer data) {
        auto* self = static_cast<Native*>(data);
        Window* window = self->host->shownWindow();
        if (window == nullptr) return FALSE;
        double unit = gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_WHEEL ? 40 : 1;
        window->layoutPass();
        // A date picker under the pointer turns its wheel; else a scroll view scrolls.
        if (DatePicker::sendWheel(*window, self->pointer, dy * unit)) return TRUE;
        return ScrollView::sendWheel(*window, self->pointer, dx * unit, dy * unit) ? TRUE : FALSE;
    }

    static void dragBegin(GtkGestureDrag* gesture, double x, double y, gpointer data) {
        auto* self = static_cast<Native*>(data);
        // A touch on the drawing takes the keyboard back from a web page.
        gtk_widget_grab_focus(self->area);
        self->dragStart = {x, y};
        self->host->sendTouch(TouchPhase::Began, {x, y}, eventSeconds(GTK_EVENT_CONTROLLER(gesture)));
    }

    static void dragUpdate(GtkGestureDrag* gesture, double dx, double dy, gpointer data) {
        auto* self = static_cast<Native*>(data);
        self->host->sendTouch(TouchPhase::Moved, {self->dragStart.x + dx, self->dragStart.y + dy},
                              eventSeconds(GTK_EVENT_CONTROLLER(gesture)));
    }

    static void dragEnd(GtkGestureDrag* gesture, double dx, double dy, gpointer data) {
        auto* self = static_cast<Native*>(data);
        self->host->sendTouch(TouchPhase::Ended, {self->dragStart.x + dx, self->dragStart.y + dy},
                              eventSeconds(GTK_EVENT_CONTROLLER(gesture)));
    }

    static void dragCancel(GtkGesture* gesture, GdkEventSequence*, gpointer data) {
        auto* self = static_cast<Native*>(data);
        self->host->sendTouch(TouchPhase::Cancelled, self->dragStart, eventSeconds(GTK_EVENT_CONTROLLER(gesture)));
    }

    static gboolean keyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data) {
        return static_cast<Native*>(data)->host->sendKey(keyval, state) ? TRUE : FALSE;
    }

    // Text from the input method: typed characters, and composed ones whole.
    static void committed(GtkIMContext*, char* text, gpointer data) {
        Window* window = static_cast<Native*>(data)->host->shownWindow();
        if (!window) {
            return;
        }
        // A space is a key outside a text input (a press, a player's play).
        if (std::string_view(text) == " ") {
            window->sendKey({Key::Space, KeyModifierNone, false});
        } else {
            window->sendText(text);
        }
    }

    // While a web page has GTK's focus the page takes the keys first; the
    // ones that leave it (Escape, Alt+Left), end the application (Ctrl+Q,
    // Ctrl+W) or open the menu (F10) are the toolkit's before the page's.
    static gboolean keyPressedAhead(GtkEventControllerKey* controller, guint keyval, guint, GdkModifierType state,
                                    gpointer data) {
        auto* self = static_cast<Native*>(data);
        GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(self->window));
        if (!focus || focus == self->area || (self->accessible && self->accessible->contains(focus))) {
            // Tab is the toolkit's round of the screen's controls, never
            // GTK's own move between the elements that stand for them for a
            // reader: those include views a tap cannot reach (a menu slid
            // away), and a focus GTK moved there would leave the toolkit's
            // own behind, so Return would press what the person does not see.
            const bool tab = keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab;
            if (tab && (state & (GDK_CONTROL_MASK | GDK_ALT_MASK)) == 0) {
                self->host->sendKey(keyval, state);
                return TRUE;
            }
            return FALSE;
        }
        const bool control = (state & GDK_CONTROL_MASK) != 0, alt = (state & GDK_ALT_MASK) != 0;
        const bool leaves =
            (keyval == GDK_KEY_Escape && !control && !alt) ||
            ((keyval == GDK_KEY_Left || keyval == GDK_KEY_KP_Left) && alt && !control) ||
            (keyval == GDK_KEY_F10 && !control && !alt) ||
            (control && !alt &&
             (keyval == GDK_KEY_q || keyval == GDK_KEY_Q || keyval == GDK_KEY_w || keyval == GDK_KEY_W));
        (void)controller;
        return leaves && self->host->sendKey(keyval, state) ? TRUE : FALSE;
    }

    static gboolean closeRequest(GtkWindow*, gpointer data) {
        static_cast<Native*>(data)->host->terminateFromOutside("the window was closed");
        return FALSE;  // let GTK close it
    }

    // Keyboard focus is the application's active state; a minimised window
    // is the application in the background.
    static void activeChanged(GObject* window, GParamSpec*, gpointer) {
        const core::Ref<Application>& application = Application::sharedApplication();
        if (gtk_window_is_active(GTK_WINDOW(window))) {
            application->enterForeground();
            application->becomeActive();
        } else {
            application->resignActive();
        }
    }

    static void surfaceStateChanged(GObject* surface, GParamSpec*, gpointer) {
        GdkToplevelState state = gdk_toplevel_get_state(GDK_TOPLEVEL(surface));
        const core::Ref<Application>& application = Application::sharedApplication();
        if (state & GDK_TOPLEVEL_STATE_MINIMIZED) {
            application->enterBackground();
        } else {
            application->enterForeground();
        }
    }

    static void realized(GtkWidget* window, gpointer data) {
        auto* self = static_cast<Native*>(data);
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
        if (surface && GDK_IS_TOPLEVEL(surface)) {
            self->surface = surface;
            self->stateHandler =
                g_signal_connect(surface, "notify::state", G_CALLBACK(&Native::surfaceStateChanged), self);
        }
    }

    // Closing the window destroys its surface and the surface's frame clock
    // with it (before the host ends): their handlers go with them, never
    // disconnected from an object GTK has already let go.
    static void unrealized(GtkWidget*, gpointer data) {
        auto* self = static_cast<Native*>(data);
        if (self->surface && self->stateHandler) {
            g_signal_handler_disconnect(self->surface, self->stateHandler);
        }
        self->surface = nullptr;
        self->stateHandler = 0;
        if (self->frameClock) {
            g_signal_handler_disconnect(self->frameClock, self->afterPaintHandler);
            g_object_unref(self->frameClock);
        }
        self->frameClock = nullptr;
        self->afterPaintHandler = 0;
    }

    static gboolean sigterm(gpointer data) {
        static_cast<Native*>(data)->host->terminateFromOutside("SIGTERM");
        return G_SOURCE_CONTINUE;
    }

    static gboolean sigint(gpointer data) {
        static_cast<Native*>(data)->host->terminateFromOutside("SIGINT");
        return G_SOURCE_CONTINUE;
    }
};

std::optional<ScreenConfiguration> WindowHost::screenFromSetting(std::string_view text, std::string* error) {
    if (text.empty() || text == "phone") {
        return ScreenConfiguration::phone();
    }
    if (text == "tablet") {
        return ScreenConfiguration::tablet();
    }
    // "WIDTHxHEIGHT@SCALE", each a positive number.
    std::string value(text);
    double width = 0, height = 0, scale = 0;
    int consumed = 0;
    if (std::sscanf(value.c_str(), "%lfx%lf@%lf%n", &width, &height, &scale, &consumed) == 3 &&
        consumed == static_cast<int>(value.size()) && width > 0 && height > 0 && scale > 0 && width <= 10000 &&
        height <= 10000 && scale <= 4) {
        ScreenConfiguration screen =
            width >= 768 && height >= 768 ? ScreenConfiguration::tablet() : ScreenConfiguration::phone();
        screen.size = {width, height};
        screen.scale = scale;
        return screen;
    }
    if (error) {
        *error = "the screen setting \"" + value +
                 "\" is none of \"phone\", \"tablet\" or WIDTHxHEIGHT@SCALE (such as \"375x667@2\")";
    }
    return std::nullopt;
}

ScreenConfiguration WindowHost::chosenScreen() {
    const char* setting = std::getenv("KESTREL_SCREEN");
    std::string error;
    std::optional<ScreenConfiguration> screen = screenFromSetting(setting ? setting : "", &error);
    if (!screen) {
        CORE_LOG("%@: the phone screen is used", error);
        return ScreenConfiguration::phone();
    }
    return *screen;
}

std::optional<WindowHost::RendererSettings> WindowHost::rendererSettings(const char* renderer, const char* debug) {
    // GTK takes an empty GSK_RENDERER for none.
    if (renderer && *renderer) return std::nullopt;
    return RendererSettings{"cairo", debug && *debug ? std::string(debug) + ",gl-disable" : "gl-disable"};
}

void WindowHost::chooseRenderer() {
    if (rendererChosen) return;
    const char* debug = std::getenv("GDK_DEBUG");
    auto settings = rendererSettings(std::getenv("GSK_RENDERER"), debug);
    if (!settings) return;
    rendererChosen = true;
    if (debug) debugBefore = debug;
    setenv("GSK_RENDERER", settings->renderer.c_str(), 1);
    setenv("GDK_DEBUG", settings->debug.c_str(), 1);
}

bool WindowHost::openDisplay(std::string* reason) {
    if (displayOpen) {
        return true;
    }
    chooseRenderer();
    if (!gtk_init_check()) {
        if (reason) {
            const char* display = std::getenv("DISPLAY");
            const char* wayland = std::getenv("WAYLAND_DISPLAY");
            *reason = std::string("no display can be opened (DISPLAY=") + (display ? display : "unset") +
                      ", WAYLAND_DISPLAY=" + (wayland ? wayland : "unset") + ")";
        }
        return false;
    }
    displayOpen = true;
    return true;
}

WindowHost::WindowHost(ScreenConfiguration screen) : screen_(std::move(screen)) {
    CORE_ASSERT(displayOpen, "WindowHost needs an open display: call WindowHost::openDisplay first");
    Application::resetSharedApplication();
    Keyboard::shared().reset();
    Host::install(this);

    native_ = new Native;
    native_->host = this;
    native_->window = gtk_window_new();
    g_object_ref_sink(native_->window);
    gtk_window_set_title(GTK_WINDOW(native_->window), DefaultTitle);
    // The window may grow (a person resizes it, or makes it full screen):
    // the screen keeps its size, centred on black. It cannot shrink below
    // the screen (the drawing area's content size is its minimum).
    gtk_window_set_resizable(GTK_WINDOW(native_->window), TRUE);
    static GtkCssProvider* const backdrop = [] {
        GtkCssProvider* provider = gtk_css_provider_new();
        static const char css[] = "window.kestrel-host { background-color: black; }";
        gtk_css_provider_load_from_data(provider, css, static_cast<gssize>(sizeof css - 1));
        gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider),
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return provider;
    }();
    (void)backdrop;
    gtk_widget_add_css_class(native_->window, "kestrel-host");

    // The drawing is no element for a screen reader: the nodes of the
    // accessible tree, laid over it, stand for what it shows.
    native_->area =
        GTK_WIDGET(g_object_new(GTK_TYPE_DRAWING_AREA, "accessible-role", GTK_ACCESSIBLE_ROLE_PRESENTATION, nullptr));
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(native_->area), static_cast<int>(screen_.size.width));
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(native_->area), static_cast<int>(screen_.size.height));
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(native_->area), &Native::draw, native_, nullptr);
    gtk_widget_set_focusable(native_->area, TRUE);

    GtkGesture* drag = gtk_gesture_drag_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
    g_signal_connect(drag, "drag-begin", G_CALLBACK(&Native::dragBegin), native_);
    g_signal_connect(drag, "drag-update", G_CALLBACK(&Native::dragUpdate), native_);
    g_signal_connect(drag, "drag-end", G_CALLBACK(&Native::dragEnd), native_);
    g_signal_connect(drag, "cancel", G_CALLBACK(&Native::dragCancel), native_);
    gtk_widget_add_controller(native_->area, GTK_EVENT_CONTROLLER(drag));

    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect(motion, "motion", G_CALLBACK(&Native::pointerMoved), native_);
    g_signal_connect(motion, "enter", G_CALLBACK(&Native::pointerMoved), native_);
    gtk_widget_add_controller(native_->area, motion);
    GtkEventController* wheel = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
    g_signal_connect(wheel, "scroll", G_CALLBACK(&Native::scrolled), native_);
    gtk_widget_add_controller(native_->area, wheel);

    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(&Native::keyPressed), native_);
    // Keys go through the input method first; what it commits is text,
    // what it leaves (Return, Backspace, shortcuts) comes to key-pressed.
    native_->im = gtk_im_multicontext_new();
    gtk_im_context_set_client_widget(native_->im, native_->area);
    g_signal_connect(native_->im, "commit", G_CALLBACK(&Native::committed), native_);
    gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(keys), native_->im);
    gtk_widget_add_controller(native_->window, keys);
    GtkEventController* keysAhead = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keysAhead, GTK_PHASE_CAPTURE);
    g_signal_connect(keysAhead, "key-pressed", G_CALLBACK(&Native::keyPressedAhead), native_);
    gtk_widget_add_controller(native_->window, keysAhead);

    // Web views' engines lie over the drawing area in an overlay.
    native_->overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(native_->overlay), native_->area);
    // The screen (the drawing and the web views over it) keeps its size in
    // the middle of a larger window.
    gtk_widget_set_halign(native_->overlay, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(native_->overlay, GTK_ALIGN_CENTER);
    WebKitWebViewEngine::attachOverlay(native_->overlay);
    // A desktop with GTK's accessibility turned off (GTK_A11Y=none, as the
    // window tests and benchmarks run) has no reader to tell anything.
    if (const char* a11y = std::getenv("GTK_A11Y"); !a11y || std::string_view(a11y) != "none")
        native_->accessible = std::make_unique<AccessibleTree>(native_->overlay, [this] { return shownWindow(); });
    gtk_window_set_child(GTK_WINDOW(native_->window), native_->overlay);
    alive_ = std::make_shared<bool>(true);
    static const bool localScheme = [] {
        registerLocalScheme("local", nullptr);
        return true;
    }();
    (void)localScheme;
    native_->closeHandler =
        g_signal_connect(native_->window, "close-request", G_CALLBACK(&Native::closeRequest), native_);
    native_->activeHandler =
        g_signal_connect(native_->window, "notify::is-active", G_CALLBACK(&Native::activeChanged), native_);
    g_signal_connect(native_->window, "realize", G_CALLBACK(&Native::realized), native_);
    g_signal_connect(native_->window, "unrealize", G_CALLBACK(&Native::unrealized), native_);
    native_->sigtermSource = g_unix_signal_add(SIGTERM, &Native::sigterm, native_);
    native_->sigintSource = g_unix_signal_add(SIGINT, &Native::sigint, native_);

    terminationHandler_ = [] { core::RunLoop::main().stop(); };

    // Work that must not delay the first picture (the stream's preparation,
    // the session bus) waits for it; a window that never shows lets it go
    // after a few seconds.
    setWebEnginePreparer(&WindowHost::prepareWebViews);
    core::AfterFirstFrame::hold();
    std::weak_ptr<bool> alive = alive_;
    core::RunLoop::main().postAfter(kFirstFrameWait, [alive] {
        if (auto living = alive.lock(); living && *living) core::AfterFirstFrame::release();
    });
}

void WindowHost::framePresented() {
    ++framesPresented_;
    if (framesPresented_ == 1) core::AfterFirstFrame::release();
    scheduleTrim();
}

// Drawing a frame borrows large transient buffers (shadows, pictures of
// layers, the web views' placement pictures) from the heap; freed, they
// stay with the process unless the heap is trimmed. Once the window has
// been still for kTrimAfterStill seconds the heap gives its free pages back;
// a window that keeps drawing gives them back every kTrimAtTheLatest seconds,
// so that what other work freed meanwhile (a fetch, the stream) goes too.
void WindowHost::scheduleTrim() {
    if (trimPending_) return;
    trimPending_ = true;
    trimFramesSeen_ = framesPresented_;
    std::weak_ptr<bool> alive = alive_;
    core::RunLoop::main().postAfter(kTrimAfterStill, [this, alive] {
        auto living = alive.lock();
        if (!living || !*living) return;
        trimPending_ = false;
        double now = g_get_monotonic_time() / 1e6;
        if (trimFramesSeen_ != framesPresented_ && now - trimmedAt_ < kTrimAtTheLatest) {
            scheduleTrim();  // drawn again meanwhile: wait until it is still
            return;
        }
        trimmedAt_ = now;
        malloc_trim(0);
    });
}

WindowHost::~WindowHost() {
    if (native_->sigtermSource) {
        g_source_remove(native_->sigtermSource);
    }
    if (native_->sigintSource) {
        g_source_remove(native_->sigintSource);
    }
    g_signal_handler_disconnect(native_->window, native_->closeHandler);
    g_signal_handler_disconnect(native_->window, native_->activeHandler);
    // The surface's and frame clock's handlers go, and the fields with them:
    // the window's destruction below unrealizes it, which must not let go
    // of them a second time.
    Native::unrealized(native_->window, native_);
    *alive_ = false;
    setWebEnginePreparer(nullptr);
    core::AfterFirstFrame::release();  // held work no longer waits for this window
    native_->accessible.reset();
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(native_->area), nullptr, nullptr, nullptr);
    g_signal_handlers_disconnect_by_data(native_->im, native_);
    gtk_im_context_set_client_widget(native_->im, nullptr);
    g_object_unref(native_->im);
    gtk_window_destroy(GTK_WINDOW(native_->window));
    g_object_unref(native_->window);
    if (native_->shown) cairo_surface_destroy(native_->shown);
    delete native_;
    if (Host::current() == this) {
        Host::install(nullptr);
    }
}

void WindowHost::setIcon(const std::string& name, const std::string& directory) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(gtk_widget_get_display(native_->window));
    if (!directory.empty()) {
        bool known = false;
        gchar** paths = gtk_icon_theme_get_search_path(theme);
        for (gchar** path = paths; path && *path; ++path) known = known || directory == *path;
        g_strfreev(paths);
        if (!known) gtk_icon_theme_add_search_path(theme, directory.c_str());
    }
    if (!gtk_icon_theme_has_icon(theme, name.c_str())) CORE_LOG("no icon named %s: the window has none", name.c_str());
    gtk_window_set_icon_name(GTK_WINDOW(native_->window), name.c_str());
}

void WindowHost::setTitle(const std::string& title) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    gtk_window_set_title(GTK_WINDOW(native_->window), title.c_str());
}

std::string WindowHost::title() const {
    const char* title = gtk_window_get_title(GTK_WINDOW(native_->window));
    return title ? title : "";
}

gfx::Size WindowHost::windowSize() const {
    return {static_cast<double>(gtk_widget_get_width(native_->window)),
            static_cast<double>(gtk_widget_get_height(native_->window))};
}

std::string WindowHost::iconName() const {
    const char* name = gtk_window_get_icon_name(GTK_WINDOW(native_->window));
    return name ? name : "";
}

void WindowHost::present() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    gtk_window_present(GTK_WINDOW(native_->window));
}

Window* WindowHost::shownWindow() const { return Application::sharedApplication()->keyWindow(); }

void WindowHost::windowNeedsDisplay(Window& window) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (&window != shownWindow()) {
        return;
    }
    dirty_ = true;
    // GTK draws on its next frame, once for any number of requests.
    gtk_widget_queue_draw(native_->area);
    // Web views follow their frames.
    WebKitWebViewEngine::updatePlacements();
}

bool WindowHost::openURL(const core::URL& url) {
    GError* error = nullptr;
    // The program opened gets GTK's variables as the person set them.
    GAppLaunchContext* context = g_app_launch_context_new();
    if (rendererChosen) {
        g_app_launch_context_unsetenv(context, "GSK_RENDERER");
        if (debugBefore)
            g_app_launch_context_setenv(context, "GDK_DEBUG", debugBefore->c_str());
        else
            g_app_launch_context_unsetenv(context, "GDK_DEBUG");
    }
    bool opened = g_app_info_launch_default_for_uri(url.absoluteString().c_str(), context, &error);
    g_object_unref(context);
    if (!opened) {
        CORE_LOG("no handler opened %@: %s", core::Value(url.absoluteString()), error ? error->message : "");
        g_clear_error(&error);
        return false;
    }
    return true;
}

std::unique_ptr<WebViewEngine> WindowHost::makeWebViewEngine(WebView& webView) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    return std::make_unique<WebKitWebViewEngine>(webView, native_->overlay, alive_);
}

void WindowHost::registerLocalScheme(const std::string& scheme,
                                     std::function<std::optional<std::string>(const std::string& url)> contents) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    WebKitWebViewEngine::registerScheme(scheme, std::move(contents));
}

void WindowHost::windowDidBecomeKey(Window& window) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    dirty_ = true;
    wholeFrame_ = true;
    gtk_widget_queue_draw(native_->area);
    windowVisibilityChanged(window);
}

void WindowHost::windowVisibilityChanged(Window&) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    Window* shown = shownWindow();
    if (shown && shown->isVisible()) {
        if (!gtk_widget_get_visible(native_->window)) {
            gtk_window_present(GTK_WINDOW(native_->window));
        }
        dirty_ = true;
        wholeFrame_ = true;
        gtk_widget_queue_draw(native_->area);
    }
}

void WindowHost::prepareWebViews() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    static bool asked = false;
    if (asked || WebKitWebViewEngine::webContextStarted()) return;
    asked = true;
    // The library loads on a thread of its own; the rest waits for the main
    // loop's low priority, so the screen that asked is drawn and answers
    // first.
    WebKitWebViewEngine::warmUp();
}

void WindowHost::setTerminationHandler(std::function<void()> handler) { terminationHandler_ = std::move(handler); }

void WindowHost::drawFrame(void* cairoContext) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto* cr = static_cast<cairo_t*>(cairoContext);
    Window* window = shownWindow();
    // The canvas at the display's scale when that is below the screen's
    // (one pixel a point under Xvfb and on most screens): what it shows is
    // the same picture, drawn at the pixels shown, without a canvas of four
    // times the pixels to keep and resample (the window's layout is in
    // points and its text laid out without hinting, whatever the scale).
    // A display of the screen's scale or above gets the screen's.
    const int displayScale = gtk_widget_get_scale_factor(native_->area);
    const double canvasScale = displayScale > 0 && displayScale < screen_.scale ? displayScale : screen_.scale;
    if (canvas_ && canvas_->scale() != canvasScale) canvas_.reset();
    if (!canvas_) {
        canvas_.emplace(screen_.size, canvasScale);
        dirty_ = true;
        wholeFrame_ = true;
    }
    if (window != lastDrawnWindow_) wholeFrame_ = true;
    const gfx::Rect screenRect{{0, 0}, screen_.size};
    gfx::Rect changed;  // in points
    if (dirty_) {
        dirty_ = false;
        changed = screenRect;
        if (window) {
            window->layoutPass();
            // The canvas keeps the last frame: only what changed since is
            // drawn again, unless the frame is drawn afresh.
            gfx::Rect area = window->takeDisplayRect();
            if (wholeFrame_) area = screenRect;
            changed = area;
            if (!area.isEmpty()) {
                if (area == screenRect) {
                    canvas_->clear(gfx::Color::black());
                } else {
                    canvas_->fillRect(area, gfx::Color::black());
                }
                window->drawInto(*canvas_, area);
            }
            // The layout pass may have moved or sized web views since their
            // last placement (a web view laid out for the first time has no
            // size before it): they follow the frames just drawn, once this
            // frame is out (GTK allocates nothing while it draws).
            core::RunLoop::main().post([] { WebKitWebViewEngine::updatePlacements(); });
            // The accessible tree follows what the frame shows.
            if (native_->accessible) native_->accessible->syncSoon();
        } else {
            canvas_->clear(gfx::Color::black());
        }
        wholeFrame_ = false;
        lastDrawnWindow_ = window;
        ++framesDrawn_;
        native_->drawnInThisFrame = true;
        if (!native_->frameClock) {
            if (GdkFrameClock* clock = gtk_widget_get_frame_clock(native_->window)) {
                native_->frameClock = GDK_FRAME_CLOCK(g_object_ref(clock));
                native_->afterPaintHandler =
                    g_signal_connect(clock, "after-paint", G_CALLBACK(&Native::afterPaint), native_);
            }
        }
    }
    // The canvas has scale x more pixels than the window has points.
    auto* surface = cairo_get_target(static_cast<cairo_t*>(canvas_->cairoContext()));
    cairo_surface_flush(surface);
    if (displayScale == canvasScale) {
        if (native_->shown) {
            cairo_surface_destroy(native_->shown);
            native_->shown = nullptr;
        }
        cairo_save(cr);
        cairo_scale(cr, 1 / canvasScale, 1 / canvasScale);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }
    // A display of a scale above the screen's gets the canvas resampled
    // here, once per change and only where it changed, into a picture of its
    // own pixels that GTK's renderer then copies as it is: resampled at every
    // frame by the renderer (by the X server for Cairo's), the whole canvas
    // cost the frame rate.
    const int width = static_cast<int>(std::ceil(screen_.size.width * displayScale));
    const int height = static_cast<int>(std::ceil(screen_.size.height * displayScale));
    if (native_->shown && (cairo_image_surface_get_width(native_->shown) != width ||
                           cairo_image_surface_get_height(native_->shown) != height)) {
        cairo_surface_destroy(native_->shown);
        native_->shown = nullptr;
    }
    if (!native_->shown) {
        native_->shown = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_surface_set_device_scale(native_->shown, displayScale, displayScale);
        changed = screenRect;
    }
    changed = changed.intersection(screenRect).integral();
    if (!changed.isEmpty()) {
        cairo_t* resample = cairo_create(native_->shown);
        cairo_rectangle(resample, changed.minX(), changed.minY(), changed.width(), changed.height());
        cairo_clip(resample);
        cairo_scale(resample, 1 / screen_.scale, 1 / screen_.scale);
        cairo_set_source_surface(resample, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(resample), CAIRO_FILTER_GOOD);
        cairo_set_operator(resample, CAIRO_OPERATOR_SOURCE);
        cairo_paint(resample);
        cairo_destroy(resample);
    }
    cairo_set_source_surface(cr, native_->shown, 0, 0);
    cairo_paint(cr);
}

void WindowHost::sendTouch(TouchPhase phase, gfx::Point point, double timestamp) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (Window* window = shownWindow()) {
        window->sendTouch(phase, point, timestamp);
    }
}

bool WindowHost::sendKey(unsigned keyval, unsigned modifiers) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    Window* window = shownWindow();
    if (!window) {
        return false;
    }
    // The arrows and the page keys turn a date picker that has the keys.
    static const std::pair<unsigned, DatePicker::Key> pickerKeys[] = {
        {GDK_KEY_Up, DatePicker::Key::Up},
        {GDK_KEY_KP_Up, DatePicker::Key::Up},
        {GDK_KEY_Down, DatePicker::Key::Down},
        {GDK_KEY_KP_Down, DatePicker::Key::Down},
        {GDK_KEY_Left, DatePicker::Key::Left},
        {GDK_KEY_KP_Left, DatePicker::Key::Left},
        {GDK_KEY_Right, DatePicker::Key::Right},
        {GDK_KEY_KP_Right, DatePicker::Key::Right},
        {GDK_KEY_Page_Up, DatePicker::Key::PageUp},
        {GDK_KEY_KP_Page_Up, DatePicker::Key::PageUp},
        {GDK_KEY_Page_Down, DatePicker::Key::PageDown},
        {GDK_KEY_KP_Page_Down, DatePicker::Key::PageDown}};
    for (const auto& [key, pickerKey] : pickerKeys)
        if (keyval == key && DatePicker::sendKey(*window, pickerKey)) return true;
    const bool control = (modifiers & GDK_CONTROL_MASK) != 0;
    const bool alt = (modifiers & GDK_ALT_MASK) != 0;
    const bool super = (modifiers & GDK_SUPER_MASK) != 0;
    // Ctrl+Q and Ctrl+W end the application as the window's close does.
    if (control && !alt && !super &&
        (keyval == GDK_KEY_q || keyval == GDK_KEY_Q || keyval == GDK_KEY_w || keyval == GDK_KEY_W)) {
        requestClose();
        return true;
    }
    // Ctrl+A selects a text input's text; Delete removes the selection.
    if (control && !alt && !super && (keyval == GDK_KEY_a || keyval == GDK_KEY_A)) {
        return window->sendEditingKey(EditingKey::SelectAll);
    }
    if (keyval == GDK_KEY_Delete || keyval == GDK_KEY_KP_Delete) {
        return window->sendEditingKey(EditingKey::DeleteForward);
    }
    // The keys the toolkit answers as a whole (Window::sendKey): the focus
    // and its chain, the screen, going back.
    static const std::pair<unsigned, Key> keys[] = {{GDK_KEY_Tab, Key::Tab},
                                                    {GDK_KEY_KP_Tab, Key::Tab},
                                                    {GDK_KEY_ISO_Left_Tab, Key::BackTab},
                                                    {GDK_KEY_Escape, Key::Escape},
                                                    {GDK_KEY_Return, Key::Return},
                                                    {GDK_KEY_KP_Enter, Key::Return},
                                                    {GDK_KEY_ISO_Enter, Key::Return},
                                                    {GDK_KEY_BackSpace, Key::Backspace},
                                                    {GDK_KEY_space, Key::Space},
                                                    {GDK_KEY_KP_Space, Key::Space},
                                                    {GDK_KEY_Up, Key::Up},
                                                    {GDK_KEY_KP_Up, Key::Up},
                                                    {GDK_KEY_Down, Key::Down},
                                                    {GDK_KEY_KP_Down, Key::Down},
                                                    {GDK_KEY_Left, Key::Left},
                                                    {GDK_KEY_KP_Left, Key::Left},
                                                    {GDK_KEY_Right, Key::Right},
                                                    {GDK_KEY_KP_Right, Key::Right},
                                                    {GDK_KEY_Page_Up, Key::PageUp},
                                                    {GDK_KEY_KP_Page_Up, Key::PageUp},
                                                    {GDK_KEY_Page_Down, Key::PageDown},
                                                    {GDK_KEY_KP_Page_Down, Key::PageDown},
                                                    {GDK_KEY_Home, Key::Home},
                                                    {GDK_KEY_KP_Home, Key::Home},
                                                    {GDK_KEY_End, Key::End},
                                                    {GDK_KEY_KP_End, Key::End},
                                                    {GDK_KEY_F10, Key::Menu},
                                                    {GDK_KEY_Menu, Key::Menu}};
    for (const auto& [code, key] : keys) {
        if (keyval != code) {
            continue;
        }
        // Shortcuts of the desktop's and of other programs are not ours.
        if (control || super) {
            return false;
        }
        unsigned toolkitModifiers = (modifiers & GDK_SHIFT_MASK ? KeyModifierShift : 0u) | (alt ? KeyModifierAlt : 0u);
        Key pressed = key;
        if (pressed == Key::Tab && (modifiers & GDK_SHIFT_MASK)) {
            pressed = Key::BackTab;
        }
        if (pressed == Key::Menu && (modifiers & GDK_SHIFT_MASK)) {
            return false;
        }
        return window->sendKey({pressed, toolkitModifiers, false});
    }
    if (control || alt || super) {
        return false;  // shortcuts are not text
    }
    gunichar character = gdk_keyval_to_unicode(keyval);
    if (character < 0x20 || character == 0x7f) {
        return false;
    }
    char text[8] = {};
    int length = g_unichar_to_utf8(character, text);
    return window->sendText(std::string_view(text, static_cast<std::size_t>(length)));
}

void WindowHost::terminateFromOutside(const char* why) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (terminating_) {
        return;
    }
    terminating_ = true;
    CORE_LOG("terminating: %@", why);
    Application::sharedApplication()->terminate();
    if (terminationHandler_) {
        terminationHandler_();
    }
}

bool WindowHost::isShowing() const { return gtk_widget_get_mapped(native_->area); }

unsigned long WindowHost::nativeWindowId() const {
#ifdef GDK_WINDOWING_X11
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(native_->window));
    if (surface && GDK_IS_X11_SURFACE(surface)) {
        return gdk_x11_surface_get_xid(surface);
    }
#endif
    return 0;
}

std::optional<gfx::Point> WindowHost::nativePointForWindowPoint(gfx::Point point) const {
    graphene_point_t inWindow;
    graphene_point_t inArea = GRAPHENE_POINT_INIT(static_cast<float>(point.x), static_cast<float>(point.y));
    if (!gtk_widget_compute_point(native_->area, native_->window, &inArea, &inWindow)) {
        return std::nullopt;
    }
    // The surface may start before the window's widget (shadows of
    // client-side decorations).
    double dx = 0, dy = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(native_->window), &dx, &dy);
    return gfx::Point{inWindow.x + dx, inWindow.y + dy};
}

gfx::ImagePtr WindowHost::screenshot(double timeoutSeconds) { return renderWidget(native_->overlay, timeoutSeconds); }

gfx::ImagePtr WindowHost::windowScreenshot(double timeoutSeconds) {
    return renderWidget(native_->window, timeoutSeconds);
}

gfx::ImagePtr WindowHost::renderWidget(void* nativeWidget, double timeoutSeconds) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto* widget = static_cast<GtkWidget*>(nativeWidget);
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(native_->window));
    if (!renderer) {
        return nullptr;
    }
    // Every pending change drawn first.
    if (!core::RunLoop::main().runUntil([&] { return !dirty_; }, timeoutSeconds)) {
        return nullptr;
    }
    // A widget paintable takes its picture from the widget's render node when
    // the area is next drawn: ask for that drawing (the canvas is current, so
    // it shows the canvas again) and turn the loop until the picture is there.
    // The overlay holds the drawing area and the web views over it, so its
    // picture shows the pages as the window does.
    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    gtk_widget_queue_draw(native_->area);
    int width = gtk_widget_get_width(widget);
    int height = gtk_widget_get_height(widget);
    GskRenderNode* node = nullptr;
    core::RunLoop::main().runUntil(
        [&] {
            GtkSnapshot* snapshot = gtk_snapshot_new();
            gdk_paintable_snapshot(paintable, snapshot, width, height);
            node = gtk_snapshot_free_to_node(snapshot);
            return node != nullptr;
        },
        timeoutSeconds);
    g_object_unref(paintable);
    if (!node || width <= 0 || height <= 0) {
        if (node) {
            gsk_render_node_unref(node);
        }
        return nullptr;
    }
    return pictureOfNode(renderer, node, width, height, 1.0);
}

core::ErrorPtr WindowHost::screenshotToPNG(const std::string& path, double timeoutSeconds) {
    gfx::ImagePtr image = screenshot(timeoutSeconds);
    if (!image) {
        return core::Error::make("ui", 1, "the window could not be rendered for a screenshot");
    }
    return image->writePNG(path);
}

void WindowHost::requestClose() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    gtk_window_close(GTK_WINDOW(native_->window));
}

int WindowHost::updateAccessibleTree() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (!native_->accessible) return 0;
    native_->accessible->sync();
    return native_->accessible->nodeCount();
}

}  // namespace ui
