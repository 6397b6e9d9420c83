/*
 * Runs a progress overlay laid over a host view. Each layout setter stores its value and calls
 * rebuild, which adds only the subviews the mode and texts need. layoutSubviews then stacks them
 * and computes box_, which draw fills and rings. show and hide fade the alpha; a delayed hide goes
 * through a timer. When hiding ends, finishHiding hides the view, may remove it from its superview
 * and runs the completion.
 */
#include "platform/ui/sheets/ProgressHUD.h"

#include "platform/ui/core/Accessibility.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/threads/Timer.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/text/Label.h"

namespace ui {

namespace {

constexpr gfx::Color kHUDBoxColor{0, 0, 0, 0.8};
constexpr gfx::Color kDimColor{0, 0, 0, 0.5};
constexpr double kMaxTextWidthShare = 0.8;

}  // namespace

// Starts transparent and follows its superview's size. The labels and spinner are made only here;
// rebuild adds and removes them.
ProgressHUD::ProgressHUD(const gfx::Rect& frame) : View(frame) {
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setAlpha(0);
    label_ = std::make_shared<Label>();
    label_->setFont(gfx::Font::boldSystemFont(16));
    label_->setTextColor(gfx::Color::white());
    label_->setTextAlignment(gfx::TextAlignment::Center);
    details_ = std::make_shared<Label>();
    details_->setFont(gfx::Font::boldSystemFont(12));
    details_->setTextColor(gfx::Color::white());
    details_->setTextAlignment(gfx::TextAlignment::Center);
    details_->setNumberOfLines(0);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
}

// A pending delayed hide is invalidated so its timer does not fire for a destroyed HUD.
ProgressHUD::~ProgressHUD() {
    if (hideTimer_) hideTimer_->invalidate();
}

core::Ref<ProgressHUD> ProgressHUD::showHUDAddedTo(View& view, bool animated) {
    auto hud = std::make_shared<ProgressHUD>(view.bounds());
    view.addSubview(hud);
    hud->show(animated);
    return hud;
}

bool ProgressHUD::hideHUDForView(View& view, bool animated) {
    // Walks subviews from last to first, so only the HUD added most recently is hidden, and it
    // leaves its superview once hidden.
    auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it)) {
            hud->setRemoveFromSuperViewOnHide(true);
            hud->hide(animated);
            return true;
        }
    }
    return false;
}

void ProgressHUD::setMode(ProgressHUDMode mode) {
    setProperty("mode", mode_, mode);
    rebuild();
}

void ProgressHUD::setLabelText(std::string text) {
    setProperty("labelText", labelText_, std::move(text));
    rebuild();
}

void ProgressHUD::setDetailsLabelText(std::string text) {
    setProperty("detailsLabelText", detailsText_, std::move(text));
    rebuild();
}

void ProgressHUD::setMargin(double margin) {
    setProperty("margin", margin_, margin);
    rebuild();
}

void ProgressHUD::setYOffset(double offset) {
    setProperty("yOffset", yOffset_, offset);
    rebuild();
}

void ProgressHUD::setXOffset(double offset) {
    setProperty("xOffset", xOffset_, offset);
    rebuild();
}

// Dimming and progress only change drawing, so they ask for a redraw without a rebuild.
void ProgressHUD::setDimBackground(bool dim) {
    setProperty("dimBackground", dimBackground_, dim);
    setNeedsDisplay();
}

void ProgressHUD::setProgress(double progress) {
    // Clamped to 0..1: 1.5 is stored as 1 and -0.2 as 0.
    setProperty("progress", progress_, std::clamp(progress, 0.0, 1.0));
    setNeedsDisplay();
}

void ProgressHUD::setCustomView(core::Ref<View> view) {
    if (customView_) customView_->removeFromSuperview();
    customView_ = std::move(view);
    rebuild();
}

void ProgressHUD::show(bool animated) {
    // Cancels a pending delayed hide, so a show after hide(animated, delay) keeps the HUD up.
    if (hideTimer_) {
        hideTimer_->invalidate();
        hideTimer_.reset();
    }
    showing_ = true;
    setHidden(false);
    // showing_ is set first so rebuild starts the spinner in Indeterminate mode.
    rebuild();
    if (animated)
        View::animate(
            AnimationDuration, [this] { setAlpha(1); }, nullptr);
    else
        setAlpha(1);
}

