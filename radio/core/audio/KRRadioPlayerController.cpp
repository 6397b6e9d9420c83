#include "radio/core/audio/KRRadioPlayerController.h"

#include <optional>
#include <utility>

#include "platform/core/diagnostics/Log.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/core/formats/URL.h"
#include "radio/core/tagging/ATInternetController.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRRadioPlayerControllerTesting.h"
#include "radio/core/model/KRBaseDocumentController.h"
#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/service/KRSyncCoordinator.h"
#include "radio/core/model/KRTrack.h"

CORE_DEFINE_CLASS(KRRadioPlayerController, KRPlayerController, [](core::ClassBuilder<KRRadioPlayerController>& c) {
    c.noFactory();
    c.property("radio", &KRRadioPlayerController::radio, &KRRadioPlayerController::setRadio);
    c.property("state", "NSInteger", [](const core::Object& o) {
        return core::Value(static_cast<std::int64_t>(static_cast<const KRRadioPlayerController&>(o).state()));
    });
    c.property("tracking", &KRRadioPlayerController::tracking, &KRRadioPlayerController::setTracking);
    c.property("backgrounded", &KRRadioPlayerController::backgrounded);
})

namespace {
// The name under which the next read of the current track waits on the run loop.
const char kRemoteUpdateAction[] = "_remoteUpdateCurrentTrack";
// The level-2 section of the page tag of a radio.
const char kRadioPageTagSubsite[] = "3";
}  // namespace

namespace {

// The shared player's slot: never destroyed, like the audio controller the
// player drives; emptied only by the reset for tests.
core::Ref<KRRadioPlayerController>& sharedSlot() {
    static auto* slot = new core::Ref<KRRadioPlayerController>();
    return *slot;
}

}  // namespace

const core::Ref<KRRadioPlayerController>& KRRadioPlayerController::sharedInstance() {
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<KRRadioPlayerController>(KRAudioController::sharedInstance(),
                                                         KRPodcastPlayerController::sharedInstance());
    return slot;
}

void KRRadioPlayerControllerResetSharedInstanceForTesting() {
    auto& slot = sharedSlot();
    if (!slot) return;
    auto previous = std::move(slot);
    slot.reset();
    // It stops and lets go of its radio (and of the store the radio belongs
    // to) before it goes.
    previous->setRadio(nullptr);
}

KRRadioPlayerController::KRRadioPlayerController(core::Ref<KRAudioController> audioController,
                                                 core::Ref<KRPodcastPlayerController> podcastPlayerController)
    : KRPlayerController(std::move(audioController),
                         {KRRadioPlayerStatePreparing, KRRadioPlayerStatePrepared, KRRadioPlayerStatePlaying,
                          KRRadioPlayerStateStopped, KRRadioPlayerStateStopped, KRRadioPlayerStateFailed,
                          KRRadioPlayerStatePreparing}),
      podcastPlayerController_(std::move(podcastPlayerController)) {
    auto& center = core::NotificationCenter::defaultCenter();
    backgroundToken_ = center.addObserver(KRApplicationDidEnterBackgroundNotification, nullptr,
                                          [this](const core::Notification& n) { didEnterBackground(n); });
    foregroundToken_ = center.addObserver(KRApplicationWillEnterForegroundNotification, nullptr,
                                          [this](const core::Notification& n) { willEnterForeground(n); });
}

KRRadioPlayerController::~KRRadioPlayerController() {
    auto& center = core::NotificationCenter::defaultCenter();
    center.removeObserver(backgroundToken_);
    center.removeObserver(foregroundToken_);
    // The base stops listening and stops the audio. A pending read needs no
    // cancelling: the run loop skips the requests of a target that is gone.
}

void KRRadioPlayerController::setRadio(core::Ref<KRRadio> radio) {
    CORE_CHECK_THREAD(threadChecker_);
    if (radio == radio_) {
        // The screens that observe the choice still hear it; nothing else
        // happens.
        setProperty("radio", radio_, std::move(radio));
        return;
    }
    setState(KRRadioPlayerStateStopped);
    setTracking(false);
    // A stream still being prepared is let go of too: its connection closes
    // now, not at the next preparation.
    letGoOfAudio();
    // What the audio controller says about the previous stream no longer
    // concerns this controller; the preparation below listens again.
    setListenToAudioController(false);
    setProperty("radio", radio_, std::move(radio));
    if (!radio_) return;

    // The stored track of the radio shows until the first read answers.
    const auto& tracker = trackRemoteObjectController();
    tracker->setRadio(radio_);
    tracker->fetch();

    _prepare();
    _notifyUpdateTrack();
    setTracking(true);
    std::make_shared<ATInternetController>()->markPage(radio_->title(), kRadioPageTagSubsite);
}

const core::Ref<KRCurrentTrackRemoteObjectController>& KRRadioPlayerController::trackRemoteObjectController() {
    CORE_CHECK_THREAD(threadChecker_);
    if (!trackRemoteObjectController_)
        trackRemoteObjectController_ = KRCurrentTrackRemoteObjectController::initWithRadio(radio_);
    return trackRemoteObjectController_;
}

