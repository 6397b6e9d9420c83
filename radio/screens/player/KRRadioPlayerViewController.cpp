/*
 * Drives the radio player screen in one of two layouts, the full player or the footer bar. Both
 * come from one interface file, and the mode chooses which root view and which set of outlets are
 * used. The labels, the cover's image controller and the share button are bound to the player
 * controller's current track through value transformers, which blank the track while the stream
 * has failed; showTrack rebuilds those bindings when that changes.
 * setCanReceiveRemoteControlEvents is switched on when the screen appears and off when it
 * disappears. It also turns the state observation and the track notice on or off, and these update
 * the spinners, buttons, failure line and now-playing info. The destructor undoes whichever
 * registrations are still active.
 */
#include "radio/screens/player/KRRadioPlayerViewController.h"

#include "libs/bindings/HSBindingOptions.h"
#include "libs/bindings/HSBindings.h"
#include "libs/bindings/HSBlocksValueTransformer.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/formats/Text.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/EdgePinning.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShareProtocol.h"
#include "radio/core/model/KRTrack.h"
#include "radio/screens/base/KRImageEffects.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/base/KRPlaybackFailure.h"
#include "radio/screens/base/KRRemoteControl.h"
#include "radio/screens/base/KRShare.h"
#include "radio/screens/base/KRLocalized.h"

// The observation context for the player controller's state; observeValueForKeyPath tells its
// changes apart by this pointer.
const char* const KRRadioPlayerViewControllerContext = "diz.tenvora.kKRRadioPlayerViewControllerContext";

namespace {
// The context of the screen's watch over its cover view's image.
const char* const CoverImageContext = "diz.tenvora.kKRRadioPlayerViewControllerCoverImageContext";
// Shown when a track has no cover URL, when the stream has failed, and when the image view is left
// without an image.
constexpr const char* PlaceholderImageName = "current_track_placeholder";
// The failure's line in the footer: the bar's height less this above and below.
constexpr double FooterFailureMargin = 6;

// Looked up from the main bundle on each call.
gfx::ImagePtr placeholderImage() { return ui::imageNamed(PlaceholderImageName, core::Bundle::mainBundle()); }

// Why the stream cannot be heard, said of the radio: the network's failures
// name the radio's server; the others are the player's own sentence.
std::string radioFailureText(const core::Error& error) {
    // Only the audio player's own error domain is mapped; other domains, and codes not listed
    // here, fall through to the error's localized description.
    if (error.domain() == media::AudioPlayer::ErrorDomain) {
        switch (error.code()) {
            case media::AudioPlayer::ErrorCodeCannotConnect:
                return localized("Le serveur de la radio est injoignable.");
            case media::AudioPlayer::ErrorCodeNoAnswer:
                return localized("Le serveur de la radio ne répond pas.");
            case media::AudioPlayer::ErrorCodeTimedOut:
                return localized("Le serveur de la radio ne répond plus.");
            case media::AudioPlayer::ErrorCodeConnectionLost:
                return localized("La connexion au serveur de la radio a été perdue.");
            case media::AudioPlayer::ErrorCodeStreamEnded:
                return localized("La diffusion de la radio s'est interrompue.");
            default:
                break;
        }
    }
    return error.localizedDescription();
}

}  // namespace

// Registers the readable properties and the three action names that the interface file and the
// footer's tap recognizer call.
CORE_DEFINE_CLASS(KRRadioPlayerViewController, KRBaseViewController,
                  [](core::ClassBuilder<KRRadioPlayerViewController>& c) {
                      c.property("currentTrackImageView", &KRRadioPlayerViewController::currentTrackImageView);
                      c.property("syncPlayerTrack", &KRRadioPlayerViewController::syncPlayerTrack,
                                 &KRRadioPlayerViewController::setSyncPlayerTrack);
                      c.property("canReceiveRemoteControlEvents",
                                 &KRRadioPlayerViewController::canReceiveRemoteControlEvents,
                                 &KRRadioPlayerViewController::setCanReceiveRemoteControlEvents);
                      ui::registerAction(c, "playOrPauseAudio:", &KRRadioPlayerViewController::playOrPauseAudio);
                      ui::registerAction(c, "share:", &KRRadioPlayerViewController::share);
                      ui::registerAction(c, "didTapFooter:", &KRRadioPlayerViewController::didTapFooter);
                  })

