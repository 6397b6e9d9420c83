#include "radio/screens/podcasts/KRPodcastPlayerViewController.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "libs/bindings/HSBindingOptions.h"
#include "libs/bindings/HSBindings.h"
#include "libs/bindings/HSBlocksValueTransformer.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/formats/DateFormatter.h"
#include "platform/core/formats/Text.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Event.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRMedia.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShow.h"
#include "radio/screens/base/KRBarButtonItem.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/base/KRPlaybackFailure.h"
#include "radio/screens/base/KRRemoteControl.h"
#include "radio/screens/base/KRShare.h"

CORE_DEFINE_CLASS(KRPodcastPlayerViewController, KRBaseViewController,
                  [](core::ClassBuilder<KRPodcastPlayerViewController>& c) {
                      using S = KRPodcastPlayerViewController;
                      c.noFactory();  // made with initWithPodcast only
                      c.property("podcast", &S::podcast);
                      c.property("radioWasPlaying", &S::radioWasPlaying);
                      c.property("canReceiveRemoteControlEvents", &S::canReceiveRemoteControlEvents,
                                 &S::setCanReceiveRemoteControlEvents);
                      ui::registerAction(c, "play:", &S::play);
                      ui::registerAction(c, "pause:", &S::pause);
                      ui::registerAction(c, "stop:", &S::stop);
                      ui::registerAction(c, "sliderDidChanged:", &S::sliderDidChanged);
                      ui::registerAction(c, "share:", &S::share);
                  })

namespace {

core::ObservationContext stateContext() {
    return static_cast<core::ObservationContext>(KRPodcastPlayerViewController::ObservationContextName);
}

constexpr const char* kSyncSliderAction = "_syncSlider";
constexpr const char* kEndEpisodeAction = "_episodeDidStop";
constexpr double kLabelFontSize = 12.0;

// The one formatter of every podcast screen: the medium date and medium time in the
// locale of the texts and the device's time zone ("10 mai 2014 à 23:00:00").
const core::DateFormatter& sharedDateFormatter() {
    static const core::DateFormatter formatter =
        core::DateFormatter::withStyles(core::DateStyle::Medium, core::DateStyle::Medium);
    return formatter;
}

}  // namespace

core::Ref<KRPodcastPlayerViewController> KRPodcastPlayerViewController::initWithPodcast(
    core::Ref<KRPodcast> podcast, gfx::ImagePtr image, const KRScreenDependencies& dependencies) {
    auto screen = std::make_shared<KRPodcastPlayerViewController>();
    screen->setUp(std::move(podcast), std::move(image), dependencies);
    return screen;
}

KRPodcastPlayerViewController::KRPodcastPlayerViewController() = default;

// Entry points that can run before the view loads: the player's state
// changing (observed from setUp on) and the slider's refresh (an action may
// ask for it); both show on the loaded view only, which syncs both when it
// loads. Everything else runs on the loaded view, whose outlets are all there.
void KRPodcastPlayerViewController::setUp(core::Ref<KRPodcast> podcast, gfx::ImagePtr image,
                                          const KRScreenDependencies& dependencies) {
    podcast_ = std::move(podcast);
    podcastImage_ = std::move(image);
    auto given = dependencies.checked();
    CORE_ASSERT(given.podcastPlayerController && given.audioController,
                "the podcast player is handed the podcasts' player and the audio controller where it is made");
    podcastPlayerController_ = std::move(given.podcastPlayerController);
    radioPlayerController_ = std::move(given.radioPlayerController);
    audioController_ = std::move(given.audioController);
    podcastPlayerController_->addObserver(*this, "state", core::ObservingOptionNone, stateContext());
    observingState_ = true;
    std::weak_ptr<KRPodcastPlayerViewController> weak =
        std::static_pointer_cast<KRPodcastPlayerViewController>(shared_from_this());
    auto& center = core::NotificationCenter::defaultCenter();
    updateToken_ = center.addObserver(KRPodcastPlayerControllerUpdatePodcastNotificationName, nullptr,
                                      [weak](const core::Notification& n) {
                                          if (auto self = weak.lock()) self->podcastPlayerDidUpdatePodcast(n);
                                      });
    // A seek whoever made it (the slider, the desktop's media controls)
    // shows its new time at once, paused or not.
    seekToken_ =
        center.addObserver(media::AudioPlayer::DidSeekNotification, nullptr, [weak](const core::Notification& n) {
            if (auto self = weak.lock()) self->audioPlayerDidSeek(n);
        });
}

