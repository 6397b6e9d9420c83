/*
 * Draws a twelve-spoke spinner and moves its brightest spoke round on a repeating run-loop timer.
 * startAnimating and stopAnimating flip the animating flag, show or hide the view, and call
 * updateTimer; didMoveToWindow calls updateTimer too, so the timer exists only while the view is
 * both animating and in a window. Each tick advances phase_ and asks for a redraw, and draw turns
 * phase_ into each spoke's alpha. The class definition at the end registers the properties and a
 * reader that turns style names in interface files into numbers.
 */
#include "platform/ui/controls/ActivityIndicatorView.h"

#include "platform/ui/core/Accessibility.h"

#include <cmath>
#include <numbers>

#include "platform/core/threads/Timer.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/core/EnumNames.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/core/ValueConversions.h"

namespace ui {

namespace {

constexpr int kSpokes = 12;
// One step every twelfth of a second, so twelve steps take the brightest spoke once round the
// wheel each second.
constexpr double kStepInterval = 1.0 / kSpokes;

}  // namespace

const EnumNames& activityIndicatorStyleNames() {
    // The numbers match ActivityIndicatorViewStyle's enumerators, so a parsed value can be cast
    // straight to the enum.
    static const EnumNames names{{"whiteLarge", 0}, {"white", 1}, {"gray", 2}};
    return names;
}

namespace {}  // namespace

ActivityIndicatorView::ActivityIndicatorView() : ActivityIndicatorView(ActivityIndicatorViewStyle::White) {}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(gfx::Rect{{0, 0}, sizeForStyle(style)}), style_(style) {
    setUserInteractionEnabled(false);
    // A stopped indicator starts hidden, as it hides when stopped.
    setHidden(true);
}

ActivityIndicatorView::ActivityIndicatorView(const gfx::Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() {
    // Stops the repeating timer so the run loop stops firing it once the view is gone.
    if (timer_) timer_->invalidate();
}

gfx::Size ActivityIndicatorView::sizeForStyle(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::WhiteLarge ? gfx::Size{37, 37} : gfx::Size{20, 20};
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
    // An unchanged style returns before the resize and redraw.
    if (style == style_) return;
    setProperty("activityIndicatorViewStyle", style_, style);
    // The centre is read before setBounds and set again after it, so the new size keeps the same
    // centre: at centre (50, 50), White to WhiteLarge goes from 20 to 37 points square, still
    // centred at (50, 50).
    gfx::Point c = center();
    gfx::Size s = sizeForStyle(style);
    setBounds({{0, 0}, s});
    setCenter(c);
    setNeedsDisplay();
}

gfx::Color ActivityIndicatorView::color() const {
    if (color_) return *color_;
    return style_ == ActivityIndicatorViewStyle::Gray ? gfx::Color::colorWithWhite(0.5) : gfx::Color::white();
}

void ActivityIndicatorView::setColor(std::optional<gfx::Color> color) {
    setProperty("color", color_, color);
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    setProperty("hidesWhenStopped", hidesWhenStopped_, hides);
    // Turning hiding on hides a stopped indicator at once; turning it off leaves a hidden one
    // hidden.
    if (hides && !animating_) setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
    if (animating_) return;
    setProperty("animating", animating_, true);
    // Shows the view even when hidesWhenStopped is false.
    setHidden(false);
    updateTimer();
    setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    setProperty("animating", animating_, false);
    if (hidesWhenStopped_) setHidden(true);
    updateTimer();
    setNeedsDisplay();
}

void ActivityIndicatorView::didMoveToWindow() {
    View::didMoveToWindow();
    updateTimer();
}

void ActivityIndicatorView::updateTimer() {
    // The wheel turns only where someone can see it: a timer per indicator
    // that is animating in a window, none otherwise.
    bool wanted = animating_ && window() != nullptr;
    if (wanted && !timer_) {
        // The view owns the timer through timer_, so the callback holds only a weak pointer; a
        // strong capture would keep the pair alive.
        std::weak_ptr<core::Object> weak = shared_from_this();
        timer_ = core::Timer::scheduledTimer(kStepInterval, true, [weak](core::Timer&) {
            auto self = std::static_pointer_cast<ActivityIndicatorView>(weak.lock());
            if (!self) return;
            // Wraps from 11 back to 0.
            self->phase_ = (self->phase_ + 1) % kSpokes;
            self->setNeedsDisplay();
        });
    } else if (!wanted && timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

gfx::Size ActivityIndicatorView::sizeThatFits(gfx::Size) const { return sizeForStyle(style_); }

std::optional<gfx::Size> ActivityIndicatorView::intrinsicContentSize() const { return sizeForStyle(style_); }

void ActivityIndicatorView::draw(gfx::Canvas& canvas, const gfx::Rect&) {
    gfx::Rect b = bounds();
    double radius = std::min(b.width(), b.height()) / 2;
    if (radius <= 0) return;
    // Spokes run from 45% to 100% of the radius; each is a rounded bar whose
    // alpha falls off behind the brightest one.
    double inner = radius * 0.45, width = std::max(1.5, radius * 0.17);
    gfx::Color base = color();
    for (int i = 0; i < kSpokes; ++i) {
        // Spoke i sits i twelfths of a turn round, shifted back a quarter turn.
        double angle = (2 * std::numbers::pi * i) / kSpokes - std::numbers::pi / 2;
        int behind = (phase_ - i + kSpokes) % kSpokes;
        // With phase 3, spoke 3 is 0 behind (alpha 1), spoke 2 is 1 behind (about 0.93), spoke 4
        // is 11 behind (0.25). A stopped wheel fades by index instead, spoke 0 brightest.
        double alpha = animating_ ? 1.0 - 0.75 * behind / (kSpokes - 1) : 1.0 - 0.75 * i / (kSpokes - 1);
        gfx::Color c = base;
        c.alpha *= alpha;
        canvas.save();
        canvas.translate(b.midX(), b.midY());
        canvas.rotate(angle);
        // Along the rotated x axis the bar runs from inner to the rim and is centred on the axis;
        // a corner radius of half its width rounds its ends.
        canvas.fillRoundedRect({inner, -width / 2, radius - inner, width}, width / 2, c);
        canvas.restore();
    }
}

void ActivityIndicatorView::describeForDump(core::Dictionary& out) const { out.set("animating", animating_); }

void ActivityIndicatorView::describeAccessibility(AccessibilityNode& node) const {
    node.role = AccessibilityRole::ProgressBar;
    node.name = "Chargement";
    // The busy state follows the animating flag only, not whether the view is shown.
    if (isAnimating()) node.states |= AccessibilityStateBusy;
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::ActivityIndicatorView, ui::View, [](core::ClassBuilder<ui::ActivityIndicatorView>& c) {
    using ui::ActivityIndicatorView;
    ui::Nib::registerElement("activityIndicatorView", "ui::ActivityIndicatorView");
    // An unknown style name gives no value.
    ui::Nib::registerValueReader("UIActivityIndicatorViewStyle",
                                 [](std::string_view text, const ui::Nib&) -> std::optional<core::Value> {
                                     auto v = ui::parseEnum(text, ui::activityIndicatorStyleNames());
                                     if (!v) return std::nullopt;
                                     return core::Value(*v);
                                 });
    c.property("color", &ActivityIndicatorView::color, &ActivityIndicatorView::setColor);
    c.property("hidesWhenStopped", &ActivityIndicatorView::hidesWhenStopped,
               &ActivityIndicatorView::setHidesWhenStopped);
    // Setting "animating" goes through startAnimating and stopAnimating, so the visibility and the
    // timer follow it as they do for code calls.
    c.property(
        "animating", "BOOL",
        [](const core::Object& o) { return core::Value(static_cast<const ActivityIndicatorView&>(o).isAnimating()); },
        [](core::Object& o, const core::Value& v) {
            auto& view = static_cast<ActivityIndicatorView&>(o);
            if (v.boolValue())
                view.startAnimating();
            else
                view.stopAnimating();
        });
    c.property(
        "activityIndicatorViewStyle", "UIActivityIndicatorViewStyle",
        [](const core::Object& o) {
            return core::Value(
                static_cast<int>(static_cast<const ActivityIndicatorView&>(o).activityIndicatorViewStyle()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<ActivityIndicatorView&>(o).setActivityIndicatorViewStyle(
                static_cast<ui::ActivityIndicatorViewStyle>(ui::enumValue(v, ui::activityIndicatorStyleNames())));
        });
})
