#include "news/screens/base/BCStateView.h"

#include "platform/ui/core/LayoutConstraint.h"

void BCPinToEdges(ui::View& container, const core::Ref<ui::View>& view) {
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    container.addSubview(view);
    container.addConstraints(
        ui::LayoutConstraint::constraintsWithVisualFormat("H:|[newView]|", {}, {{"newView", view}}));
    container.addConstraints(
        ui::LayoutConstraint::constraintsWithVisualFormat("V:|[newView]|", {}, {{"newView", view}}));
}

void BCShowStateView(ui::View& container, const core::Ref<ui::View>& incoming, const core::Ref<ui::View>& outgoing,
                     bool animated) {
    if (animated && incoming) {
        incoming->setAlpha(0);
        BCPinToEdges(container, incoming);
        ui::View::animate(
            BCStateFadeDuration,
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
        if (incoming) BCPinToEdges(container, incoming);
        container.setNeedsLayout();
    }
}
