#pragma once
// What fills a screen's content area while its data comes and goes, one set
// of states for every screen of the radio and of the news kit: nothing to
// show, the loading view, the data, or the error. A screen names one view per
// state it uses (its outlets in the .ui.xml) and hands them to one
// ContentStateViews, which shows the current state's view pinned to the
// container's edges and goes from one state's view to the next with one fade.
//
//   states_.setViews(*view(), {{ui::ContentStateData, dataView_},
//                              {ui::ContentStateError, errorView_},
//                              {ui::ContentStateLoading, loadingView_}});
//   states_.setState(ui::ContentStateLoading, true);
//
// A screen with states of its own (signed in or not) uses the same views
// with its own values.

#include <vector>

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

class ContentStateViews {
public:
    // One state's view and the opacity it shows at.
    struct StateView {
        long state;
        core::Ref<View> view;
        double alpha = 1.0;
    };

    explicit ContentStateViews(long initialState) : state_(initialState) {}

    long state() const { return state_; }
    // The view of `state`, or null for a state with no view (or before setViews).
    View* viewForState(long state) const;

    // The container and each state's view. The views of the other states
    // leave their superview. The current state's view stays where it is when
    // the container already holds it; otherwise, with `showCurrent`, it is
    // pinned to the container's edges at once (without, nothing shows until
    // the next setState).
    void setViews(View& container, std::vector<StateView> views, bool showCurrent = true);

    // Goes to `state`: its view (none for a state without one) takes the
    // shown view's place, fading in over ContentStateFadeDuration when
    // `animated`. Before setViews only the state is kept.
    void setState(long state, bool animated);

private:
    const StateView* entryFor(long state) const;

    long state_;
    std::weak_ptr<View> container_;
    std::vector<StateView> views_;
    core::Ref<View> shown_;
};

}  // namespace ui