KRPodcastPlayerViewController::~KRPodcastPlayerViewController() {
    tearDownBindings();
    if (canReceiveRemoteControlEvents_) ui::Application::sharedApplication()->endReceivingRemoteControlEvents();
    canReceiveRemoteControlEvents_ = false;
    core::RunLoop::main().cancelPreviousPerformRequests(*this);
    if (observingState_ && podcastPlayerController_)
        podcastPlayerController_->removeObserver(*this, "state", stateContext());
    core::NotificationCenter::defaultCenter().removeObserver(updateToken_);
    core::NotificationCenter::defaultCenter().removeObserver(seekToken_);
}

// ---- the screen's life ---------------------------------------------------------

void KRPodcastPlayerViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    setupBackBarButtonItem();
    navigationItem()->setRightBarButtonItem(KRBarButtonItem::shareBarButtonItemWithTarget(
        std::static_pointer_cast<core::Object>(shared_from_this()), "share:"));

    auto show = podcast_ ? podcast_->show() : nullptr;
    setTitle(core::uppercasedText(show ? show->name() : std::string()));
    if (remoteImageController_->imageView()) remoteImageController_->imageView()->setImage(ui::imageNamed("img_logo"));
    slider_->setMaximumValue(0);
    slider_->setValue(0);
    std::weak_ptr<KRPodcastPlayerViewController> weak =
        std::static_pointer_cast<KRPodcastPlayerViewController>(shared_from_this());
    slider_->addHandler(ui::ControlEventTouchDown | ui::ControlEventTouchDragInside | ui::ControlEventTouchDragOutside,
                        [weak](ui::Control&) {
                            if (auto self = weak.lock()) self->_showThumbTimes();
                        });
    // After the value's own action (sent as the touch lifts, before these).
    slider_->addHandler(ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside | ui::ControlEventTouchCancel,
                        [weak](ui::Control&) {
                            if (auto self = weak.lock()) self->_thumbReleased();
                        });
    auto font = kr_mediumFontWith(kLabelFontSize);
    for (const auto& label : {dateLabel_, titleLabel_, currentTimeLabel_, remainingTimeLabel_})
        if (label) label->setFont(font);

    // Anything but stopped counts as on: preparing, playing, and a stream
    // that failed are all prepared again when the screen goes away.
    radioWasPlaying_ = radioPlayerController_->state() != KRRadioPlayerStateStopped;
    podcastPlayerController_->setPodcast(podcast_);
    setupBindings();
    _syncPodcastPlayerState();
    _syncSlider();
}

void KRPodcastPlayerViewController::viewDidAppear(bool animated) {
    KRBaseViewController::viewDidAppear(animated);
    setCanReceiveRemoteControlEvents(true);
}

void KRPodcastPlayerViewController::viewWillDisappear(bool animated) {
    leaving_ = true;
    setCanReceiveRemoteControlEvents(false);
    _cancelSyncSlider();
    pendingSeek_.reset();
    podcastPlayerController_->stop();
    podcastPlayerController_->setPodcast(nullptr);
    if (radioWasPlaying_) radioPlayerController_->play();
    KRBaseViewController::viewWillDisappear(animated);
}

void KRPodcastPlayerViewController::setupBindings() {
    if (bound_) return;
    bound_ = true;
    HSBindings::bind(*remoteImageController_, "url", *this, "podcast.show.media.media320x213URL");
    auto transformer = HSBlocksValueTransformer::valueTransformerWithBlock([](const core::Value& value) {
        return value.isDate() ? core::Value(sharedDateFormatter().string(value.date())) : value;
    });
    HSBindings::bind(*dateLabel_, "text", *this, "podcast.creationDate",
                     core::Dictionary{{HSValueTransformerBindingOption, core::Value(transformer)}});
    HSBindings::bind(*titleLabel_, "text", *this, "podcast.name");
}

void KRPodcastPlayerViewController::tearDownBindings() {
    if (!bound_) return;
    bound_ = false;
    HSBindings::unbind(*remoteImageController_, "url");
    HSBindings::unbind(*dateLabel_, "text");
    HSBindings::unbind(*titleLabel_, "text");
}

// ---- actions ---------------------------------------------------------------------