void KRRadioPlayerController::tooglePlayStop() {
    CORE_CHECK_THREAD(threadChecker_);
    switch (state()) {
        case KRRadioPlayerStateStopped:
            podcastPlayerController_->stop();
            podcastPlayerController_->setPodcast(nullptr);
            _prepare();
            break;
        case KRRadioPlayerStatePrepared:
            podcastPlayerController_->stop();
            podcastPlayerController_->setPodcast(nullptr);
            play();
            break;
        case KRRadioPlayerStatePreparing:
        case KRRadioPlayerStatePlaying:
        case KRRadioPlayerStateFailed:
            stop();
            break;
    }
}

void KRRadioPlayerController::play() {
    CORE_CHECK_THREAD(threadChecker_);
    switch (state()) {
        case KRRadioPlayerStateStopped:
        case KRRadioPlayerStateFailed:
            _prepare();
            break;
        case KRRadioPlayerStatePrepared:
            audioController_->play();
            break;
        case KRRadioPlayerStatePreparing:
        case KRRadioPlayerStatePlaying:
            CORE_LOG("cannot play if player is not prepared");
            break;
    }
}

void KRRadioPlayerController::stop() {
    CORE_CHECK_THREAD(threadChecker_);
    if (state() == KRRadioPlayerStateStopped) return;
    letGoOfAudio();
    setState(KRRadioPlayerStateStopped);
    setListenToAudioController(false);
    // Nobody sees the track of a stopped radio in the background: stop
    // reading it until the radio is prepared again.
    if (backgrounded_) setTracking(false);
}

void KRRadioPlayerController::setTracking(bool tracking) {
    CORE_CHECK_THREAD(threadChecker_);
    if (tracking == tracking_) return;
    setProperty("tracking", tracking_, tracking);
    if (tracking_)
        _remoteUpdateCurrentTrack();
    else
        core::RunLoop::main().cancelPreviousPerformRequests(*this, kRemoteUpdateAction, core::Value());
}

void KRRadioPlayerController::_prepare() {
    if (!radio_) return;
    std::optional<core::URL> url = core::URL::parse(radio_->sourceURL());
    if (!url) {
        // Without a stream nothing could ever become ready: say so at once
        // rather than wait in the preparing state for ever.
        CORE_LOG("no stream for the radio %@", core::Value(radio_->title()));
        failWithoutAudio();
    } else {
        prepareAudio(*url, /*liveStream=*/true);
    }
    // The track on air is worth following even when the stream fails.
    setTracking(true);
}

void KRRadioPlayerController::_notifyUpdateTrack() {
    core::Dictionary userInfo;
    if (radio_) {
        userInfo.set("radio", core::Value(radio_));
        if (auto track = radio_->currentTrack()) userInfo.set("track", core::Value(track));
    }
    core::NotificationCenter::defaultCenter().post(KRRadioPlayerControllerUpdateTrackNotificationName, nullptr,
                                                   std::move(userInfo));
}

void KRRadioPlayerController::_remoteUpdateCurrentTrack() {
    CORE_CHECK_THREAD(threadChecker_);
    // A radio without a current-track path cannot be read: no completion
    // comes, and so nothing further is scheduled.
    auto weakSelf = std::weak_ptr<KRRadioPlayerController>(std::static_pointer_cast<KRRadioPlayerController>(ref()));
    trackRemoteObjectController()->readObjectWithCompletionBlock([weakSelf](bool, core::ErrorPtr) {
        // Whatever the read gave: a failed read keeps the last known track,
        // whose end has passed, so the next read comes in 30 seconds.
        if (auto self = weakSelf.lock()) {
            self->_scheduleNextTrackUpdate();
            self->_notifyUpdateTrack();
        }
    });
}

void KRRadioPlayerController::_scheduleNextTrackUpdate() {
    CORE_CHECK_THREAD(threadChecker_);
    if (!tracking_) return;
    auto& runLoop = core::RunLoop::main();
    runLoop.cancelPreviousPerformRequests(*this, kRemoteUpdateAction, core::Value());

    // The service gives the track's end on its own clock; the device's clock
    // may be far off, so the end is moved onto the device's clock first.
    double delay = 0;
    auto track = trackRemoteObjectController()->content().objectAs<KRTrack>();
    if (std::optional<core::Date> end = track ? track->dateEnd() : std::nullopt) {
        core::Date localEnd = KRSyncCoordinator::sharedInstance()->convertToLocalTime(*end);
        delay = localEnd.secondsSince(core::Date::now());
    }
    if (!(delay > 0)) delay = DefaultTrackUpdateDelay;
    runLoop.performAfterDelay(*this, kRemoteUpdateAction, core::Value(), delay,
                              [](KRRadioPlayerController& self) { self._remoteUpdateCurrentTrack(); });
}

void KRRadioPlayerController::didEnterBackground(const core::Notification&) {
    CORE_CHECK_THREAD(threadChecker_);
    backgrounded_ = true;
    if (state() == KRRadioPlayerStateStopped) setTracking(false);
}

void KRRadioPlayerController::willEnterForeground(const core::Notification&) {
    CORE_CHECK_THREAD(threadChecker_);
    // Tracking is not restarted here: the next preparation or radio choice
    // restarts it.
    backgrounded_ = false;
}
