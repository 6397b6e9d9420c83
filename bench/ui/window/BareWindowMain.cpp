// ui_window_bare: a bare GTK 4 window (gtk_init, one window, one drawing
// area) drawing the benchmark's screen as the window host draws it (a
// canvas at the screen's scale, painted scaled down), with the toolkit
// under a headless host; prints its line at the first frame (BenchScreen.h)
// and ends.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "bench/ui/window/BenchScreen.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"

namespace {

// State shared by main, the draw callback and the timeout: the toolkit window to draw, a canvas
// made at the first draw, the drawn flag the timeout polls, and the time read on entering main.
struct Bare {
    ui::ScreenConfiguration screen = ui::ScreenConfiguration::phone();
    core::Ref<ui::Window> window;
    std::optional<gfx::Canvas> canvas;
    bool drawn = false;
    double atMain = 0;
};

// GTK calls this whenever the area paints. It lays the toolkit window out, draws it into a canvas
// of size times scale pixels, then paints that canvas's cairo surface into the area scaled by
// 1/scale, so it fills the area's size in points.
void draw(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
    auto* bare = static_cast<Bare*>(data);
    if (!bare->canvas) bare->canvas.emplace(bare->screen.size, bare->screen.scale);
    bare->canvas->clear(gfx::Color::black());
    bare->window->layoutPass();
    bare->window->drawInto(*bare->canvas, gfx::Rect{{0, 0}, bare->screen.size});
    auto* surface = cairo_get_target(static_cast<cairo_t*>(bare->canvas->cairoContext()));
    // Flushing makes the canvas's pending drawing visible in the surface before the surface
    // becomes a paint source.
    cairo_surface_flush(surface);
    cairo_save(cr);
    cairo_scale(cr, 1 / bare->screen.scale, 1 / bare->screen.scale);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    bare->drawn = true;
}

}  // namespace

int main() {
    Bare bare;
    // Read before GTK starts, so the first printed figure covers only the time from the parent's
    // start to main.
    bare.atMain = windowbench::millisecondsSinceStart();
    setenv("KESTREL_RESOURCES", KESTREL_BENCH_RESOURCES, 0);
    if (!gtk_init_check()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    ui::HeadlessHost host(bare.screen);
    auto root = std::make_shared<ui::ViewController>();
    bare.window = host.makeWindow(root);
    windowbench::buildScreen(*root->view());

    GtkWidget* window = gtk_window_new();
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), static_cast<int>(bare.screen.size.width));
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), static_cast<int>(bare.screen.size.height));
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), &draw, &bare, nullptr);
    gtk_window_set_child(GTK_WINDOW(window), area);
    gtk_window_present(GTK_WINDOW(window));
    g_timeout_add(
        1,
        [](gpointer data) -> gboolean {
            auto* b = static_cast<Bare*>(data);
            // Polls every millisecond until draw has run once. Then it prints the line and ends
            // the process at once with _Exit, skipping all cleanup.
            if (!b->drawn) return G_SOURCE_CONTINUE;
            std::printf("%.1f %.1f %.1f\n", b->atMain, windowbench::millisecondsSinceStart(),
                        windowbench::peakResidentMegabytes());
            std::fflush(stdout);
            std::_Exit(0);
        },
        &bare);
    GMainContext* context = g_main_context_default();
    // The loop never returns by itself; only the timeout's _Exit ends the program.
    for (;;) g_main_context_iteration(context, TRUE);
}