void KRPodcastPlayerViewController::play(core::Object*) {
    podcastPlayerController_->play();
    _syncSlider();
}

void KRPodcastPlayerViewController::pause(core::Object*) {
    _cancelSyncSlider();
    podcastPlayerController_->pause();
}

void KRPodcastPlayerViewController::stop(core::Object*) {
    // Once: the stop below is observed as the end of the episode too.
    if (leaving_) return;
    leaving_ = true;
    _cancelSyncSlider();
    pendingSeek_.reset();
    podcastPlayerController_->stop();
    podcastPlayerController_->setPodcast(nullptr);
    if (auto* navigation = navigationController()) navigation->popViewController(true);
}

void KRPodcastPlayerViewController::sliderDidChanged(core::Object*) {
    if (leaving_) return;
    if (std::exchange(endHeld_, false) && slider_->value() >= slider_->maximumValue()) {
        // Let go at the end that came while it was held: nothing to play.
        stop(nullptr);
        return;
    }
    podcastPlayerController_->pause();
    auto milliseconds = static_cast<std::int64_t>(slider_->value() * KRMediaTime::MillisecondTimescale);
    auto state = podcastPlayerController_->state();
    const auto& player = audioController_->avPlayer();
    // Stopped or failed, the next play prepares the episode anew from its
    // start (and a preparing one cannot seek yet): the time is kept and
    // sought once the episode is prepared.
    bool prepared = state == KRPodcastPlayerStatePrepared || state == KRPodcastPlayerStatePlaying ||
                    state == KRPodcastPlayerStatePaused;
    if (prepared && player) {
        pendingSeek_.reset();
        player->seekToTime(static_cast<double>(milliseconds) / KRMediaTime::MillisecondTimescale);
    } else {
        pendingSeek_ = milliseconds;
    }
    podcastPlayerController_->play();
    _cancelSyncSlider();
    _syncSlider();
}

void KRPodcastPlayerViewController::share(core::Object* sender) {
    kr_share(*this, sender, podcast_, podcastImage_, radioPlayerController_);
}

std::string KRPodcastPlayerViewController::formatDuration(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    std::int64_t secondsPart = seconds % 60, minutesPart = seconds / 60;
    std::string out = (seconds < 600 ? "0" : "") + std::to_string(minutesPart);
    out += ':';
    out += (secondsPart <= 9 ? "0" : "") + std::to_string(secondsPart);
    return out;
}

void KRPodcastPlayerViewController::_tooglePlayStopPodcast(const core::Ref<KRPodcast>& podcast) {
    if (podcast && podcast == podcastPlayerController_->podcast()) {
        if (podcastPlayerController_->state() == KRPodcastPlayerStateStopped) return;
        podcastPlayerController_->stop();
        podcastPlayerController_->setPodcast(nullptr);
        return;
    }
    radioPlayerController_->stop();
    podcastPlayerController_->setPodcast(podcast);
}

// ---- remote control ------------------------------------------------------------

void KRPodcastPlayerViewController::setCanReceiveRemoteControlEvents(bool can) {
    if (can == canReceiveRemoteControlEvents_) return;
    setProperty("canReceiveRemoteControlEvents", canReceiveRemoteControlEvents_, can);
    KRReceiveRemoteControlEvents(*this, can);
}

bool KRPodcastPlayerViewController::pressKey(const ui::KeyPress& press) {
    if (press.modifiers != ui::KeyModifierNone || !isViewLoaded() || !podcastPlayerController_)
        return KRBaseViewController::pressKey(press);
    if (press.key == ui::Key::Space) {
        podcastPlayerController_->tooglePlayPause();
        return true;
    }
    if ((press.key == ui::Key::Left || press.key == ui::Key::Right) && slider_ && slider_->isEnabled()) {
        double step = press.key == ui::Key::Right ? KeySeekSeconds : -KeySeekSeconds;
        slider_->setValue(std::clamp(slider_->value() + step, slider_->minimumValue(), slider_->maximumValue()));
        sliderDidChanged(nullptr);
        return true;
    }
    return KRBaseViewController::pressKey(press);
}

void KRPodcastPlayerViewController::remoteControlReceivedWithEvent(const ui::Event& event) {
    auto player = podcastPlayerController_;
    KRDispatchRemoteControlEvent(event, {.play = [player] { player->play(); },
                                         .pause = [player] { player->pause(); },
                                         .stop = [player] { player->stop(); },
                                         .togglePlayPause = [player] { player->tooglePlayPause(); }});
}

