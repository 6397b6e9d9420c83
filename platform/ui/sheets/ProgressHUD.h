#pragma once
// ui::ProgressHUD: a rounded dark box over a view with a spinner, a
// determinate ring or text only, a main label and a details label. It can
// dim the view behind it, sits `yOffset` points below the view's centre,
// and hides after a delay; a hidden HUD leaves its superview when
// `removeFromSuperViewOnHide` is set. Hiding animated fades it out over
// AnimationDuration on the run loop's clock.
//
//   auto hud = ui::ProgressHUD::showHUDAddedTo(view, true);
//   hud->setMode(ui::ProgressHUDMode::Text);
//   hud->setDetailsLabelText("Impossible de partager cet article");
//   hud->setMargin(10);
//   hud->setYOffset(150);
//   hud->setRemoveFromSuperViewOnHide(true);
//   hud->hide(true, 3.0);

#include <memory>
#include <string>

#include "platform/ui/core/View.h"

namespace core {
class Timer;
}

namespace ui {

class ActivityIndicatorView;
class Label;

enum class ProgressHUDMode : int { Indeterminate = 0, Determinate = 1, CustomView = 4, Text = 5 };

class ProgressHUD : public View {
    CORE_OBJECT(ProgressHUD)
public:
    static constexpr double AnimationDuration = 0.3;

    explicit ProgressHUD(const gfx::Rect& frame = {});
    ~ProgressHUD() override;

    // A HUD covering `view`, added to it and shown.
    static core::Ref<ProgressHUD> showHUDAddedTo(View& view, bool animated);
    // The topmost HUD inside `view`, hidden (answers whether there was one).
    static bool hideHUDForView(View& view, bool animated);

    ProgressHUDMode mode() const { return mode_; }
    void setMode(ProgressHUDMode mode);
    const std::string& labelText() const { return labelText_; }
    void setLabelText(std::string text);
    const std::string& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(std::string text);
    // The space between the box's edge and its content (20 by default).
    double margin() const { return margin_; }
    void setMargin(double margin);
    double yOffset() const { return yOffset_; }
    void setYOffset(double offset);
    double xOffset() const { return xOffset_; }
    void setXOffset(double offset);
    bool dimBackground() const { return dimBackground_; }
    void setDimBackground(bool dim);
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool remove) { setProperty("removeFromSuperViewOnHide", removeOnHide_, remove); }
    double progress() const { return progress_; }
    void setProgress(double progress);
    const core::Ref<View>& customView() const { return customView_; }
    void setCustomView(core::Ref<View> view);
    // Runs once when the HUD has hidden.
    void setCompletionBlock(std::function<void()> block) { completion_ = std::move(block); }

    void show(bool animated);
    void hide(bool animated);
    // Hides after `delay` seconds (a later hide or show replaces it).
    void hide(bool animated, double delay);
    bool isShowing() const { return showing_; }

    // The box in the HUD's coordinates (after layout).
    gfx::Rect boxFrame() const;

    void layoutSubviews() override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

private:
    void rebuild();
    void finishHiding();

    ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
    std::string labelText_;
    std::string detailsText_;
    double margin_ = 20;
    double yOffset_ = 0;
    double xOffset_ = 0;
    bool dimBackground_ = false;
    bool removeOnHide_ = false;
    double progress_ = 0;
    bool showing_ = false;
    gfx::Rect box_;
    core::Ref<View> customView_;
    core::Ref<ActivityIndicatorView> spinner_;
    core::Ref<Label> label_;
    core::Ref<Label> details_;
    std::function<void()> completion_;
    std::shared_ptr<core::Timer> hideTimer_;
};

}  // namespace ui