core::Ref<KRRadioPlayerViewController> KRRadioPlayerViewController::initWithMode(
    KRRadioPlayerMode mode, core::Ref<KRRadioPlayerController> controller) {
    // The constructor asserts that a controller was handed in.
    return std::make_shared<KRRadioPlayerViewController>(mode, std::move(controller));
}

core::Ref<KRRadioPlayerViewController> KRRadioPlayerViewController::embedFooter(
    ui::ViewController& parent, ui::View* container, core::Ref<KRRadioPlayerController> controller) {
    // The child is added before its view is pinned and told of its parent last, in the usual
    // containment order.
    auto player = initWithMode(KRRadioPlayerModeFooter, std::move(controller));
    parent.addChildViewController(player);
    // With no container the player is still a child, but its view is placed in no hierarchy.
    if (container) ui::pinToEdges(*container, player->view(), "playerView");
    player->didMoveToParentViewController(&parent);
    return player;
}

KRRadioPlayerViewController::KRRadioPlayerViewController(KRRadioPlayerMode mode,
                                                         core::Ref<KRRadioPlayerController> controller)
    : radioPlayerController_(std::move(controller)) {
    CORE_ASSERT(radioPlayerController_ != nullptr, "a radio player is handed its player controller where it is made");
    // The mode is set before any view exists, and it decides which root view loadView picks.
    setMode(mode);
}

KRRadioPlayerViewController::~KRRadioPlayerViewController() {
    // The bindings are removed first, while the outlets they are attached to are still held.
    tearDownBindings();
    // What setCanReceiveRemoteControlEvents(false) and setSyncPlayerTrack(false)
    // undo, without handing out this dying object.
    if (canReceiveRemoteControlEvents_) ui::Application::sharedApplication()->endReceivingRemoteControlEvents();
    if (syncPlayerTrack_ && radioPlayerController_) {
        radioPlayerController_->removeObserver(*this, "state", KRRadioPlayerViewControllerContext);
        core::NotificationCenter::defaultCenter().removeObserver(trackToken_);
    }
    // Only when viewDidLoad added the observer; the image view is found again through the image
    // controller of the current mode.
    if (observingImage_) {
        if (auto imageView = currentTrackImageView()) imageView->removeObserver(*this, "image", CoverImageContext);
    }
}

core::Ref<ui::ImageView> KRRadioPlayerViewController::currentTrackImageView() const {
    // Footer mode reads the footer's image controller, the full player the other one; the result
    // is null before the interface file is loaded.
    const auto& controller = mode_ == KRRadioPlayerModeFooter ? footerRemoteImageController_ : remoteImageController_;
    return controller ? controller->imageView() : nullptr;
}

// ---- loading -------------------------------------------------------------------

void KRRadioPlayerViewController::loadView() {
    // The interface file holds both layouts; instantiating it with this as owner fills every
    // outlet, and the top-level objects are kept in nibObjects_.
    auto nib = ui::Nib::nibWithNibName("KRRadioPlayerViewController", core::Bundle::mainBundle());
    CORE_ASSERT(nib != nullptr, "KRRadioPlayerViewController: the interface file is missing from the main bundle");
    nibObjects_ = nib->instantiateWithOwner(this);
    // Only one of the two views becomes the root; the other layout's outlets stay filled but are
    // never shown.
    setView(mode_ == KRRadioPlayerModeFooter ? footerView_ : playerView_);
}

void KRRadioPlayerViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    // Both image views get the placeholder, not only the one of the current mode.
    for (const auto& controller : {remoteImageController_, footerRemoteImageController_})
        if (controller && controller->imageView()) controller->imageView()->setImage(placeholderImage());
    for (const auto& label : {footerTrackTitleLabel_, footerArtistLabel_, artistLabel_, trackTitleLabel_})
        if (label) label->setFont(kr_playerFontWith(label->font()->pointSize()));

    auto play = ui::imageNamed("btn_play", core::Bundle::mainBundle());
    auto stop = ui::imageNamed("btn_stop", core::Bundle::mainBundle());
    auto shareImage = ui::imageNamed("btn_share", core::Bundle::mainBundle());
    // Both play buttons show play when normal and stop when selected; _syncPlayerState selects
    // them while the stream plays.
    for (const auto& button : {playButton_, footerPlayButton_}) {
        button->setImage(play, ui::ControlStateNormal);
        button->setImage(stop, ui::ControlStateSelected);
    }
    for (const auto& button : {shareButton_, footerShareButton_}) button->setImage(shareImage, ui::ControlStateNormal);

    if (mode_ == KRRadioPlayerModeFooter) {
        // Only the footer is tappable: a tap calls didTapFooter:, which posts the footer-selected
        // notification.
        tapRecognizer_ = std::make_shared<ui::TapGestureRecognizer>(shared_from_this(), "didTapFooter:");
        view()->addGestureRecognizer(tapRecognizer_);
    }
    // Runs once the outlets exist; setupBindings returns at once when the screen is already bound
    // or has no controller.
    setupBindings();

    // A cover that cannot be shown (a body that is no picture) leaves the
    // view empty: the placeholder comes back.
    if (auto imageView = currentTrackImageView()) {
        // No initial value is asked for: the observer hears only later changes, and
        // showPlaceholderWhenEmpty restores the placeholder when the image becomes null.
        imageView->addObserver(*this, "image", core::ObservingOptionNone, CoverImageContext);
        observingImage_ = true;
    }
}

void KRRadioPlayerViewController::viewDidLayoutSubviews() {
    KRBaseViewController::viewDidLayoutSubviews();
    // The animation block holds the cover weakly, so it does not keep the view alive for the 0.3
    // seconds.
    std::weak_ptr<ui::ImageView> weakCover = trackImageView_;
    ui::View::animate(0.3, [weakCover] {
        if (auto cover = weakCover.lock()) kr_setupShadow(*cover);
    });
}

// ---- bindings ------------------------------------------------------------------

core::Value KRRadioPlayerViewController::titleText(const core::Value& title) {
    // Example: "hello" becomes "HELLO"; an empty string, null or a value that is not a string
    // shows the localized default title.
    if (title.isString() && !title.string().empty()) return core::Value(core::uppercasedText(title.string()));
    return core::Value(localized("KESTREL RADIO"));
}

void KRRadioPlayerViewController::setupBindings() {
    // Guarded so that a second call does not bind twice; with no controller nothing is bound and
    // bound_ stays false.
    if (bound_ || !radioPlayerController_) return;
    bool footer = mode_ == KRRadioPlayerModeFooter;
    const auto& imageController = footer ? footerRemoteImageController_ : remoteImageController_;
    const auto& titleLabel = footer ? footerTrackTitleLabel_ : trackTitleLabel_;
    const auto& artist = footer ? footerArtistLabel_ : artistLabel_;
    const auto& shareButton = footer ? footerShareButton_ : shareButton_;
    KRRadioPlayerController& source = *radioPlayerController_;

    // While the stream has failed, the views show no track: the bindings
    // are made again each time that changes (showTrack).
    bool showsTrack = showsTrack_;
    // Weak, so the transformer does not keep the image controller alive.
    std::weak_ptr<RIRemoteController> weakImageController = imageController;
    auto cover =
        HSBlocksValueTransformer::valueTransformerWithBlock([weakImageController, showsTrack](const core::Value& url) {
            core::Value shown = showsTrack ? url : core::Value();
            // A nil URL, or any URL while the stream has failed, puts the placeholder in the view
            // at once, before the nil reaches the image controller.
            if (shown.isNilOrNull()) {
                if (auto controller = weakImageController.lock())
                    if (auto imageView = controller->imageView()) imageView->setImage(placeholderImage());
            }
            return shown;
        });
    HSBindings::bind(*imageController, "url", source, "radio.currentTrack.coverURL",
                     core::Dictionary{{HSValueTransformerBindingOption, core::Value(cover)}});
    auto title = HSBlocksValueTransformer::valueTransformerWithBlock(
        [showsTrack](const core::Value& text) { return titleText(showsTrack ? text : core::Value()); });
    HSBindings::bind(*titleLabel, "text", source, "radio.currentTrack.title",
                     core::Dictionary{{HSValueTransformerBindingOption, core::Value(title)}});
    auto artistText = HSBlocksValueTransformer::valueTransformerWithBlock(
        [showsTrack](const core::Value& text) { return showsTrack ? text : core::Value(); });
    HSBindings::bind(*artist, "text", source, "radio.currentTrack.artist",
                     core::Dictionary{{HSValueTransformerBindingOption, core::Value(artistText)}});
    auto hidden = HSBlocksValueTransformer::valueTransformerWithBlock([showsTrack](const core::Value& track) {
        // The share button is hidden (1) when there is no current track or while the stream has
        // failed, and shown (0) otherwise.
        return core::Value(static_cast<std::int64_t>(track.isNilOrNull() || !showsTrack ? 1 : 0));
    });
    HSBindings::bind(*shareButton, "hidden", source, "radio.currentTrack",
                     core::Dictionary{{HSValueTransformerBindingOption, core::Value(hidden)}});
    // Set last, so tearDownBindings undoes only a complete set.
    bound_ = true;
}

