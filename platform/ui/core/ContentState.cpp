/*
 * Holds the current state and one view per state, and keeps at most one of those views inside a
 * container. setViews stores the container weakly and the views strongly, then removes the other
 * states' views. setState swaps shown_ for the new state's view, either at once or with a fade.
 */
#include "platform/ui/core/ContentState.h"

#include "platform/ui/core/EdgePinning.h"
#include "platform/ui/core/View.h"

namespace ui {

const ContentStateViews::StateView* ContentStateViews::entryFor(long state) const {
    // The first entry with the state wins, so later duplicates are ignored.
    for (const auto& entry : views_)
        if (entry.state == state) return &entry;
    return nullptr;
}

View* ContentStateViews::viewForState(long state) const {
    const StateView* entry = entryFor(state);
    return entry ? entry->view.get() : nullptr;
}

void ContentStateViews::setViews(View& container, std::vector<StateView> views, bool showCurrent) {
    // The container must already be owned by a shared_ptr. It is held weakly, so these views do
    // not keep it alive.
    container_ = std::static_pointer_cast<View>(container.shared_from_this());
    views_ = std::move(views);
    shown_ = nullptr;
    const StateView* current = entryFor(state_);
    for (const auto& entry : views_)
        if (entry.view && entry.view != (current ? current->view : nullptr)) entry.view->removeFromSuperview();
    if (!current || !current->view) return;
    // A view already in the container is left as it is, without pinning it again.
    if (current->view->superview() == &container) {
        shown_ = current->view;
    } else if (showCurrent) {
        pinToEdges(container, current->view, "newView");
        shown_ = current->view;
    }
}

void ContentStateViews::setState(long state, bool animated) {
    state_ = state;
    auto container = container_.lock();
    // Before setViews, or once the container is gone, only the state is kept.
    if (!container) return;
    const StateView* entry = entryFor(state);
    core::Ref<View> incoming = entry ? entry->view : nullptr;
    // The same view, or null to null, changes nothing, not even its opacity.
    if (incoming == shown_) return;
    core::Ref<View> outgoing = shown_;
    const StateView* outgoingEntry = nullptr;
    for (const auto& candidate : views_)
        if (outgoing && candidate.view == outgoing) outgoingEntry = &candidate;
    double incomingAlpha = entry ? entry->alpha : 1.0;
    double outgoingAlpha = outgoingEntry ? outgoingEntry->alpha : 1.0;
    shown_ = incoming;
    // Going to a state with no view removes the old view at once, even when animated.
    if (!animated || !incoming) {
        if (outgoing) outgoing->removeFromSuperview();
        if (incoming) {
            incoming->setAlpha(incomingAlpha);
            if (incoming->superview() != container.get()) pinToEdges(*container, incoming, "newView");
        }
        container->setNeedsLayout();
        return;
    }
    // The incoming view starts transparent, so the animation fades it in.
    incoming->setAlpha(0);
    if (incoming->superview() != container.get()) pinToEdges(*container, incoming, "newView");
    View::animate(
        ContentStateFadeDuration,
        [incoming, outgoing, container, incomingAlpha] {
            incoming->setAlpha(incomingAlpha);
            if (outgoing) outgoing->setAlpha(0);
            container->setNeedsLayout();
            if (outgoing) outgoing->removeFromSuperview();
        },
        [outgoing, outgoingAlpha](bool) {
            // The completion restores the outgoing view's own opacity, which the fade left at 0.
            if (outgoing) outgoing->setAlpha(outgoingAlpha);
        });
}

}  // namespace ui
