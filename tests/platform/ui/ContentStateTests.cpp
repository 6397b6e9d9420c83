// The one content-state view: one view per state in a container, the
// current one shown, a change of state one fade at the state's opacity.
#include <gtest/gtest.h>

#include "platform/ui/core/ContentState.h"
#include "platform/ui/core/View.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

// Exercises ContentStateViews, which gives each content state its own view inside one container
// and attaches only the current state's view among them. Each test makes four fresh 320 by 400
// views and registers three of them through setViews, with the error view at opacity 0.5 and no
// view for NoData. Tests then change state through setState or the constructor's initial state.
// The shows helper counts a view as shown only when its superview is the container, so alpha and
// hidden flags play no part in it. The manual clock and the headless host let a test end an
// animated change at once with finishAnimations.
class ContentStateViewsTest : public testing::Test {
protected:
    static core::Ref<ui::View> makeView() { return std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 400}); }

    // NoData gets no view here, which is why switching to it empties the container. Passing
    // showCurrent as false leaves the container alone until the first setState.
    void setViews(bool showCurrent = true) {
        states.setViews(
            *container,
            {{ui::ContentStateData, data}, {ui::ContentStateError, error, 0.5}, {ui::ContentStateLoading, loading}},
            showCurrent);
    }
    bool shows(const core::Ref<ui::View>& view) const { return view->superview() == container.get(); }

    ui::HeadlessHost host;
    testsupport::ScopedManualClock clock;
    core::Ref<ui::View> container = makeView();
    core::Ref<ui::View> data = makeView();
    core::Ref<ui::View> error = makeView();
    core::Ref<ui::View> loading = makeView();
    // Starts in the Data state, so setViews shows data unless a test sets another state first.
    ui::ContentStateViews states{ui::ContentStateData};
};

TEST_F(ContentStateViewsTest, ShowsTheCurrentStatesViewAloneAndKeepsOneTheContainerHolds) {
    // Error sits inside but is not current, so setViews must detach it; data is inside and
    // current, so it must stay where it is.
    container->addSubview(error);  // an interface file may put every state's view inside
    auto sibling = makeView();
    container->addSubview(sibling);
    container->addSubview(data);
    setViews();
    EXPECT_TRUE(shows(data));
    EXPECT_FALSE(shows(error));
    EXPECT_FALSE(shows(loading));
    // Two remain: the unrelated sibling, which is not a state view and is kept, and data, still in
    // its original position after it.
    ASSERT_EQ(container->subviews().size(), 2u);
    EXPECT_EQ(container->subviews()[1], data) << "a view already inside keeps its place";
    EXPECT_EQ(states.viewForState(ui::ContentStateError), error.get());
    // NoData was never given a view, so the lookup yields null.
    EXPECT_EQ(states.viewForState(ui::ContentStateNoData), nullptr);
}

TEST_F(ContentStateViewsTest, FadesTheNextStatesViewInAtItsOpacityAndRestoresTheOutgoingOne) {
    setViews();
    states.setState(ui::ContentStateError, true);
    EXPECT_EQ(states.state(), ui::ContentStateError);
    EXPECT_TRUE(shows(error));
    EXPECT_FALSE(shows(data));
    // Right after an animated setState, alpha already reads the state's own opacity of 0.5, before
    // finishAnimations runs.
    EXPECT_DOUBLE_EQ(error->alpha(), 0.5);
    host.finishAnimations();
    states.setState(ui::ContentStateData, true);
    EXPECT_TRUE(shows(data));
    EXPECT_DOUBLE_EQ(data->alpha(), 1.0);
    host.finishAnimations();
    EXPECT_DOUBLE_EQ(error->alpha(), 0.5) << "the error view shows at its own opacity the next time";
    // Without animation, at once; a state without a view shows nothing.
    states.setState(ui::ContentStateLoading, false);
    EXPECT_TRUE(shows(loading));
    EXPECT_FALSE(shows(data));
    states.setState(ui::ContentStateNoData, false);
    EXPECT_TRUE(container->subviews().empty());
}

TEST_F(ContentStateViewsTest, AStateSetBeforeTheViewsIsShownWhenTheyCome) {
    // With no views registered yet, the state is only recorded; setViews later shows loading
    // instead of the constructor's Data.
    states.setState(ui::ContentStateLoading, true);
    EXPECT_EQ(states.state(), ui::ContentStateLoading);
    setViews();
    EXPECT_TRUE(shows(loading));
    EXPECT_FALSE(shows(data));
}

TEST_F(ContentStateViewsTest, WithoutShowingTheCurrentStateNothingShowsUntilTheFirstState) {
    states = ui::ContentStateViews(ui::ContentStateError);
    setViews(false);
    EXPECT_TRUE(container->subviews().empty());
    states.setState(ui::ContentStateError, false);
    EXPECT_TRUE(shows(error)) << "the same state shows its view when none is shown yet";
}

}  // namespace