void KRRadioPlayerViewController::tearDownBindings() {
    if (!bound_) return;
    bool footer = mode_ == KRRadioPlayerModeFooter;
    // Unbinds the same mode's outlets that setupBindings bound; null outlets are skipped.
    if (auto& c = footer ? footerRemoteImageController_ : remoteImageController_) HSBindings::unbind(*c, "url");
    if (auto& l = footer ? footerTrackTitleLabel_ : trackTitleLabel_) HSBindings::unbind(*l, "text");
    if (auto& l = footer ? footerArtistLabel_ : artistLabel_) HSBindings::unbind(*l, "text");
    if (auto& b = footer ? footerShareButton_ : shareButton_) HSBindings::unbind(*b, "hidden");
    bound_ = false;
}

// ---- actions -------------------------------------------------------------------

void KRRadioPlayerViewController::playOrPauseAudio(core::Object*) {
    // Toggles between play and stop; the new state comes back through the state observation.
    if (radioPlayerController_) radioPlayerController_->tooglePlayStop();
}

bool KRRadioPlayerViewController::pressKey(const ui::KeyPress& press) {
    // Space works only while the view is in a window, so a player that is off screen does not take
    // the key.
    if (press.key == ui::Key::Space && press.modifiers == ui::KeyModifierNone && radioPlayerController_ &&
        isViewLoaded() && view()->window() != nullptr) {
        playOrPauseAudio(nullptr);
        return true;
    }
    return KRBaseViewController::pressKey(press);
}

void KRRadioPlayerViewController::share(core::Object* sender) {
    core::Ref<KRTrack> track;
    // The current track and the cover shown at this moment are handed on; either may be null.
    if (radioPlayerController_ && radioPlayerController_->radio())
        track = radioPlayerController_->radio()->currentTrack();
    auto imageView = currentTrackImageView();
    kr_share(*this, sender, track, imageView ? imageView->image() : nullptr, radioPlayerController_);
}

void KRRadioPlayerViewController::didTapFooter(core::Object*) {
    // Posted with no sender; whoever observes this name decides what a tap on the footer opens.
    core::NotificationCenter::defaultCenter().post(KRRadioPlayerViewControllerDidSelectFooterNotificationName, nullptr);
}

// ---- state ---------------------------------------------------------------------

