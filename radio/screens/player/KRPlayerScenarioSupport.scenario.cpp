/*
 * Builds the player's test host: a root view of the screen's size less 64 points of bars, holding
 * one container in which the player's view fills the bounds. The container is at the top and 420
 * high for the full player, or at the bottom and 60 high for the footer. The child is added, its
 * view placed, and then told of its parent, in that order.
 */
#include "radio/screens/player/KRPlayerScenarioSupport.h"

#include "platform/ui/core/Screen.h"
#include "radio/screens/base/KRLook.h"

namespace {

// The status bar and the navigation bar above the radio's screens.
constexpr double BarsHeight = 64;
constexpr double FullPlayerHeight = 420;
constexpr double FooterHeight = 60;

}  // namespace

KRPlayerHostViewController::KRPlayerHostViewController(core::Ref<KRRadioPlayerViewController> player)
    : player_(std::move(player)) {
    setEdgesForExtendedLayout(ui::RectEdgeNone);  // below the navigation bar, as the radio's screens are
}

void KRPlayerHostViewController::loadView() {
    gfx::Rect bounds = ui::Screen::mainScreen()->bounds();
    // On a 568-point screen the root is 504 high, so a footer container sits at y = 444.
    bounds.size.height -= BarsHeight;
    auto root = std::make_shared<ui::View>(bounds);
    root->setBackgroundColor(kr_backgroundColor());
    root->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    bool footer = player_->mode() == KRRadioPlayerModeFooter;
    double height = footer ? FooterHeight : FullPlayerHeight;
    auto container =
        std::make_shared<ui::View>(gfx::Rect{0, footer ? bounds.size.height - height : 0, bounds.size.width, height});
    // The footer stays at the bottom as the root resizes; the full player stays at the top.
    container->setAutoresizingMask(footer ? ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin
                                          : ui::AutoresizingFlexibleWidth);
    root->addSubview(container);
    addChildViewController(player_);
    player_->view()->setFrame(container->bounds());
    container->addSubview(player_->view());
    player_->didMoveToParentViewController(this);
    setView(root);
}
