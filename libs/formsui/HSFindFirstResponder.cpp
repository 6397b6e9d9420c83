/*
 * Depth-first: a first-responder view is answered before any of its subviews is searched.
 */
#include "libs/formsui/HSFindFirstResponder.h"

core::Ref<ui::View> HSFindFirstResponder(ui::View& view) {
    if (view.isFirstResponder()) return std::static_pointer_cast<ui::View>(view.ref());
    for (const auto& subview : view.subviews()) {
        if (auto found = HSFindFirstResponder(*subview)) return found;
    }
    return nullptr;
}
