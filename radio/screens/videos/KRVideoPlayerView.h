#pragma once
// KRVideoPlayerView: the embedded video player of a video row. It loads a
// video by its identifier from the configured media host
// ("kestrelradio.media.hostname", `<host>/videos/<identifier>.webm`),
// decodes it with media::VideoPlayer (GStreamer, sound through the radio's
// audio sink) and draws the latest picture, fitted in its bounds over black.
//
//   playerView->setDelegate(cellController);
//   playerView->loadWithVideoId("kr-video-7", {{"controls", 2}, ...});
//   // delegate: playerViewDidBecomeReady -> playVideo()
//   //           didChangeToState(view, KRVideoPlayerStateEnded) -> clearVideo()
//   //           receivedError(view, code)
//
// An identifier that is not a plain word (letters, digits, "-", "_") is
// never put in a URL: it ends in the error callback with
// KRVideoPlayerErrorInvalidParam. A video the host does not have ends in
// the error callback with KRVideoPlayerErrorNotFound. Every callback comes
// later on the main thread, never from inside the call that caused it.
// Main thread only.

#include <optional>
#include <string>

#include "platform/core/formats/URL.h"
#include "platform/core/objects/Value.h"
#include "platform/gfx/Image.h"
#include "platform/ui/core/View.h"
#include "radio/screens/videos/KRVideoPlayerViewDelegate.h"

namespace media {
class VideoPlayer;
}

class KRVideoPlayerView;

class KRVideoPlayerView : public ui::View {
    CORE_OBJECT(KRVideoPlayerView)
public:
    KRVideoPlayerView();
    explicit KRVideoPlayerView(const gfx::Rect& frame);
    ~KRVideoPlayerView() override;

    // Held weakly.
    void setDelegate(std::weak_ptr<KRVideoPlayerViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<KRVideoPlayerViewDelegate> delegate() const { return delegate_.lock(); }

    // Drops the video shown (if any) and loads `identifier`. The player
    // variables are kept (`playerVars()`); this player shows no controls of
    // its own and plays inline, whatever they say. Answers whether a load
    // started (false for an identifier that is not a plain word).
    bool loadWithVideoId(const std::string& identifier, const core::Dictionary& playerVars = {});
    void playVideo();
    void pauseVideo();
    // Stops, lets go of the video and shows black again.
    void clearVideo();

    const std::string& videoId() const { return videoId_; }
    const core::Dictionary& playerVars() const { return playerVars_; }
    KRVideoPlayerState playerState() const { return state_; }
    // The address of the video loading or shown.
    const std::optional<core::URL>& videoURL() const { return videoURL_; }
    // The media player (null before a load and after clearVideo).
    const core::Ref<media::VideoPlayer>& player() const { return player_; }
    // The picture drawn (null before the first one and after clearVideo).
    const gfx::ImagePtr& currentFrame() const { return frame_; }
    // Shows `frame` (the decoder's latest picture); for the player and benchmarks.
    void showFrame(gfx::ImagePtr frame);

    // The host videos are loaded from: the environment's
    // "kestrelradio.media.hostname" unless set here (tests, tools).
    static std::optional<core::URL> mediaHostURL();
    static void setMediaHostURL(std::optional<core::URL> url);
    // `<host>/videos/<identifier>.webm`; none for an identifier that is not
    // a plain word or without a host.
    static std::optional<core::URL> videoURLForIdentifier(const std::string& identifier);

    // A video loaded takes the keyboard focus; Space (or Return on it)
    // plays or pauses it wherever it shows.
    bool canBecomeFocused() const override;
    bool pressKey(const ui::KeyPress& press) override;
    bool activateFromKeyboard() override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void describeForDump(core::Dictionary& out) const override;

private:
    void setState(KRVideoPlayerState state);
    void reportError(KRVideoPlayerError error);
    void dropPlayer();

    std::weak_ptr<KRVideoPlayerViewDelegate> delegate_;
    std::string videoId_;
    core::Dictionary playerVars_;
    std::optional<core::URL> videoURL_;
    core::Ref<media::VideoPlayer> player_;
    gfx::ImagePtr frame_;
    KRVideoPlayerState state_ = KRVideoPlayerStateUnstarted;
};
