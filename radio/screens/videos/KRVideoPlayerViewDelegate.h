#pragma once
// What the video player view tells its delegate: that it is ready, each
// change of state and each error.

class KRVideoPlayerView;

// The player's states, as the state-change callback gives them.
enum KRVideoPlayerState : int {
    KRVideoPlayerStateUnstarted = -1,
    KRVideoPlayerStateEnded = 1,
    KRVideoPlayerStatePlaying = 2,
    KRVideoPlayerStatePaused = 3,
    KRVideoPlayerStateBuffering = 4,
    KRVideoPlayerStateQueued = 5,
};

enum KRVideoPlayerError : int {
    KRVideoPlayerErrorInvalidParam = 2,
    KRVideoPlayerErrorPlayback = 5,
    KRVideoPlayerErrorNotFound = 100,
};

class KRVideoPlayerViewDelegate {
public:
    virtual ~KRVideoPlayerViewDelegate() = default;
    virtual void playerViewDidBecomeReady(KRVideoPlayerView& playerView) {}
    virtual void didChangeToState(KRVideoPlayerView& playerView, KRVideoPlayerState state) {}
    virtual void receivedError(KRVideoPlayerView& playerView, KRVideoPlayerError error) {}
};
