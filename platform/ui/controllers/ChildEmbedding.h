#pragma once
// A child view controller whose view fills a container of its parent: the
// child is added to the parent, its view takes the container's bounds and
// follows the container's size (flexible width and height), then the child
// is told it moved to its parent. Without a container the child is still
// added, with no view placed. A null child does nothing.
//
//   ui::embedChildViewController(*this, form_, view().get());

#include "platform/core/objects/Object.h"

namespace ui {

class View;
class ViewController;

void embedChildViewController(ViewController& parent, const core::Ref<ViewController>& child, View* container);

}  // namespace ui
