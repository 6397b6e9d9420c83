/*
 * Styles the bar and view of one pager page once its view loads. The bar turns translucent on
 * system 7.0 and later and loses its hairline. The view casts a grey shadow one point down, with
 * radius 4 and opacity 0.4.
 */
#include "news/screens/shell/BCMenuNavigationController.h"

#include "platform/gfx/Path.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/core/Screen.h"

CORE_DEFINE_CLASS(BCMenuNavigationController, ui::NavigationController)

void BCMenuNavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    // compareVersions gives zero or more for 7.0 and any newer system, so older systems leave the
    // bar's translucency as it is.
    if (ui::Screen::compareVersions(ui::Screen::mainScreen()->systemVersion(), "7.0") >= 0)
        navigationBar()->setTranslucent(true);
    // An empty picture stands in for the hairline under the bar.
    navigationBar()->setShadowImage(gfx::Image::transparent());
    const auto& layer = view()->layer();
    layer->setShadowOffset({0, 1});
    layer->setShadowRadius(4);
    layer->setShadowColor(gfx::Color::fromRGB255(128, 128, 128));
    layer->setShadowOpacity(0.4);
    // The shadow path is the rectangle of the bounds at the time the view loads.
    layer->setShadowPath(gfx::Path::rect(view()->bounds()));
}
