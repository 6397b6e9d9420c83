#pragma once
// ui::Host: what the toolkit asks of the program that shows it, and how that
// program feeds the toolkit.
//
// Exactly one host is installed at a time (Host::current()); the headless
// host (HeadlessHost.h) serves tests and tools, the window host shows the
// window in a desktop window. A host lives on the main thread, on the same
// run loop (core::RunLoop) as everything else.
//
// What the toolkit asks of a host (the virtual functions below):
//   - screenConfiguration(): the screen's size in points, its scale, the
//     device kind and the system version (ui::Screen reads it);
//   - windowNeedsDisplay(window): something in `window` changed; the host
//     schedules a redraw (a window host on its next frame, coalescing many
//     requests into one; the headless host only lays out on the next turn);
//   - windowDidBecomeKey / windowVisibilityChanged: which window is shown;
//   - openURL(url): a URL the application opens outside itself (a link
//     leaving it, an e-mail address): the window host hands it to the
//     desktop's default handler and answers whether one took it; the
//     headless host does nothing (Application::openURL records every URL,
//     and tells the person in an alert when no handler took it).
//
// How a host feeds the toolkit (plain calls, on the main thread):
//   - drawing: `window->layoutPass()` then
//     `window->drawInto(canvas, dirtyRect)` with a gfx::Canvas of the
//     screen's size at its scale (Window.h); a host that keeps its last
//     frame draws only `window->takeDisplayRect()` over it, the area
//     changed since; Window::snapshotWindow() draws all of it;
//   - a touch at a point of the window: `window->sendTouch(phase, point,
//     timestamp)` for the pointer (one touch), which hit-tests when it
//     begins and drives gesture recognisers, controls and views;
//   - a key: text goes to `window->sendText(text)` (the first responder's
//     insertText, else up the chain), Backspace to `window->sendDeleteBackward()`,
//     Return to `window->sendText("\n")`;
//   - life cycle: `Application::sharedApplication()` didFinishLaunching,
//     becomeActive, resignActive, enterBackground, enterForeground,
//     terminate (SIGTERM and closing the window), receiveMemoryWarning;
//   - remote control: `Application::sendRemoteControlEvent(subtype)`.

#include <memory>

#include "platform/gfx/Color.h"
#include "platform/ui/core/Screen.h"

namespace core {
class URL;
}

namespace ui {

class Window;
class WebView;
class WebViewEngine;

class Host {
public:
    Host() = default;
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The installed host, or null.
    static Host* current();
    // Installs `host` (null uninstalls). A host installs itself in its
    // constructor and uninstalls itself in its destructor.
    static void install(Host* host);

    virtual ScreenConfiguration screenConfiguration() const = 0;
    // Something in `window` changed: schedule a redraw (may be called often).
    virtual void windowNeedsDisplay(Window& window) = 0;
    // `window` became the key window.
    virtual void windowDidBecomeKey(Window& window) {}
    // `window` was shown or hidden.
    virtual void windowVisibilityChanged(Window& window) {}
    // The engine of a new web view (see WebView.h); null (the default) gives
    // the recording engine.
    virtual std::unique_ptr<WebViewEngine> makeWebViewEngine(WebView& webView);
    // A URL of a scheme the system opens (Application::canOpenURL), to hand
    // to the system's handler for it; answers whether a handler took it
    // (false: nothing opens, and the application says so). Nothing is done
    // by default, and that counts as taken.
    virtual bool openURL(const core::URL& url) { return true; }
    // The desktop's accent colour (the keyboard focus ring's); the
    // default's by default.
    virtual gfx::Color accentColor() const { return defaultAccentColor(); }
    static constexpr gfx::Color defaultAccentColor() { return gfx::Color::fromRGB255(0x35, 0x84, 0xE4); }
};

}  // namespace ui
