#pragma once
// Pinning a view to the four edges of its container with two visual-format
// constraints, "H:|[name]|" and "V:|[name]|", `name` naming the view in
// them. The view is added to the container when it is not already one of
// its subviews (a view already inside keeps its place among its siblings),
// and lays out by constraints from then on.
//
//   ui::pinToEdges(*footerContainerView(), playerViewController->view(), "playerView");

#include <string>

#include "platform/core/objects/Object.h"

namespace ui {

class View;

void pinToEdges(View& container, const core::Ref<View>& view, const std::string& name);

}  // namespace ui
