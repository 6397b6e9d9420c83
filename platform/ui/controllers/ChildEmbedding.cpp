/*
 * Adds a child to its parent and, given a container, fills the container with the child's view.
 * The child hears of its new parent last, once its view is in place.
 */
#include "platform/ui/controllers/ChildEmbedding.h"

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/View.h"

namespace ui {

void embedChildViewController(ViewController& parent, const core::Ref<ViewController>& child, View* container) {
    if (!child) return;
    parent.addChildViewController(child);
    if (container) {
        child->view()->setFrame(container->bounds());
        child->view()->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        container->addSubview(child->view());
    }
    child->didMoveToParentViewController(&parent);
}

}  // namespace ui
