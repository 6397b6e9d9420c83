#pragma once
// The remote commands of a player screen (the lock screen's, the desktop's
// media controls, a headset's): what each command does on the screen, and
// the screen taking or giving up the application's remote control events.
// Shared by the radio's player and the podcast player.

#include <functional>

#include "platform/ui/core/Event.h"
#include "platform/ui/core/Responder.h"

// A screen's action for each command; a command whose action is empty is
// ignored.
struct KRRemoteControlActions {
    std::function<void()> play;
    std::function<void()> pause;
    std::function<void()> stop;
    std::function<void()> togglePlayPause;
};

// Runs the action of a remote control event's command; any other event, or
// a command with no action, does nothing.
void KRDispatchRemoteControlEvent(const ui::Event& event, const KRRemoteControlActions& actions);

// Begins (the screen then the first responder, which remote control events
// reach) or ends the application's remote control events for `screen`.
void KRReceiveRemoteControlEvents(ui::Responder& screen, bool receive);
