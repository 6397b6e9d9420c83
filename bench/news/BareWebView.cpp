// bare_webview: the reference of the article benchmark. The smallest GTK 4
// program that shows a page with WebKit: one 375x667 window, a web view
// made at its first frame (the process's first, so its web process starts
// then), scripts in the page's markup off as in the applications.
//
//   KESTREL_BENCH_PAGE_DIR=DIR   loads DIR/page.html, with the URL in
//       DIR/page.url as its base, and prints "page-text-ms N": the
//       milliseconds from making the view to the page's text shown (its
//       load finished, its body's text laid out, and one more round trip to
//       the page's process, which draws meanwhile), then ends.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string html, base;
double started = -1;
bool done = false;
bool laidOut = false;
GtkWidget* window = nullptr;
WebKitWebView* view = nullptr;

double bootMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::string contentsOf(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void ask();

void answered(GObject* object, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
    if (!value) {
        std::fprintf(stderr, "bare_webview: %s\n", error ? error->message : "no answer");
        g_clear_error(&error);
        done = true;
        return;
    }
    if (laidOut) {
        std::printf("page-text-ms %.1f\n", bootMilliseconds() - started);
        done = true;
    } else {
        laidOut = jsc_value_to_int32(value) > 0;
        ask();
    }
    g_object_unref(value);
}

void ask() {
    const char* script = laidOut ? "1" : "document.body ? document.body.innerText.length : 0";
    webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, answered, nullptr);
}

void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED) ask();
}

void afterPaint(GdkFrameClock*, gpointer) {
    if (started >= 0) return;
    started = bootMilliseconds();
    view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    webkit_settings_set_enable_javascript_markup(webkit_web_view_get_settings(view), FALSE);
    g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), nullptr);
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
    webkit_web_view_load_html(view, html.c_str(), base.c_str());
}

void realized(GtkWidget* widget, gpointer) {
    g_signal_connect(gtk_widget_get_frame_clock(widget), "after-paint", G_CALLBACK(afterPaint), nullptr);
}

}  // namespace

int main() {
    const char* folder = std::getenv("KESTREL_BENCH_PAGE_DIR");
    if (!folder) {
        std::fprintf(stderr, "bare_webview: KESTREL_BENCH_PAGE_DIR is not set\n");
        return 2;
    }
    html = contentsOf(std::string(folder) + "/page.html");
    base = contentsOf(std::string(folder) + "/page.url");
    gtk_init();
    window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 375, 667);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), 375);
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), 667);
    gtk_window_set_child(GTK_WINDOW(window), area);
    g_signal_connect(window, "realize", G_CALLBACK(realized), nullptr);
    gtk_window_present(GTK_WINDOW(window));
    while (!done) g_main_context_iteration(nullptr, TRUE);
    std::fflush(stdout);
    return 0;
}
