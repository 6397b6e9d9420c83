#pragma once
// ui::RefreshControl: the pull-to-refresh control at the top of a scroll
// view (a table). Pulled far enough while dragging, it begins refreshing
// and sends "value changed"; the screen's action reloads and calls
// endRefreshing. beginRefreshing / endRefreshing from code send nothing.
// While refreshing it shows a turning spinner and its title.
//
// The hook for the scroll view that holds it (added as its subview, laid
// out above the content): the scroll view reports the pull while the user
// drags (`pulledBy` with how far the content is pulled below its top, in
// points) and the end of the drag (`dragEnded`); it reads `isRefreshing`
// and `Height` to keep the control's room open at the top while
// refreshing, and may set `setRefreshingChangedHandler` to hear when that
// room opens or closes.

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/controls/Control.h"

namespace ui {

class ActivityIndicatorView;
class Label;

class RefreshControl : public Control {
    CORE_OBJECT(RefreshControl)
public:
    // The room the control takes at the top of its scroll view, and how far
    // a pull must go to start a refresh.
    static constexpr double Height = 60;
    static constexpr double TriggerDistance = 80;

    RefreshControl();

    bool isRefreshing() const { return refreshing_; }
    void beginRefreshing();
    void endRefreshing();
    // The text under the spinner (none by default).
    const std::string& title() const { return title_; }
    void setTitle(std::string title);

    // ---- hook for the scroll view ----
    void pulledBy(double distance);
    void dragEnded();
    // How far the user has pulled (0 when not pulled).
    double pullDistance() const { return pull_; }
    void setRefreshingChangedHandler(std::function<void(bool refreshing)> handler) {
        refreshingChanged_ = std::move(handler);
    }

    void layoutSubviews() override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void tintColorDidChange() override;
    void describeForDump(core::Dictionary& out) const override;

private:
    void setRefreshing(bool refreshing);

    bool refreshing_ = false;
    bool armed_ = true;
    double pull_ = 0;
    std::string title_;
    core::Ref<ActivityIndicatorView> spinner_;
    core::Ref<Label> label_;
    std::function<void(bool)> refreshingChanged_;
};

}  // namespace ui