void ProgressHUD::hide(bool animated) {
    if (hideTimer_) {
        hideTimer_->invalidate();
        hideTimer_.reset();
    }
    // A HUD not showing stops here, so its completion does not run again.
    if (!showing_) return;
    showing_ = false;
    spinner_->stopAnimating();
    if (!animated) {
        setAlpha(0);
        finishHiding();
        return;
    }
    // The fade's completion holds the HUD weakly and finishes only if no show came during the
    // fade.
    std::weak_ptr<core::Object> weak = ref();
    View::animate(
        AnimationDuration, [this] { setAlpha(0); },
        [weak](bool) {
            if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) {
                if (!self->showing_) self->finishHiding();
            }
        });
}

void ProgressHUD::hide(bool animated, double delay) {
    if (hideTimer_) hideTimer_->invalidate();
    std::weak_ptr<core::Object> weak = ref();
    // The callback clears hideTimer_ before calling hide, so hide does not invalidate the timer
    // that is running it.
    hideTimer_ = core::Timer::scheduledTimer(delay, false, [weak, animated](core::Timer&) {
        if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) {
            self->hideTimer_.reset();
            self->hide(animated);
        }
    });
}

void ProgressHUD::finishHiding() {
    auto keep = ref();
    setHidden(true);
    if (removeOnHide_) removeFromSuperview();
    // The completion is moved out and cleared before it runs, so each one set runs at most once
    // and may set a new one.
    if (auto block = std::move(completion_)) {
        completion_ = nullptr;
        block();
    }
}

void ProgressHUD::rebuild() {
    // Only views now in this HUD are removed, so a custom view moved elsewhere stays there.
    for (const auto& v : {std::static_pointer_cast<View>(label_), std::static_pointer_cast<View>(details_),
                          std::static_pointer_cast<View>(spinner_)})
        if (v->superview() == this) v->removeFromSuperview();
    if (customView_ && customView_->superview() == this) customView_->removeFromSuperview();
    if (mode_ == ProgressHUDMode::Indeterminate) {
        addSubview(spinner_);
        if (showing_) spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
    }
    if (mode_ == ProgressHUDMode::CustomView && customView_) addSubview(customView_);
    label_->setText(labelText_);
    details_->setText(detailsText_);
    // Empty texts stay out, matching layoutSubviews, which gives them zero size.
    if (!labelText_.empty()) addSubview(label_);
    if (!detailsText_.empty()) addSubview(details_);
    setNeedsLayout();
    setNeedsDisplay();
}

gfx::Rect ProgressHUD::boxFrame() const { return box_; }

