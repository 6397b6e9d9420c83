/*
 * Two helpers attach a child controller in the same order: add it as a child, place its view, then
 * call didMoveToParentViewController. kr_embedChild sizes the child's view to the container's
 * bounds and lets autoresizing follow the container. kr_embedFooterPlayer builds a footer-mode
 * player and pins it to every edge of the container with constraints. With a null container, the
 * child is still attached but its view is placed nowhere.
 */
#include "radio/screens/news/KRWrapperEmbedding.h"

#include "platform/ui/core/LayoutConstraint.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"

void kr_embedChild(ui::ViewController& parent, const core::Ref<ui::ViewController>& child,
                   const core::Ref<ui::View>& container) {
    // A null child is ignored and nothing is attached.
    if (!child) return;
    parent.addChildViewController(child);
    if (container) {
        child->view()->setFrame(container->bounds());
        child->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        container->addSubview(child->view());
    }
    // didMoveToParentViewController comes last, after the view is in place, and it is called even
    // when there is no container.
    child->didMoveToParentViewController(&parent);
}

core::Ref<KRRadioPlayerViewController> kr_embedFooterPlayer(ui::ViewController& parent,
                                                            const core::Ref<ui::View>& container) {
    auto player = KRRadioPlayerViewController::initWithMode(KRRadioPlayerModeFooter);
    parent.addChildViewController(player);
    if (container) {
        const auto& playerView = player->view();
        container->addSubview(playerView);
        // Autoresizing translation is turned off, so the constraints below are the only thing that
        // sizes the player.
        playerView->setTranslatesAutoresizingMaskIntoConstraints(false);
        std::map<std::string, core::Ref<ui::View>> views{{"playerView", playerView}};
        // The "|" at both ends of each format pins the player to the container's edges, so it
        // fills the container in both directions.
        container->addConstraints(ui::LayoutConstraint::constraintsWithVisualFormat("H:|[playerView]|", {}, views));
        container->addConstraints(ui::LayoutConstraint::constraintsWithVisualFormat("V:|[playerView]|", {}, views));
        container->setNeedsLayout();
    }
    player->didMoveToParentViewController(&parent);
    return player;
}