// ---- the player's state and the now-playing information ----------------------

void KRPodcastPlayerViewController::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                                           const core::Change& change,
                                                           core::ObservationContext context) {
    if (context != stateContext()) {
        KRBaseViewController::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    _applyPendingSeek();
    _syncPodcastPlayerState();
    switch (podcastPlayerController_->state()) {
        case KRPodcastPlayerStatePrepared:
        case KRPodcastPlayerStatePaused:
            hadEpisode_ = true;
            break;
        case KRPodcastPlayerStatePlaying:
            // Playing again, whoever asked (the screen, the lock screen, the
            // desktop's controls): the times follow from now on.
            hadEpisode_ = true;
            if (isViewLoaded()) _syncSlider();
            break;
        case KRPodcastPlayerStateStopped:
            // The episode played to its end, or was stopped from outside
            // (the lock screen, the desktop's controls): the screen closes
            // now, whether or not a refresh is pending, with the last times
            // its player gives.
            if (hadEpisode_ && isViewLoaded()) _episodeDidStop();
            break;
        default:
            break;
    }
}

bool KRPodcastPlayerViewController::_holdEndWhileThumbHeld() {
    if (!slider_ || !slider_->isTracking()) return false;
    endHeld_ = true;
    _cancelSyncSlider();
    return true;
}

void KRPodcastPlayerViewController::_thumbReleased() {
    if (!std::exchange(endHeld_, false) || leaving_) return;
    stop(nullptr);
}

void KRPodcastPlayerViewController::_episodeDidStop() {
    if (leaving_ || _holdEndWhileThumbHeld()) return;
    _cancelSyncSlider();
    // The player is still there while its stop is told: its last times.
    if (const auto& player = audioController_->avPlayer())
        _showTimes(KRMediaTime::fromSeconds(player->currentTime()), KRMediaTime::fromSeconds(player->duration()));
    // The close (which may restart the stream) waits for the audio
    // controller to finish the stop it is telling.
    core::RunLoop::main().performAfterDelay(*this, kEndEpisodeAction, core::Value(), 0,
                                            [](KRPodcastPlayerViewController& self) { self.stop(nullptr); });
}

void KRPodcastPlayerViewController::audioPlayerDidSeek(const core::Notification& notification) {
    const auto& player = audioController_->avPlayer();
    if (!player || notification.object != player.get() || !isViewLoaded() || leaving_) return;
    _syncSlider();
}

void KRPodcastPlayerViewController::_applyPendingSeek() {
    if (!pendingSeek_) return;
    auto state = podcastPlayerController_->state();
    if (state != KRPodcastPlayerStatePrepared && state != KRPodcastPlayerStatePlaying) return;
    const auto& player = audioController_->avPlayer();
    if (!player) return;
    auto milliseconds = *pendingSeek_;
    pendingSeek_.reset();
    player->seekToTime(static_cast<double>(milliseconds) / KRMediaTime::MillisecondTimescale);
}

void KRPodcastPlayerViewController::_syncPodcastPlayerState() {
    if (!isViewLoaded()) return;
    auto state = podcastPlayerController_->state();
    bool preparing = state == KRPodcastPlayerStatePreparing;
    bool playing = state == KRPodcastPlayerStatePlaying;
    if (preparing)
        activityIndicator_->startAnimating();
    else
        activityIndicator_->stopAnimating();
    // The buttons are pictures only: a disabled one is shown faded.
    auto enable = [](const core::Ref<ui::Button>& button, bool enabled) {
        button->setEnabled(enabled);
        button->setAlpha(enabled ? 1.0 : DisabledButtonAlpha);
    };
    enable(playButton_, !preparing && !playing);
    enable(pauseButton_, playing);
    enable(stopButton_, playing);
    // A failure says why under the buttons, until the next state.
    bool failed = state == KRPodcastPlayerStateFailed;
    if (errorLabel_) {
        auto error = failed ? podcastPlayerController_->lastError() : nullptr;
        errorLabel_->setText(failed ? kr_playbackFailureLine(error ? error->localizedDescription() : std::string())
                                    : std::string());
        errorLabel_->setHidden(!failed);
    }
}

void KRPodcastPlayerViewController::podcastPlayerDidUpdatePodcast(const core::Notification&) {
    const auto& current = podcastPlayerController_->podcast();
    std::string title = current && !current->name().empty() ? current->name() : DefaultNowPlayingName;
    // The album is the episode's show, with the show's picture (the one the
    // screen shows); the episode's length comes from its player once ready.
    auto show = current ? current->show() : podcast_ ? podcast_->show() : nullptr;
    auto radio = show ? show->radio() : nullptr;
    std::string album = show && !show->name().empty()      ? show->name()
                        : radio && !radio->title().empty() ? radio->title()
                                                           : DefaultNowPlayingName;
    std::string artworkURL;
    if (auto media = show ? show->media() : nullptr)
        if (auto url = media->media320x213URL()) artworkURL = url->absoluteString();
    core::Value image;
    if (podcastImage_) image = core::Value(std::make_shared<ui::ImageObject>(podcastImage_));
    audioController_->setCurrentTrackInfo(image, title, "", album, artworkURL);
}

// ---- the slider ------------------------------------------------------------------

void KRPodcastPlayerViewController::_scheduleSyncSlider() {
    // One refresh at most is ever pending: a new one replaces it.
    _cancelSyncSlider();
    core::RunLoop::main().performAfterDelay(*this, kSyncSliderAction, core::Value(), SliderRefreshInterval,
                                            [](KRPodcastPlayerViewController& self) { self._syncSlider(); });
}

void KRPodcastPlayerViewController::_cancelSyncSlider() {
    core::RunLoop::main().cancelPreviousPerformRequests(*this, kSyncSliderAction, core::Value());
}

void KRPodcastPlayerViewController::_syncSlider() {
    _cancelSyncSlider();
    if (!isViewLoaded()) return;
    const auto& player = audioController_->avPlayer();
    if (!player) {
        // Nothing to show for an episode that could not be prepared: play
        // prepares it again. Otherwise the episode is over: the screen
        // closes with the times it shows (never "00:00" of nothing).
        if (podcastPlayerController_->state() == KRPodcastPlayerStateFailed) {
            _scheduleSyncSlider();
            return;
        }
        if (!_holdEndWhileThumbHeld()) stop(nullptr);
        return;
    }
    showTimes(KRMediaTime::fromSeconds(player->currentTime()), KRMediaTime::fromSeconds(player->duration()));
}

std::optional<std::int64_t> KRPodcastPlayerViewController::_showTimes(const KRMediaTime& current,
                                                                      const KRMediaTime& duration) {
    auto durationSeconds = duration.wholeSeconds();
    auto currentSeconds = current.wholeSeconds();
    if (!durationSeconds || !currentSeconds) return std::nullopt;
    // Past the duration nothing remains either: "-00:00".
    std::int64_t remaining = std::max<std::int64_t>(0, *durationSeconds - *currentSeconds);
    if (slider_) {
        slider_->setMaximumValue(static_cast<double>(*durationSeconds));
        // A held thumb stays under the pointer, its times shown; playback's
        // show again once it is let go.
        if (slider_->isTracking()) {
            _showThumbTimes();
            return remaining;
        }
        slider_->setValue(static_cast<double>(*currentSeconds));
    }
    if (currentTimeLabel_) currentTimeLabel_->setText(formatDuration(*currentSeconds));
    if (remainingTimeLabel_) remainingTimeLabel_->setText("-" + formatDuration(remaining));
    return remaining;
}

void KRPodcastPlayerViewController::_showThumbTimes() {
    // No length yet: the labels keep their texts.
    if (!slider_ || !slider_->isTracking() || slider_->maximumValue() <= 0) return;
    auto at = static_cast<std::int64_t>(slider_->value());
    auto length = static_cast<std::int64_t>(slider_->maximumValue());
    if (currentTimeLabel_) currentTimeLabel_->setText(formatDuration(at));
    if (remainingTimeLabel_) remainingTimeLabel_->setText("-" + formatDuration(std::max<std::int64_t>(0, length - at)));
}

void KRPodcastPlayerViewController::showTimes(const KRMediaTime& current, const KRMediaTime& duration) {
    auto remaining = _showTimes(current, duration);
    if (remaining && *remaining == 0) {
        if (!_holdEndWhileThumbHeld()) stop(nullptr);
        return;
    }
    // Paused, the times stand still: the next play (or seek) refreshes.
    if (podcastPlayerController_->state() == KRPodcastPlayerStatePaused) return;
    _scheduleSyncSlider();
}
