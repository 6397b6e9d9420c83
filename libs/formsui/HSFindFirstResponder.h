#pragma once
// The view of a tree that holds the keyboard: the view itself when it is the
// first responder, else the first found depth-first among its subviews in
// order; null when none does.
#include "platform/ui/core/View.h"

core::Ref<ui::View> HSFindFirstResponder(ui::View& view);
