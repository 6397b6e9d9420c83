/*
 * Implements the recogniser's target list, its state changes and the keyboard tap. setState is
 * where the delegate is asked and where actions go out. The window attaches a touch, feeds the
 * touch callbacks, and ends with finishTouch, which puts the state back to Possible before calling
 * reset().
 */
#include "platform/ui/core/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/Action.h"
#include "platform/ui/core/EnumNames.h"
#include "platform/ui/core/View.h"

namespace ui {

GestureRecognizer::GestureRecognizer(const core::Ref<core::Object>& target, std::string action) {
    addTarget(target, std::move(action));
}

void GestureRecognizer::addTarget(const core::Ref<core::Object>& target, std::string action) {
    // A null target is ignored. Adding the same pair twice stores it twice, so its action is sent
    // twice.
    if (!target) return;
    targets_.push_back({target, std::move(action)});
}

void GestureRecognizer::removeTarget(const core::Object* target, std::string_view action) {
    // A null target and an empty action act as wildcards, so removeTarget(nullptr, "") clears
    // every entry.
    std::erase_if(targets_, [&](const TargetAction& t) {
        return (target == nullptr || t.target.lock().get() == target) && (action.empty() || t.action == action);
    });
}

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Disabling in any state other than Possible goes through setState to Cancelled, which sends
    // the actions.
    if (!enabled && state_ != GestureRecognizerState::Possible) setState(GestureRecognizerState::Cancelled);
}

gfx::Point GestureRecognizer::locationInView(const View* view) const {
    if (!touch_) return {};
    return touch_->locationInView(view);
}

// A continuous gesture in progress is cancelled, and one still Possible fails. Ended, Cancelled
// and Failed stay as they are.
void GestureRecognizer::touchesCancelled(const Touch& touch, const Event& event) {
    if (state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Cancelled);
    } else if (state_ == GestureRecognizerState::Possible) {
        setState(GestureRecognizerState::Failed);
    }
}

void GestureRecognizer::setState(GestureRecognizerState state) {
    // The reference keeps this recogniser alive while the delegate or the action handlers run,
    // even if they drop the last outside reference to it.
    auto keep = ref();
    // Recognized equals Ended, so this test covers both. A refusal sets Failed directly and sends
    // no actions.
    if (state_ == GestureRecognizerState::Possible &&
        (state == GestureRecognizerState::Began || state == GestureRecognizerState::Recognized)) {
        auto d = delegate();
        if (d && !d->gestureRecognizerShouldBegin(*this)) {
            state_ = GestureRecognizerState::Failed;
            return;
        }
    }
    state_ = state;
    if (state == GestureRecognizerState::Began || state == GestureRecognizerState::Changed ||
        state == GestureRecognizerState::Ended || state == GestureRecognizerState::Cancelled)
        sendActions();
}

void GestureRecognizer::sendActions() {
    // The list is copied, so actions that add or remove targets do not disturb this loop. Targets
    // that have expired are skipped.
    auto targets = targets_;
    for (const auto& t : targets)
        if (auto target = t.target.lock()) sendActionToTarget(t.action, *target, this);
}

bool GestureRecognizer::recognizeTapFromKeyboard() {
    // A non-null touch_ means a real touch is in progress, so no synthetic tap is made over it.
    if (!enabled_ || !recognizesTaps() || view_ == nullptr || touch_) return false;
    auto keep = ref();
    auto touch = std::make_shared<Touch>();
    gfx::Rect bounds = view_->bounds();
    touch->windowLocation = view_->convertPointToView(bounds.center(), nullptr);
    touch->previousWindowLocation = touch->windowLocation;
    touch->phase = TouchPhase::Ended;
    touch->view = std::static_pointer_cast<View>(view_->ref());
    touch_ = touch;
    // The state is forced to Possible so that setState asks the delegate, exactly as for a real
    // tap.
    state_ = GestureRecognizerState::Possible;
    setState(GestureRecognizerState::Recognized);
    bool recognized = state_ != GestureRecognizerState::Failed;
    // The synthetic touch is cleared and the recogniser reset whether or not the delegate allowed
    // the tap.
    finishTouch();
    return recognized;
}

void GestureRecognizer::finishTouch() {
    touch_.reset();
    state_ = GestureRecognizerState::Possible;
    reset();
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::GestureRecognizer, core::Object)
