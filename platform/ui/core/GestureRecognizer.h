#pragma once
// ui::GestureRecognizer: turns the touches on a view into a gesture (tap,
// pan, swipe) and sends its actions to targets by name.
//
// A recogniser attached to a view sees the touches that begin in that view
// or its descendants, before the views do. It starts Possible; a discrete
// gesture (tap, swipe) moves to Recognized (actions sent) or Failed; a
// continuous one (pan) goes Began, Changed..., Ended (actions sent at each).
// Before leaving Possible it asks its delegate's shouldBegin; a "no" makes it
// fail. When it recognises and cancelsTouchesInView is set, the view's
// touches are cancelled. At the end of the touch it resets to Possible.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/core/Event.h"

namespace ui {

class GestureRecognizer;
class View;

enum class GestureRecognizerState : int {
    Possible = 0,
    Began = 1,
    Changed = 2,
    Ended = 3,
    Cancelled = 4,
    Failed = 5,
    Recognized = Ended,
};

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { return true; }
    virtual bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) { return true; }
    virtual bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer& recognizer,
                                                                    GestureRecognizer& other) {
        return false;
    }
};

class GestureRecognizer : public core::Object {
    CORE_OBJECT(GestureRecognizer)
public:
    GestureRecognizer() = default;
    // `target` is held weakly; `action` is an action name (see Action.h).
    GestureRecognizer(const core::Ref<core::Object>& target, std::string action);

    void addTarget(const core::Ref<core::Object>& target, std::string action);
    void removeTarget(const core::Object* target, std::string_view action);

    GestureRecognizerState state() const { return state_; }
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool value) { cancelsTouchesInView_ = value; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }

    // Where the gesture is (the centre of its touches) in `view`'s
    // coordinates (the window's when null).
    gfx::Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return touch_ ? 1 : 0; }
    // Whether the gesture looked for is a tap, which a control under the
    // touch keeps for itself (View::keepsTouchFromSuperviewRecognizer).
    virtual bool recognizesTaps() const { return false; }
    // A tap made by the keyboard (Return or Space on the view): a recogniser
    // of taps, enabled and in a view, recognises one at the view's centre
    // and answers true; others answer false.
    bool recognizeTapFromKeyboard();

    // Touch handling, called by the window for the touches in the view.
    virtual void touchesBegan(const Touch& touch, const Event& event) {}
    virtual void touchesMoved(const Touch& touch, const Event& event) {}
    virtual void touchesEnded(const Touch& touch, const Event& event) {}
    virtual void touchesCancelled(const Touch& touch, const Event& event);
    virtual void reset() {}

    // Moves to `state`: asks the delegate before leaving Possible, sends the
    // actions for Began, Changed, Ended (Recognized) and Cancelled.
    void setState(GestureRecognizerState state);

    // Used by the window.
    void attachTouch(const TouchPtr& touch) { touch_ = touch; }
    void finishTouch();
    const TouchPtr& touch() const { return touch_; }

private:
    friend class View;
    void sendActions();
    struct TargetAction {
        std::weak_ptr<core::Object> target;
        std::string action;
    };
    std::vector<TargetAction> targets_;
    View* view_ = nullptr;
    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    TouchPtr touch_;
};

}  // namespace ui
