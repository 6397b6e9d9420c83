/*
 * Adds `view` to `container` if needed, pins all four edges through two visual-format constraints
 * keyed by `name`, then asks the container to lay out again.
 */
#include "platform/ui/core/EdgePinning.h"

#include <map>

#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/core/View.h"

namespace ui {

void pinToEdges(View& container, const core::Ref<View>& view, const std::string& name) {
    // A null view changes nothing and adds no constraints.
    if (!view) return;
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (view->superview() != &container) container.addSubview(view);
    std::map<std::string, core::Ref<View>> views{{name, view}};
    container.addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|[" + name + "]|", {}, views));
    container.addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:|[" + name + "]|", {}, views));
    container.setNeedsLayout();
}

}  // namespace ui
