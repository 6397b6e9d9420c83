// bare_window: the reference of the start-up benchmarks. The smallest GTK 4
// program that shows something: one 375x667 window with a drawing area
// painted white, nothing else linked.
//
//   KESTREL_BENCH_REPORT=first-frame   prints "first-frame-at-ms N" (the
//       boot-time clock, in ms) when its first frame has been handed to the
//       display (the end of the frame that drew it), then ends;
//   KESTREL_BENCH_REPORT=rss:SECONDS   prints "rss-kb N" (VmRSS) SECONDS
//       after its first frame, then (with KESTREL_BENCH_HOLD=1, until its
//       standard input ends) ends.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool drawnInThisFrame = false;
bool done = false;
double rssDelay = -1;

double bootMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

long residentKilobytes() {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return 0;
    char line[256];
    long kilobytes = 0;
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kilobytes = std::strtol(line + 6, nullptr, 10);
    std::fclose(file);
    return kilobytes;
}

void draw(GtkDrawingArea*, cairo_t* cr, int, int, gpointer) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    drawnInThisFrame = true;
}

void afterPaint(GdkFrameClock*, gpointer) {
    if (!drawnInThisFrame || done) return;
    drawnInThisFrame = false;
    if (rssDelay < 0) {
        std::printf("first-frame-at-ms %.1f\n", bootMilliseconds());
        done = true;
        return;
    }
    g_timeout_add(
        static_cast<guint>(rssDelay * 1000),
        [](gpointer) -> gboolean {
            std::printf("rss-kb %ld\n", residentKilobytes());
            std::fflush(stdout);
            // The benchmark reads the memory meanwhile (KESTREL_BENCH_HOLD=1).
            if (const char* hold = std::getenv("KESTREL_BENCH_HOLD"); hold && std::strcmp(hold, "1") == 0)
                while (std::fgetc(stdin) != EOF) {}
            done = true;
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

void realized(GtkWidget* window, gpointer) {
    g_signal_connect(gtk_widget_get_frame_clock(window), "after-paint", G_CALLBACK(afterPaint), nullptr);
}

}  // namespace

int main() {
    const char* report = std::getenv("KESTREL_BENCH_REPORT");
    if (report && std::strncmp(report, "rss:", 4) == 0) rssDelay = std::strtod(report + 4, nullptr);
    gtk_init();
    GtkWidget* window = gtk_window_new();
    GtkWidget* area = gtk_drawing_area_new();
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), 375);
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), 667);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), draw, nullptr, nullptr);
    gtk_window_set_child(GTK_WINDOW(window), area);
    g_signal_connect(window, "realize", G_CALLBACK(realized), nullptr);
    gtk_window_present(GTK_WINDOW(window));
    while (!done) g_main_context_iteration(nullptr, TRUE);
    return 0;
}
