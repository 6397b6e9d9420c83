/*
 * Plays a video inside a view: it turns a plain-word identifier into a URL on a media host, drives
 * a media::VideoPlayer and draws the player's latest decoded frame, fitted over black.
 * loadWithVideoId is the entry point. It installs ready, frame, end and error handlers that feed
 * setState, showFrame and reportError, and each handler first checks that its player is still the
 * view's current one. The host comes from a process-wide override set by setMediaHostURL, or else
 * from the environment's setting. State changes reach the delegate from inside setState; errors
 * are posted to the main run loop. Space toggles play and pause.
 */
#include "radio/screens/videos/KRVideoPlayerView.h"

#include <algorithm>

#include "platform/core/diagnostics/Log.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/gfx/Canvas.h"
#include "platform/media/VideoPlayer.h"
#include "platform/ui/core/Screen.h"
#include "libs/environments/HSEnvironment.h"
#include "radio/screens/base/KRLocalized.h"

// Registers a default factory and exposes videoId as a property of the class.
CORE_DEFINE_CLASS(KRVideoPlayerView, ui::View, [](core::ClassBuilder<KRVideoPlayerView>& c) {
    c.factory([] { return std::make_shared<KRVideoPlayerView>(); });
    c.property("videoId", &KRVideoPlayerView::videoId);
})

namespace {

// A function-local static exists on first use whatever the order of static initialisation; it
// stays empty until setMediaHostURL sets it, and then holds for the whole process.
std::optional<core::URL>& mediaHostOverride() {
    static std::optional<core::URL> host;
    return host;
}

// Only non-empty strings of at most 128 ASCII letters, digits, '-' or '_' pass, so the identifier
// goes into the URL path with no '/', '.', '?' or '%'. For example, "kr-video-7" passes, while
// "../x" and "a b" fail.
bool isPlainWord(const std::string& text) {
    if (text.empty() || text.size() > 128) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// A picture of the decoder as an image at scale 1 (its pixels are the
// video's own; the view scales them to its bounds).
gfx::ImagePtr imageOfFrame(media::VideoFrame&& frame) {
    // A frame without a positive size gives no image; showFrame then stores null, and draw shows
    // only the black background.
    if (frame.width <= 0 || frame.height <= 0) return nullptr;
    return gfx::Image::fromPixels(frame.width, frame.height, 1, std::move(frame.pixels));
}

}  // namespace

// The black background is what shows before the first frame and around a fitted frame.
KRVideoPlayerView::KRVideoPlayerView() { setBackgroundColor(gfx::Color::colorWithWhite(0)); }

KRVideoPlayerView::KRVideoPlayerView(const gfx::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::colorWithWhite(0));
}

KRVideoPlayerView::~KRVideoPlayerView() {
    if (player_) player_->drop();
}

std::optional<core::URL> KRVideoPlayerView::mediaHostURL() {
    // When an override is set, it wins over the environment setting.
    if (mediaHostOverride()) return mediaHostOverride();
    core::Value host = HSEnvironment::sharedEnvironment()->settings()["kestrelradio.media.hostname"];
    // A missing or non-string setting means no host, and videoURLForIdentifier then answers none.
    if (!host.isString()) return std::nullopt;
    return core::URL::parse(host.string());
}

void KRVideoPlayerView::setMediaHostURL(std::optional<core::URL> url) { mediaHostOverride() = std::move(url); }

std::optional<core::URL> KRVideoPlayerView::videoURLForIdentifier(const std::string& identifier) {
    if (!isPlainWord(identifier)) return std::nullopt;
    auto host = mediaHostURL();
    if (!host) return std::nullopt;
    std::string base = host->absoluteString();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return core::URL::parse(base + "/videos/" + identifier + ".webm");
}

bool KRVideoPlayerView::loadWithVideoId(const std::string& identifier, const core::Dictionary& playerVars) {
    // The previous player is dropped first, so handlers bound to it fail the identity check in
    // current() from now on.
    dropPlayer();
    videoId_ = identifier;
    playerVars_ = playerVars;
    videoURL_ = videoURLForIdentifier(identifier);
    setNeedsDisplay();
    // A failed check or a missing host leaves no player; the error reaches the delegate only
    // later, through reportError.
    if (!videoURL_) {
        CORE_LOG("no video address for the identifier %@", core::Value(identifier));
        reportError(KRVideoPlayerErrorInvalidParam);
        return false;
    }
    player_ = media::VideoPlayer::create(*videoURL_);
    std::weak_ptr<KRVideoPlayerView> weak = std::static_pointer_cast<KRVideoPlayerView>(shared_from_this());
    // This raw pointer only identifies this load; current() compares it and never dereferences it.
    media::VideoPlayer* loading = player_.get();
    // Each handler checks that its player is still this view's: a cleared
    // or replaced video says nothing more.
    auto current = [weak, loading]() -> std::shared_ptr<KRVideoPlayerView> {
        auto self = weak.lock();
        return self && self->player_.get() == loading ? self : nullptr;
    };
    player_->setReadyHandler([current] {
        auto self = current();
        if (!self) return;
        // Ready means queued, that is, loaded but not yet playing; the delegate decides whether to
        // call playVideo.
        self->setState(KRVideoPlayerStateQueued);
        if (auto delegate = self->delegate()) delegate->playerViewDidBecomeReady(*self);
    });
    player_->setFrameHandler([current] {
        auto self = current();
        if (!self) return;
        // When the player has no frame to give, nothing is redrawn.
        if (auto frame = self->player_->takeLatestFrame()) self->showFrame(imageOfFrame(std::move(*frame)));
    });
    player_->setEndHandler([current] {
        if (auto self = current()) self->setState(KRVideoPlayerStateEnded);
    });
    player_->setErrorHandler([current](core::ErrorPtr error) {
        auto self = current();
        if (!self) return;
        // The host's refusal (a missing video) is a resource error; the rest
        // is the media's own failure.
        bool notFound = error && error->domain() == "gst-resource-error-quark";
        self->reportError(notFound ? KRVideoPlayerErrorNotFound : KRVideoPlayerErrorPlayback);
    });
    // The state is Buffering until the ready handler moves it to Queued.
    setState(KRVideoPlayerStateBuffering);
    return true;
}

