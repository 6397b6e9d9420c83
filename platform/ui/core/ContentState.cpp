#include "platform/ui/core/ContentState.h"

#include "platform/ui/core/EdgePinning.h"
#include "platform/ui/core/View.h"

namespace ui {

void showContentStateView(View& container, const core::Ref<View>& incoming, const core::Ref<View>& outgoing,
                          bool animated) {
    if (animated && incoming) {
        incoming->setAlpha(0);
        if (incoming->superview() != &container) pinToEdges(container, incoming, "newView");
        View::animate(
            ContentStateFadeDuration,
            [incoming, outgoing, &container] {
                incoming->setAlpha(1);
                if (outgoing) outgoing->setAlpha(0);
                container.setNeedsLayout();
                if (outgoing) outgoing->removeFromSuperview();
            },
            [outgoing](bool) {
                if (outgoing) outgoing->setAlpha(1);
            });
    } else {
        if (outgoing) outgoing->removeFromSuperview();
        if (incoming && incoming->superview() != &container) pinToEdges(container, incoming, "newView");
        container.setNeedsLayout();
    }
}

}  // namespace ui
