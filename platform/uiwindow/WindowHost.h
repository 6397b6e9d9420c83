#pragma once
// ui::WindowHost: the host that shows the toolkit in a desktop window. A GTK 4
// window (no GtkApplication: gtk_init and one window) on the default GLib
// main context, the one core::RunLoop turns, so GTK's events, frames and the
// toolkit's run loop work share one thread and one loop.
//
// - It shows the key window's drawing at the chosen screen size: a phone of
//   375x667 points at scale 2 unless the setting KESTREL_SCREEN chooses
//   another ("phone", "tablet", or "WIDTHxHEIGHT@SCALE" such as
//   "320x568@2"). The toolkit draws into a gfx::Canvas at the screen's
//   scale, or at the display's when that is below it; the desktop window is
//   the screen's size in points and shows that canvas.
// - It redraws only when the toolkit said something changed
//   (windowNeedsDisplay): many requests make one redraw on the next frame,
//   of only the area the window says changed (Window::takeDisplayRect: a
//   view's content alone), over the last picture, which an expose without a
//   change shows again.
// - The pointer's first button is the one touch (down, moves, up); keys go
//   to the key window's first responder as text through GTK's input method
//   (so composed characters arrive whole), Backspace as delete-backward;
//   Tab, Shift+Tab, Return and Escape go to the key window as key commands
//   (Window::sendKeyCommand: the next field, an alert's buttons, Return
//   otherwise typed as "\n").
// - Web views run WebKitGTK, placed in a GtkOverlay over the drawing area
//   at their frames (WebKitWebViewEngine.h).
// - The desktop window's keyboard focus is the application's active state;
//   minimising it puts the application in the background.
// - The desktop window may be resized or made full screen: the screen keeps
//   its size, centred on black (the window is never smaller than it).
// - The desktop window takes the application's title (setTitle; "Kestrel
//   Radio" unless told) and icon (setIcon: a named icon of the desktop's
//   icon theme, the application's own folder searched first) and comes to
//   the front when asked (present).
// - Closing the desktop window, SIGTERM or SIGINT (GLib's Unix signal sources) tells
//   the application to terminate (it posts will-terminate once), then calls
//   the termination handler, which stops the main run loop unless replaced.
//
// Nothing else in the project links GTK: this library is the only one.
//
//   std::string reason;
//   if (!ui::WindowHost::openDisplay(&reason)) { CORE_LOG("%@", reason); return 1; }
//   ui::WindowHost host;                       // installs itself
//   auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
//   window->setRootViewController(root);
//   window->makeKeyAndVisible();               // shown by the host
//   core::RunLoop::main().run();               // until the window closes

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/objects/Error.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/core/Event.h"
#include "platform/ui/core/Host.h"

namespace ui {

class WindowHost : public Host {
public:
    // The screen a setting text names; nullopt (with `error` set) for a text
    // that is none of the forms above.
    static std::optional<ScreenConfiguration> screenFromSetting(std::string_view text, std::string* error = nullptr);
    // The screen chosen by $KESTREL_SCREEN (the phone when unset; an invalid
    // setting logs one line and gives the phone).
    static ScreenConfiguration chosenScreen();

    // Connects to the display (once per process). False, with the reason,
    // when no display can be opened. GTK draws with the renderer
    // chooseRenderer chose first.
    static bool openDisplay(std::string* reason = nullptr);

    // GTK's renderer, chosen before the display opens: the toolkit draws
    // every screen with Cairo into one picture, which GTK's GL renderer
    // only uploads again, at the cost of a GL context (a software
    // rasteriser's on a machine without its driver: over 100 MB more, and
    // slower frames). So GTK draws with Cairo, without GL
    // (GSK_RENDERER=cairo, GDK_DEBUG with gl-disable added), unless the
    // person set GSK_RENDERER. Programs the host opens (openURL) get the
    // variables as they were.
    static void chooseRenderer();
    // The values chooseRenderer gives GSK_RENDERER and GDK_DEBUG when they
    // hold `renderer` and `debug` (null: unset); nothing when it leaves them.
    struct RendererSettings {
        std::string renderer;
        std::string debug;
    };
    static std::optional<RendererSettings> rendererSettings(const char* renderer, const char* debug);

    // Needs an open display (see openDisplay): a programming error otherwise.
    explicit WindowHost(ScreenConfiguration screen = chosenScreen());
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // ---- ui::Host -------------------------------------------------------------
    ScreenConfiguration screenConfiguration() const override { return screen_; }
    void windowNeedsDisplay(Window& window) override;
    void windowDidBecomeKey(Window& window) override;
    void windowVisibilityChanged(Window& window) override;
    // A WebKitGTK engine placed over the drawing (WebKitWebViewEngine.h).
    std::unique_ptr<WebViewEngine> makeWebViewEngine(WebView& webView) override;
    // Hands the URL to the desktop's default handler for its scheme (GIO:
    // the browser, the mail program). Where none takes it the failure is
    // logged and the answer is false (the application then says so).
    bool openURL(const core::URL& url) override;
    // Starts WebKit ahead of the first web view, once per process
    // (WebKitWebViewEngine::warmUp): the library on a thread of its own,
    // then its web context, the spare web view and the web process when
    // the main loop has nothing else to do. The host answers ui::prepareWebEngine
    // (platform/ui/web/WebEngineWarmUp.h) with it while it lives.
    static void prepareWebViews();

