/*
 * Maps a remote control event's subtype to one of four stored callbacks and runs it. It also
 * switches the application's remote control event delivery on or off for a screen.
 */
#include "radio/screens/base/KRRemoteControl.h"

#include "platform/ui/core/Application.h"

void KRDispatchRemoteControlEvent(const ui::Event& event, const KRRemoteControlActions& actions) {
    if (event.type != ui::EventType::RemoteControl) return;
    const std::function<void()>* action = nullptr;
    switch (event.subtype) {
        case ui::EventSubtype::RemoteControlPlay:
            action = &actions.play;
            break;
        case ui::EventSubtype::RemoteControlPause:
            action = &actions.pause;
            break;
        case ui::EventSubtype::RemoteControlStop:
            action = &actions.stop;
            break;
        case ui::EventSubtype::RemoteControlTogglePlayPause:
            action = &actions.togglePlayPause;
            break;
        // Any other subtype leaves action null, so nothing runs.
        default:
            break;
    }
    if (action && *action) (*action)();
}

void KRReceiveRemoteControlEvents(ui::Responder& screen, bool receive) {
    const auto& application = ui::Application::sharedApplication();
    if (receive) {
        application->beginReceivingRemoteControlEvents();
        // Delivery begins first, then the screen becomes first responder so the events reach it;
        // ending undoes both in the same order.
        screen.becomeFirstResponder();
    } else {
        application->endReceivingRemoteControlEvents();
        screen.resignFirstResponder();
    }
}
