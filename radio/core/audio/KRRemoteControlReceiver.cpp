/*
 * Sends a remote-control event to the podcast player while that player listens to the audio
 * controller, and to the radio player otherwise. Each event maps onto the method that player's own
 * controls use.
 */
#include "radio/core/audio/KRRemoteControlReceiver.h"

#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"

bool KRRemoteControlReceiver::receive(int subtype) {
    return receive(subtype, *KRRadioPlayerController::sharedInstance(), *KRPodcastPlayerController::sharedInstance());
}

bool KRRemoteControlReceiver::receive(int subtype, KRRadioPlayerController& radio, KRPodcastPlayerController& podcast) {
    // The episode has the audio from its preparation until it stops; a
    // paused episode still has it.
    if (podcast.listenToAudioController()) {
        switch (subtype) {
            case RemoteControlPlay:
                podcast.play();
                return true;
            case RemoteControlPause:
                podcast.pause();
                return true;
            case RemoteControlStop:
                podcast.stop();
                return true;
            case RemoteControlTogglePlayPause:
                podcast.tooglePlayPause();
                return true;
            // Unknown events are refused here and never reach the radio, so an episode that has
            // the audio blocks them.
            default:
                return false;
        }
    }
    switch (subtype) {
        case RemoteControlPlay:
            radio.play();
            return true;
        case RemoteControlPause:
        // The radio has no paused state, so pause stops the stream.
        case RemoteControlStop:
            radio.stop();
            return true;
        case RemoteControlTogglePlayPause:
            radio.tooglePlayStop();
            return true;
        default:
            return false;
    }
}