void KRRadioPlayerViewController::_syncPlayerState() {
    // State changes before the view loads are ignored; setSyncPlayerTrack calls this again when
    // the view appears.
    if (!radioPlayerController_ || !isViewLoaded()) return;
    KRRadioPlayerState state = radioPlayerController_->state();
    // Both sets of outlets are updated whatever the mode, with nulls skipped.
    const std::vector<core::Ref<ui::ActivityIndicatorView>> spinners{activityIndicator_, footerActivityIndicator_};
    const std::vector<core::Ref<ui::Button>> buttons{playButton_, footerPlayButton_};
    for (const auto& spinner : spinners) {
        if (!spinner) continue;
        if (state == KRRadioPlayerStatePreparing)
            spinner->startAnimating();
        else
            // Playing stops them too: a screen that appears while the stream
            // already plays never saw the prepared state that would have.
            spinner->stopAnimating();
    }
    for (const auto& button : buttons) {
        if (!button) continue;
        // Buttons are disabled only while preparing. Selection is set when playing and cleared
        // when stopped or failed; any other state leaves it as it was.
        button->setEnabled(state != KRRadioPlayerStatePreparing);
        if (state == KRRadioPlayerStatePlaying) button->setSelected(true);
        if (state == KRRadioPlayerStateStopped || state == KRRadioPlayerStateFailed) button->setSelected(false);
    }
    // The failure line comes first, then the track: showTrack(false) rebuilds the bindings so that
    // the views blank the track.
    showError(state == KRRadioPlayerStateFailed);
    showTrack(state != KRRadioPlayerStateFailed);
}

void KRRadioPlayerViewController::showTrack(bool show) {
    // The bindings are rebuilt only when the value changes and the screen is already bound; an
    // unbound screen takes the value at its first setupBindings.
    if (show == showsTrack_) return;
    showsTrack_ = show;
    if (!bound_) return;
    tearDownBindings();
    setupBindings();
}

void KRRadioPlayerViewController::showError(bool failed) {
    std::string text;
    if (failed) {
        auto error = radioPlayerController_->lastError();
        // A failure with no stored error still gets a line from kr_playbackFailureLine, with an
        // empty reason.
        text = kr_playbackFailureLine(error ? radioFailureText(*error) : std::string());
    }
    bool footer = mode_ == KRRadioPlayerModeFooter;
    const auto& errorLabel = footer ? footerErrorLabel_ : errorLabel_;
    const auto& artist = footer ? footerArtistLabel_ : artistLabel_;
    const auto& title = footer ? footerTrackTitleLabel_ : trackTitleLabel_;
    // When any of the three outlets is missing, the line is left untouched.
    if (!errorLabel || !artist || !title) return;
    errorLabel->setText(text);
    errorLabel->setHidden(!failed);
    // The footer is too narrow for the whole line beside its button: the
    // failure takes the place of the title and the artist, on up to three
    // lines, so that its reason is read in full.
    if (footer) {
        artist->setHidden(failed);
        title->setHidden(failed);
        if (failed) {
            gfx::Rect bar = view()->bounds();
            errorLabel->setFrame({artist->frame().minX(), bar.minY() + FooterFailureMargin, artist->frame().width(),
                                  bar.height() - 2 * FooterFailureMargin});
        }
    }
}

void KRRadioPlayerViewController::setSyncPlayerTrack(bool sync) {
    if (sync == syncPlayerTrack_) return;
    // setProperty stores the flag and notifies the observers of syncPlayerTrack.
    setProperty("syncPlayerTrack", syncPlayerTrack_, sync);
    if (!radioPlayerController_) return;
    if (sync) {
        // Syncs once before observing, since the observation is added without an initial value.
        _syncPlayerState();
        radioPlayerController_->addObserver(*this, "state", core::ObservingOptionNone,
                                            KRRadioPlayerViewControllerContext);
        std::weak_ptr<KRRadioPlayerViewController> weak =
            std::static_pointer_cast<KRRadioPlayerViewController>(shared_from_this());
        // The closure holds the screen weakly; the token is what removes the observer later.
        trackToken_ = core::NotificationCenter::defaultCenter().addObserver(
            KRRadioPlayerControllerUpdateTrackNotificationName, nullptr, [weak](const core::Notification& n) {
                if (auto self = weak.lock()) self->radioPlayerDidUpdateTrack(&n);
            });
    } else {
        radioPlayerController_->removeObserver(*this, "state", KRRadioPlayerViewControllerContext);
        core::NotificationCenter::defaultCenter().removeObserver(trackToken_);
        // Reset to an empty token once its observer is removed.
        trackToken_ = {};
    }
}

void KRRadioPlayerViewController::setCanReceiveRemoteControlEvents(bool can) {
    if (can == canReceiveRemoteControlEvents_) return;
    setProperty("canReceiveRemoteControlEvents", canReceiveRemoteControlEvents_, can);
    // Remote control and state tracking go together: this also turns the state observation and the
    // track notice on or off.
    setSyncPlayerTrack(can);
    KRReceiveRemoteControlEvents(*this, can);
}

