#pragma once
// ui::Event and ui::Touch: what a host delivers to the toolkit.
//
// A touch is one finger (or the pointer) from the moment it goes down until it
// lifts; the window finds the view under it when it begins and keeps sending
// its moves and its end to that view and to the gesture recognisers of that
// view and its ancestors. Remote-control events (the lock screen's and the
// headset's play, pause, stop and toggle) go to the first responder.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace ui {

class View;
class Window;

enum class EventType : int { Touches = 0, Motion = 1, RemoteControl = 2 };

enum class EventSubtype : int {
    None = 0,
    MotionShake = 1,
    RemoteControlPlay = 100,
    RemoteControlPause = 101,
    RemoteControlStop = 102,
    RemoteControlTogglePlayPause = 103,
    RemoteControlNextTrack = 104,
    RemoteControlPreviousTrack = 105,
    RemoteControlBeginSeekingBackward = 106,
    RemoteControlEndSeekingBackward = 107,
    RemoteControlBeginSeekingForward = 108,
    RemoteControlEndSeekingForward = 109,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    TouchPhase phase = TouchPhase::Began;
    // Where the touch is, in the window's coordinates.
    gfx::Point windowLocation;
    gfx::Point previousWindowLocation;
    // Seconds on the run loop's monotonic clock.
    double timestamp = 0;
    int tapCount = 1;
    // The view the touch began in (the hit-test answer) and its window.
    std::weak_ptr<View> view;
    std::weak_ptr<Window> window;

    // The location in `inView`'s coordinates (the window's when null).
    gfx::Point locationInView(const View* inView) const;
    gfx::Point previousLocationInView(const View* inView) const;
};

using TouchPtr = std::shared_ptr<Touch>;

class Event {
public:
    EventType type = EventType::Touches;
    EventSubtype subtype = EventSubtype::None;
    double timestamp = 0;
    std::vector<TouchPtr> touches;

    static Event remoteControl(EventSubtype subtype, double timestamp = 0) {
        Event e;
        e.type = EventType::RemoteControl;
        e.subtype = subtype;
        e.timestamp = timestamp;
        return e;
    }
};

}  // namespace ui