void KRVideoPlayerView::playVideo() {
    // Without a loaded player, nothing happens and the state stays as it is.
    if (!player_) return;
    player_->play();
    setState(KRVideoPlayerStatePlaying);
}

void KRVideoPlayerView::pauseVideo() {
    // Pausing works only from Playing; a buffering, queued or ended video is left untouched.
    if (!player_ || state_ != KRVideoPlayerStatePlaying) return;
    player_->pause();
    setState(KRVideoPlayerStatePaused);
}

void KRVideoPlayerView::clearVideo() {
    dropPlayer();
    videoId_.clear();
    videoURL_.reset();
    // The state is assigned directly, not through setState, so the delegate is not told and the
    // accessibility label stays as it was.
    state_ = KRVideoPlayerStateUnstarted;
}

void KRVideoPlayerView::dropPlayer() {
    if (player_) player_->drop();
    player_ = nullptr;
    // Asks for a redraw only when a frame was showing, so the view goes back to black.
    if (frame_) {
        frame_ = nullptr;
        setNeedsDisplay();
    }
}

void KRVideoPlayerView::showFrame(gfx::ImagePtr frame) {
    frame_ = std::move(frame);
    setNeedsDisplay();
}

void KRVideoPlayerView::setState(KRVideoPlayerState state) {
    // A repeated state notifies nothing and leaves the label unchanged.
    if (state == state_) return;
    state_ = state;
    // Its name says what pressing it does (it is a button while it plays or pauses).
    if (state == KRVideoPlayerStatePlaying)
        setAccessibilityLabel(localized("Mettre la vidéo en pause"));
    else if (state == KRVideoPlayerStatePaused)
        setAccessibilityLabel(localized("Lire la vidéo"));
    // The delegate hears the change from inside this call, with the new state.
    if (auto delegate = this->delegate()) delegate->didChangeToState(*this, state);
}

void KRVideoPlayerView::reportError(KRVideoPlayerError error) {
    // Later on the main thread, as every other callback.
    std::weak_ptr<KRVideoPlayerView> weak = std::static_pointer_cast<KRVideoPlayerView>(shared_from_this());
    // Posted with a weak reference, so an error raised inside loadWithVideoId reaches the delegate
    // after that call returns, and never if the view is gone by then.
    core::RunLoop::main().post([weak, error] {
        if (auto self = weak.lock())
            if (auto delegate = self->delegate()) delegate->receivedError(*self, error);
    });
}

bool KRVideoPlayerView::canBecomeFocused() const {
    // The view can take focus only with a player that is playing or paused and while it is shown
    // in a window.
    return player_ != nullptr && (state_ == KRVideoPlayerStatePlaying || state_ == KRVideoPlayerStatePaused) &&
           isShownInWindow();
}

// Playing pauses and Paused plays; any other state leaves the key unhandled by answering false.
bool KRVideoPlayerView::activateFromKeyboard() {
    if (state_ == KRVideoPlayerStatePlaying) {
        pauseVideo();
        return true;
    }
    if (state_ == KRVideoPlayerStatePaused) {
        playVideo();
        return true;
    }
    return false;
}

bool KRVideoPlayerView::pressKey(const ui::KeyPress& press) {
    // Only an unmodified Space is taken; Shift+Space and other keys are passed on.
    if (press.key != ui::Key::Space || press.modifiers != ui::KeyModifierNone) return false;
    return activateFromKeyboard();
}

void KRVideoPlayerView::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
    if (!frame_) return;
    const gfx::Rect b = bounds();
    const double w = frame_->size().width, h = frame_->size().height;
    // Guards against division by zero and against empty bounds.
    if (w <= 0 || h <= 0 || b.size.width <= 0 || b.size.height <= 0) return;
    // Aspect fit uses the smaller ratio. For example, a 1280×720 frame in 320×240 bounds gives
    // scale min(0.25, 0.333) = 0.25, so the frame is drawn at 320×180.
    const double scale = std::min(b.size.width / w, b.size.height / h);
    const gfx::Size fitted{w * scale, h * scale};
    // The fitted frame is centred; in that example the offsets are x 0 and y (240−180)/2 = 30.
    canvas.drawImage(*frame_, gfx::Rect{b.origin.x + (b.size.width - fitted.width) / 2,
                                        b.origin.y + (b.size.height - fitted.height) / 2, fitted.width, fitted.height});
}

void KRVideoPlayerView::describeForDump(core::Dictionary& out) const {
    // The state is written as its integer, for example 2 for Playing; videoId is left out when it
    // is empty.
    if (!videoId_.empty()) out.set("videoId", videoId_);
    out.set("playerState", static_cast<long>(state_));
    out.set("showsPicture", frame_ != nullptr);
}