void KRRadioPlayerViewController::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                                         const core::Change& change, core::ObservationContext context) {
    // Matched by the context pointer; any other key path under this context is ignored and not
    // passed to the base class.
    if (context == KRRadioPlayerViewControllerContext) {
        if (keyPath == "state") _syncPlayerState();
        return;
    }
    if (context == CoverImageContext) {
        // Every change of the cover's image is checked, including a change to null.
        showPlaceholderWhenEmpty();
        return;
    }
    KRBaseViewController::observeValueForKeyPath(keyPath, object, change, context);
}

void KRRadioPlayerViewController::showPlaceholderWhenEmpty() {
    auto imageView = currentTrackImageView();
    // Replaces only a null image, so a loaded cover is kept; setting the placeholder fires the
    // observation again, which then finds an image and stops.
    if (imageView && !imageView->image()) imageView->setImage(placeholderImage());
}

// ---- remote control and now playing --------------------------------------------

void KRRadioPlayerViewController::remoteControlReceivedWithEvent(const ui::Event& event) {
    // A copy, so each closure holds the controller itself rather than the screen.
    auto player = radioPlayerController_;
    if (!player) return;
    auto stop = [player] { player->stop(); };
    // The live stream is never paused: pause stops it.
    KRDispatchRemoteControlEvent(event, {.play = [player] { player->play(); },
                                         .pause = stop,
                                         .stop = stop,
                                         .togglePlayPause = [player] { player->tooglePlayStop(); }});
}

void KRRadioPlayerViewController::radioPlayerDidUpdateTrack(const core::Notification*) {
    // A missing controller or radio leaves the track null, so title, artist, artwork and length
    // stay empty.
    core::Ref<KRRadio> radio = radioPlayerController_ ? radioPlayerController_->radio() : nullptr;
    std::string radioName = KRShareProtocol::radioName(radio.get());
    core::Ref<KRTrack> track = radio ? radio->currentTrack() : nullptr;

    // A track's notice can come before the view loads: the cover shown, if
    // any, is the loaded view's.
    core::Value image;
    if (isViewLoaded() && remoteImageController_->imageView() && remoteImageController_->imageView()->image())
        image = core::Value(std::make_shared<ui::ImageObject>(remoteImageController_->imageView()->image()));

    std::string title, artist, artworkURL;
    std::optional<double> length;
    if (track) {
        title = track->title();
        artist = track->artist();
        if (auto url = track->coverURL()) artworkURL = url->absoluteString();
        auto start = track->dateCreated();
        auto end = track->dateEnd();
        // Example: a track created at 12:00:00 and ending at 12:03:30 gives 210 seconds; with a
        // date missing or out of order, a positive duration is used, and otherwise no length is
        // given.
        if (start && end && *start < *end)
            length = end->secondsSince(*start);
        else if (track->duration() > 0)
            length = static_cast<double>(track->duration());
    }
    // The now-playing info is set even when every field is empty, replacing what was there before.
    if (radioPlayerController_)
        radioPlayerController_->setCurrentTrackInfo(image, title, artist, radioName, artworkURL, length);
}

// ---- life cycle ----------------------------------------------------------------

void KRRadioPlayerViewController::viewDidAppear(bool animated) {
    KRBaseViewController::viewDidAppear(animated);
    // Appearing turns on remote events and state sync, then pushes the current track's info at
    // once, without waiting for a track notice.
    setCanReceiveRemoteControlEvents(true);
    if (radioPlayerController_) radioPlayerController_->setTracking(true);
    radioPlayerDidUpdateTrack(nullptr);
}

void KRRadioPlayerViewController::viewWillDisappear(bool animated) {
    // Reverses viewDidAppear before calling the base class, stopping remote events, state
    // observation and tracking while the screen is away.
    setCanReceiveRemoteControlEvents(false);
    if (radioPlayerController_) radioPlayerController_->setTracking(false);
    KRBaseViewController::viewWillDisappear(animated);
}
