#pragma once
// The content states of the kit's screens (data, loading, error, no data):
// one view per state, and one rule for going from one to the next.

#include "platform/core/objects/Object.h"
#include "platform/ui/core/View.h"

// How long a new state's view takes to fade in.
inline constexpr double BCStateFadeDuration = 0.5;

// Shows `incoming` (may be null) in place of `outgoing` (may be null) inside
// `container`, pinned to its four edges ("H:|[newView]|", "V:|[newView]|").
// Without animation the outgoing view is removed at once; with it the
// incoming view fades in from opacity 0 while the outgoing one is removed.
void BCShowStateView(ui::View& container, const core::Ref<ui::View>& incoming, const core::Ref<ui::View>& outgoing,
                     bool animated);
