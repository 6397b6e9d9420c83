/*
 * A pull-to-refresh control. pulledBy receives the pull distance and dragEnded the end of the
 * drag. A pull reaching TriggerDistance starts refreshing once per drag and sends value changed.
 * setRefreshing drives the spinner and the refreshingChanged_ callback; while not refreshing, draw
 * shows spokes that grow with the pull.
 */
#include "platform/ui/controls/RefreshControl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gfx/Canvas.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/Screen.h"

namespace ui {

namespace {

constexpr gfx::Color kDefaultTint{0.5, 0.5, 0.5, 1};

}  // namespace

// The frame sits Height points above the origin, as wide as the main screen, and stretches with
// its parent's width.
RefreshControl::RefreshControl() : Control(gfx::Rect{0, -Height, Screen::mainScreen()->bounds().width(), Height}) {
    setAutoresizingMask(AutoresizingFlexibleWidth);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    label_ = std::make_shared<Label>();
    label_->setFont(gfx::Font::systemFont(12));
    label_->setTextColor(kDefaultTint);
    label_->setTextAlignment(gfx::TextAlignment::Center);
    addSubview(spinner_);
    addSubview(label_);
}

void RefreshControl::setRefreshing(bool refreshing) {
    // Setting the current state again does nothing, so the spinner and the callback see only real
    // changes.
    if (refreshing == refreshing_) return;
    setProperty("refreshing", refreshing_, refreshing);
    if (refreshing)
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
    setNeedsDisplay();
    if (refreshingChanged_) refreshingChanged_(refreshing);
}

void RefreshControl::beginRefreshing() { setRefreshing(true); }

void RefreshControl::endRefreshing() {
    setRefreshing(false);
    // A pull that is still held does not start another refresh until the
    // user lets go.
    armed_ = pull_ <= 0;
}

void RefreshControl::setTitle(std::string title) {
    setProperty("title", title_, std::move(title));
    label_->setText(title_);
    setNeedsLayout();
}

void RefreshControl::pulledBy(double distance) {
    pull_ = std::max(0.0, distance);
    setNeedsDisplay();
    // The pull is recorded first, so draw follows it even when no refresh can start.
    if (!isEnabled() || refreshing_ || !armed_ || pull_ < TriggerDistance) return;
    // Disarming before setRefreshing stops further pulls in the same drag from triggering again,
    // until dragEnded, or endRefreshing after release, arms it again.
    armed_ = false;
    setRefreshing(true);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void RefreshControl::dragEnded() {
    pull_ = 0;
    armed_ = true;
    setNeedsDisplay();
}

void RefreshControl::layoutSubviews() {
    Control::layoutSubviews();
    gfx::Rect b = bounds();
    // With a title the spinner moves 8 points up, and the label's 16-point line starts 12 points
    // below the spinner's centre.
    double top = title_.empty() ? b.midY() : b.midY() - 8;
    spinner_->setCenter({b.midX(), top});
    label_->setFrame({b.minX(), top + 12, b.width(), 16});
}

void RefreshControl::draw(gfx::Canvas& canvas, const gfx::Rect&) {
    if (refreshing_ || pull_ <= 0) return;
    // While pulled, the spinner's spokes appear one by one with the pull.
    gfx::Rect b = bounds();
    double top = title_.empty() ? b.midY() : b.midY() - 8;
    // Example: a pull of half TriggerDistance gives 6 of the 12 spokes; any pull at or past it
    // gives all 12.
    int spokes = std::clamp(static_cast<int>(12 * pull_ / TriggerDistance), 0, 12);
    gfx::Color color = tintColor().value_or(kDefaultTint);
    for (int i = 0; i < spokes; ++i) {
        // Spoke 0 is turned a quarter turn back from the x axis; each next spoke is turned a
        // twelfth of a turn further.
        double angle = 2 * std::numbers::pi * i / 12 - std::numbers::pi / 2;
        canvas.save();
        canvas.translate(b.midX(), top);
        canvas.rotate(angle);
        canvas.fillRoundedRect({4.5, -1, 5.5, 2}, 1, color);
        canvas.restore();
    }
}

void RefreshControl::tintColorDidChange() {
    gfx::Color color = tintColor().value_or(kDefaultTint);
    spinner_->setColor(color);
    label_->setTextColor(color);
    setNeedsDisplay();
}

void RefreshControl::describeForDump(core::Dictionary& out) const { out.set("refreshing", refreshing_); }

}  // namespace ui

CORE_DEFINE_CLASS(ui::RefreshControl, ui::Control, [](core::ClassBuilder<ui::RefreshControl>& c) {
    using ui::RefreshControl;
    c.property("refreshing", &RefreshControl::isRefreshing);
    c.property("title", &RefreshControl::title, &RefreshControl::setTitle);
})
