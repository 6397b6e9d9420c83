/*
 * Swaps one state view for another inside a container, either at once or with a fade. In the
 * animated path the incoming view is made transparent before it is pinned, so it never flashes at
 * full opacity; the animation block then only changes opacities and removes the outgoing view.
 */
#include "news/screens/base/BCStateView.h"

#include "platform/ui/core/EdgePinning.h"

void BCShowStateView(ui::View& container, const core::Ref<ui::View>& incoming, const core::Ref<ui::View>& outgoing,
                     bool animated) {
    // A null incoming view takes the immediate path even when animated, so the outgoing view is
    // removed without a fade.
    if (animated && incoming) {
        incoming->setAlpha(0);
        ui::pinToEdges(container, incoming, "newView");
        ui::View::animate(
            BCStateFadeDuration,
            [incoming, outgoing, &container] {
                incoming->setAlpha(1);
                if (outgoing) outgoing->setAlpha(0);
                container.setNeedsLayout();
                if (outgoing) outgoing->removeFromSuperview();
            },
            [outgoing](bool) {
                // The outgoing view's opacity goes back to 1 once removed, so it shows normally if
                // it is added again later.
                if (outgoing) outgoing->setAlpha(1);
            });
    } else {
        if (outgoing) outgoing->removeFromSuperview();
        if (incoming) ui::pinToEdges(container, incoming, "newView");
        container.setNeedsLayout();
    }
}
