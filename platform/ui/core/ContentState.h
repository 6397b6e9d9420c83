#pragma once
// What fills a screen's content area while its data comes and goes, one set
// of states for every screen of the radio and of the news kit: nothing to
// show, the loading view, the data, or the error. A screen keeps one view
// per state it uses and goes from one to the next with showContentStateView.
//
//   ui::showContentStateView(*view(), viewForState(ui::ContentStateData), viewForState(state_), true);

#include "platform/core/objects/Object.h"

namespace ui {

class View;

enum ContentState : long {
    ContentStateNoData = 0,
    ContentStateLoading = 1,
    ContentStateData = 2,
    ContentStateError = 3,
};

// How long a new state's view takes to fade in.
inline constexpr double ContentStateFadeDuration = 0.5;

// Shows `incoming` (may be null) in place of `outgoing` (may be null) inside
// `container`, pinned to its four edges ("H:|[newView]|", "V:|[newView]|")
// unless it is already one of the container's subviews.
// Without animation the outgoing view is removed at once; with it the
// incoming view fades in from opacity 0 while the outgoing one is removed.
void showContentStateView(View& container, const core::Ref<View>& incoming, const core::Ref<View>& outgoing,
                          bool animated);

}  // namespace ui
