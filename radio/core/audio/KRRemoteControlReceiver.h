#pragma once
// KRRemoteControlReceiver: the remote-control events (the desktop's media
// keys and controls) that no player on display takes, on a screen without a
// player (the search, a news page) or while the first responder is
// elsewhere (a search field), go to the player whose audio it is: the
// podcast player while the audio is an episode's, the radio player
// otherwise. Each player reads them as its screen does:
//
//   event                 podcast           radio
//   play (100)            play              play (prepares a stopped stream)
//   pause (101)           pause             stop: a live stream is never paused
//   stop (102)            stop              stop
//   play/pause (103)      tooglePlayPause   tooglePlayStop
//
//   KRRemoteControlReceiver::receive(KRRemoteControlReceiver::RemoteControlPause);
//
// Main thread only (the players check it).

class KRPodcastPlayerController;
class KRRadioPlayerController;

class KRRemoteControlReceiver {
public:
    // The remote-control events, as the toolkit numbers them.
    enum RemoteControl : int {
        RemoteControlPlay = 100,
        RemoteControlPause = 101,
        RemoteControlStop = 102,
        RemoteControlTogglePlayPause = 103,
    };

    // Hands the event to the shared players; answers whether one took it
    // (next, previous and seeking are taken by none).
    static bool receive(int subtype);
    // The same over the given players.
    static bool receive(int subtype, KRRadioPlayerController& radio, KRPodcastPlayerController& podcast);
};
