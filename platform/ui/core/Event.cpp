/*
 * A touch stores only window coordinates. Each call converts them into `inView` by converting from
 * the window (a null source view), or returns them unchanged when `inView` is null.
 */
#include "platform/ui/core/Event.h"

#include "platform/ui/core/View.h"

namespace ui {

gfx::Point Touch::locationInView(const View* inView) const {
    return inView == nullptr ? windowLocation : inView->convertPointFromView(windowLocation, nullptr);
}

gfx::Point Touch::previousLocationInView(const View* inView) const {
    return inView == nullptr ? previousWindowLocation : inView->convertPointFromView(previousWindowLocation, nullptr);
}

}  // namespace ui