    // Registers a local link scheme on the web engine's context: its URLs
    // are answered with the HTML `contents` gives (nullopt: not found).
    // Until the process's first web view the scheme is only remembered: the
    // web context is made, and given the schemes, with that first web view.
    // "local" is registered with no contents: its links reach the web
    // views' delegates and load nothing.
    static void registerLocalScheme(const std::string& scheme,
                                    std::function<std::optional<std::string>(const std::string& url)> contents);

    // What closing the window, SIGTERM and SIGINT do after the application was told
    // to terminate. The default stops the main run loop.
    void setTerminationHandler(std::function<void()> handler);

    // The desktop window's title, "Kestrel Radio" (DefaultTitle) unless set.
    static constexpr const char* DefaultTitle = "Kestrel Radio";
    void setTitle(const std::string& title);
    std::string title() const;
    // The desktop window's size in points (larger than the screen once
    // resized; the screen sits in its middle).
    gfx::Size windowSize() const;
    // The desktop window's icon: the icon named `name` (no extension) in the
    // desktop's icon theme, where `directory`, when given, is searched too
    // (a "hicolor/<size>/apps/<name>.png" there, beside the theme's
    // index.theme; a loose "<name>.png" is not enough for a window icon).
    void setIcon(const std::string& name, const std::string& directory = {});
    // The icon name given to the desktop window, empty when none was.
    std::string iconName() const;
    // Shows the desktop window and brings it to the front with the keyboard focus.
    void present();

    // ---- for tests and tools ---------------------------------------------------
    // Whether the desktop window is on screen (mapped).
    bool isShowing() const;
    // How many times the toolkit's window was drawn (changes only).
    int framesDrawn() const { return framesDrawn_; }
    // How many of those frames were handed to the display (the end of the
    // desktop window's frame that drew them). The first one opens
    // core::AfterFirstFrame, which the host holds from its creation (or
    // for at most kFirstFrameWait seconds when no frame comes).
    int framesPresented() const { return framesPresented_; }
    static constexpr double kFirstFrameWait = 3;
    // Still this long after its last frame, the host gives the heap's free
    // pages back to the system (the drawing's transient buffers).
    static constexpr double kTrimAfterStill = 1;
    // A window that keeps drawing (a live track, an animation) still gives
    // them back this long after the last time at the latest.
    static constexpr double kTrimAtTheLatest = 5;
    // Where a point of the toolkit's window lies in the desktop window's X
    // window, in pixels, and that X window's id (0 when not on X11).
    unsigned long nativeWindowId() const;
    std::optional<gfx::Point> nativePointForWindowPoint(gfx::Point point) const;
    // The desktop window's content as GTK renders it (its widget paintable
    // rendered to a texture by the window's renderer), once a frame has
    // drawn every pending change; null when that does not happen within
    // `timeoutSeconds`. Turns the run loop meanwhile.
    gfx::ImagePtr screenshot(double timeoutSeconds = 5);
    // The same of the whole desktop window: the screen with what surrounds
    // it in a larger window.
    gfx::ImagePtr windowScreenshot(double timeoutSeconds = 5);
    core::ErrorPtr screenshotToPNG(const std::string& path, double timeoutSeconds = 5);
    // Closes the desktop window as the user does (the close button).
    void requestClose();
    // Brings the desktop's accessible objects in step with the shown window
    // now (the host does it after each frame and when the tree changes) and
    // answers how many elements stand there (AccessibleTree.h); none with
    // GTK's accessibility turned off (GTK_A11Y=none).
    int updateAccessibleTree();

private:
    struct Native;
    friend struct Native;
    void drawFrame(void* cairoContext);
    gfx::ImagePtr renderWidget(void* nativeWidget, double timeoutSeconds);
    void framePresented();
    void scheduleTrim();
    void sendTouch(TouchPhase phase, gfx::Point point, double timestamp);
    bool sendKey(unsigned keyval, unsigned modifiers);
    void terminateFromOutside(const char* why);
    Window* shownWindow() const;

    ScreenConfiguration screen_;
    Native* native_ = nullptr;
    std::optional<gfx::Canvas> canvas_;
    bool dirty_ = true;
    // The next frame draws all of the canvas (a new canvas, another window
    // shown), not only the area the window says changed.
    bool wholeFrame_ = true;
    const Window* lastDrawnWindow_ = nullptr;
    int framesDrawn_ = 0;
    int framesPresented_ = 0;
    int trimFramesSeen_ = 0;
    bool trimPending_ = false;
    double trimmedAt_ = 0;  // the monotonic clock's seconds at the last trim
    bool terminating_ = false;
    std::function<void()> terminationHandler_;
    std::shared_ptr<bool> alive_;
};

}  // namespace ui
