/*
 * Free functions that drive text inputs the way a user would. Typing goes through the host one
 * character at a time after a tap on the field, and the clear and cancel buttons are pressed with
 * taps. Web links go straight to the web view's recording engine, which must be the engine that
 * view runs.
 */
#include "platform/ui/testing/TextInputDrivers.h"

#include "platform/core/diagnostics/Assert.h"
#include "platform/ui/text/SearchBar.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/core/Window.h"

namespace ui::testing {

bool typeInto(HeadlessHost& host, TextField& field, std::string_view text) {
    host.tap(field);
    if (!field.isEditing()) return false;
    // One key per character, as a keyboard types.
    std::size_t begin = 0;
    // All bytes of one UTF-8 character go in a single typeText call: continuation bytes (10xxxxxx)
    // are skipped, and i runs up to size so the last character is flushed, so "aé" types "a" and
    // then both bytes of "é" together. Empty text types nothing, yet the function still answers
    // true.
    for (std::size_t i = 1; i <= text.size(); ++i) {
        if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        host.typeText(text.substr(begin, i - begin));
        begin = i;
    }
    return true;
}

bool pressClearButton(HeadlessHost& host, TextField& field) {
    Window* window = field.window();
    if (window == nullptr || !field.isClearButtonVisible()) return false;
    // The button's centre is converted with a null target view, the coordinate space that tapAt
    // takes along with the window.
    gfx::Point point = field.convertPointToView(field.clearButtonRect().center(), nullptr);
    return host.tapAt(point, window);
}

bool pressCancelButton(HeadlessHost& host, SearchBar& searchBar) {
    if (!searchBar.showsCancelButton()) return false;
    return host.tap(*searchBar.cancelButton());
}

RecordingWebViewEngine& recordingEngine(WebView& webView) {
    auto* engine = dynamic_cast<RecordingWebViewEngine*>(&webView.engine());
    CORE_ASSERT(engine != nullptr, "the web view does not run the recording engine");
    return *engine;
}

bool followWebLink(WebView& webView, const core::URL& url, WebViewNavigationType type) {
    return recordingEngine(webView).followLink(url, type);
}

}  // namespace ui::testing