void ProgressHUD::layoutSubviews() {
    View::layoutSubviews();
    gfx::Rect b = bounds();
    // Texts wrap within 80% of the width less both margins, never below 0: a 320-wide HUD with
    // margin 20 gives 216.
    double maxText = std::max(0.0, b.width() * kMaxTextWidthShare - 2 * margin_);
    // The content, stacked: the indicator (or custom view or ring), the
    // label, the details; the box wraps it with the margin all round.
    gfx::Size indicator{};
    // Determinate mode has no subview, only a fixed 37 by 37 slot that draw fills with the ring.
    if (mode_ == ProgressHUDMode::Indeterminate)
        indicator = spinner_->frame().size;
    else if (mode_ == ProgressHUDMode::Determinate)
        indicator = {37, 37};
    else if (mode_ == ProgressHUDMode::CustomView && customView_)
        indicator = customView_->frame().size;
    gfx::Size label = labelText_.empty() ? gfx::Size{} : label_->sizeThatFits({maxText, 0});
    label.width = std::min(label.width, maxText);
    gfx::Size details = detailsText_.empty() ? gfx::Size{} : details_->sizeThatFits({maxText, 0});
    details.width = std::min(details.width, maxText);
    constexpr double kPadding = 4;
    double width = std::max({indicator.width, label.width, details.width});
    double height = indicator.height + label.height + details.height;
    // Padding goes only between parts with height: spinner, label and details give two gaps of 4.
    int parts = (indicator.height > 0) + (label.height > 0) + (details.height > 0);
    if (parts > 1) height += kPadding * (parts - 1);
    double boxWidth = width + 2 * margin_, boxHeight = height + 2 * margin_;
    // The box is centred on the HUD shifted by the offsets: 320 by 480, content 100 by 60 and
    // margin 20 give a 140 by 100 box at (90, 190).
    double x = std::round(b.midX() + xOffset_ - boxWidth / 2), y = std::round(b.midY() + yOffset_ - boxHeight / 2);
    box_ = {x, y, boxWidth, boxHeight};
    double cy = y + margin_;
    auto place = [&](View& v, gfx::Size s) {
        if (s.height <= 0) return;
        v.setFrame({std::round(b.midX() + xOffset_ - s.width / 2), cy, s.width, s.height});
        cy += s.height + kPadding;
    };
    if (mode_ == ProgressHUDMode::Indeterminate)
        place(*spinner_, indicator);
    else if (mode_ == ProgressHUDMode::CustomView && customView_)
        place(*customView_, indicator);
    else if (mode_ == ProgressHUDMode::Determinate)
        cy += indicator.height + kPadding;
    place(*label_, label);
    place(*details_, details);
}

void ProgressHUD::draw(gfx::Canvas& canvas, const gfx::Rect&) {
    if (dimBackground_) canvas.fillRect(bounds(), kDimColor);
    canvas.fillRoundedRect(box_, 10, kHUDBoxColor);
    if (mode_ == ProgressHUDMode::Determinate) {
        // A ring filled clockwise from the top by the progress.
        gfx::Rect ring{box_.midX() - 18.5, box_.minY() + margin_, 37, 37};
        canvas.strokePath(gfx::Path::ellipse(ring.inset(1, 1)), gfx::Color::white(), 2);
        if (progress_ > 0) {
            gfx::Path pie;
            gfx::Point c = ring.center();
            double r = ring.width() / 2 - 4;
            pie.moveTo(c);
            // At least 2 segments, 48 for a full ring: progress 0.5 gives 24 steps over half a
            // turn from the top.
            int steps = std::max(2, static_cast<int>(progress_ * 48));
            for (int i = 0; i <= steps; ++i) {
                double a = -std::numbers::pi / 2 + 2 * std::numbers::pi * progress_ * i / steps;
                pie.lineTo({c.x + r * std::cos(a), c.y + r * std::sin(a)});
            }
            pie.close();
            canvas.fillPath(pie, gfx::Color::white());
        }
    }
}

void ProgressHUD::describeForDump(core::Dictionary& out) const {
    out.set("text", labelText_);
    out.set("details", detailsText_);
}

void ProgressHUD::describeAccessibility(AccessibilityNode& node) const {
    node.role = AccessibilityRole::Alert;
    node.name = labelText().empty() ? (detailsLabelText().empty() ? "Chargement" : detailsLabelText()) : labelText();
    // Only the two progress modes mark the node busy.
    if (mode() == ProgressHUDMode::Indeterminate || mode() == ProgressHUDMode::Determinate)
        node.states |= AccessibilityStateBusy;
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::ProgressHUD, ui::View, [](core::ClassBuilder<ui::ProgressHUD>& c) {
    using ui::ProgressHUD;
    c.property("labelText", &ProgressHUD::labelText, &ProgressHUD::setLabelText);
    c.property("detailsLabelText", &ProgressHUD::detailsLabelText, &ProgressHUD::setDetailsLabelText);
    c.property("margin", &ProgressHUD::margin, &ProgressHUD::setMargin);
    c.property("yOffset", &ProgressHUD::yOffset, &ProgressHUD::setYOffset);
    c.property("dimBackground", &ProgressHUD::dimBackground, &ProgressHUD::setDimBackground);
    c.property("progress", &ProgressHUD::progress, &ProgressHUD::setProgress);
})
