/*
 * Runs the home screen: the full player over a blurred copy of the current track's cover, a strip
 * with the show on air, and a radio picker in the footer. create keeps the checked dependencies
 * and starts observing the player controller's "radio" key. viewDidLoad builds the children, picks
 * the start radio, starts loading an interstitial, reads the show on air and binds labels and
 * images to the player controller. A radio change, whether picked or observed on the player,
 * reaches the picker, the show reader and the user defaults, and then rereads the show; the
 * reader's answer shows or hides the strip through hideHeaderView. The destructor stops the
 * observation, removes the bindings and detaches the interstitial's delegate.
 */
#include "radio/screens/home/KRHomeViewController.h"

#include <algorithm>

#include "libs/bindings/HSBindingOptions.h"
#include "libs/bindings/HSBindings.h"
#include "libs/bindings/HSBlocksValueTransformer.h"
#include "libs/environments/HSEnvironment.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/core/formats/Text.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/EdgePinning.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRCurrentShowRemoteObjectController.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/tagging/ATInternetController.h"
#include "radio/screens/base/KRBarButtonItem.h"
#include "radio/screens/base/KRImageEffects.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/base/KRShare.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/shows/KRShowsListViewController.h"
#include "radio/screens/base/KRLocalized.h"

namespace {

// Null-safe: a missing label or a label without a font gives the fallback.
double pointSize(const core::Ref<ui::Label>& label, double fallback) {
    return label && label->font() ? label->font()->pointSize() : fallback;
}

}  // namespace

// The selector-style names let bar buttons and the nib call these methods; "share:" is the target
// of the bar button made in viewDidLoad.
CORE_DEFINE_CLASS(KRHomeViewController, KRBaseViewController, [](core::ClassBuilder<KRHomeViewController>& c) {
    using H = KRHomeViewController;
    c.noFactory();  // made with its dependencies only
    // Exposed as a property so the status bar state set by setStatusBarHidden can be read by name.
    c.property("statusBarHidden", &H::statusBarHidden);
    ui::registerAction(c, "share:", &H::share);
    ui::registerAction(c, "openAllShows:", &H::openAllShows);
    ui::registerAction(c, "didSwipeToRight:", &H::didSwipeToRight);
    ui::registerAction(c, "didSwipeToLeft:", &H::didSwipeToLeft);
})

core::Ref<KRHomeViewController> KRHomeViewController::create(const KRScreenDependencies& dependencies) {
    auto home = std::make_shared<KRHomeViewController>();
    // Kept whole because viewDidLoad uses its client and openAllShows hands it on to the shows
    // list.
    home->dependencies_ = dependencies.checked();
    home->radioPlayerController_ = home->dependencies_.radioPlayerController;
    // Observation starts at creation, before the view loads; observeValueForKeyPath ignores
    // changes until the picker exists.
    home->registerForFavoriteChangeNotification();
    return home;
}

KRHomeViewController::KRHomeViewController() = default;

KRHomeViewController::~KRHomeViewController() {
    // The observation ends first, then the bindings go, then the interstitial loses its delegate
    // so it cannot call back into this screen.
    unregisterForFavoriteChangeNotification();
    tearDownBindings();
    if (adInterstitial_) adInterstitial_->setDelegate({});
    adInterstitial_ = nullptr;
}

void KRHomeViewController::registerForFavoriteChangeNotification() {
    // registeredForRadio_ makes repeated calls add a single observer; without a player controller
    // nothing is observed.
    if (registeredForRadio_ || !radioPlayerController_) return;
    radioPlayerController_->addObserver(*this, "radio", core::ObservingOptionNone, ObservationContextName);
    registeredForRadio_ = true;
}

void KRHomeViewController::unregisterForFavoriteChangeNotification() {
    // Mirrors registration: it removes the observer only when one was added.
    if (!registeredForRadio_ || !radioPlayerController_) return;
    radioPlayerController_->removeObserver(*this, "radio", ObservationContextName);
    registeredForRadio_ = false;
}

// ---- loading ------------------------------------------------------------------

void KRHomeViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    auto self = std::static_pointer_cast<KRHomeViewController>(shared_from_this());

    auto titleLabel = std::make_shared<ui::Label>(gfx::Rect{0, 0, 120, 44});
    titleLabel->setText(localized("KESTREL RADIO"));
    titleLabel->setTextColor(gfx::Color::white());
    titleLabel->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel->setFont(kr_boldFontWith(14.0));
    navigationItem()->setTitleView(titleLabel);
    navigationItem()->setRightBarButtonItem(KRBarButtonItem::barButtonItemWithImageNamed("btn_share", self, "share:"));

    currentShowTitleLabel_->setFont(kr_boldFontWith(pointSize(currentShowTitleLabel_, 14)));
    currentShowTitleLabel_->setShadowColor(kr_navigationBarColor());
    currentShowTitleLabel_->setShadowOffset({0.5, 1.0});
    radioTitleLabel_->setFont(kr_homeFooterFontWith(pointSize(radioTitleLabel_, 14)));
    menuTitleLabel_->setFont(kr_mediumFontWith(pointSize(menuTitleLabel_, 12)));
    menuTitleLabel_->setTextColor(kr_menuItemSelectedBackgroundColor());
    menuTitleLabel_->setText(localized("OUR RADIOS"));
    // The nib's initial visibility becomes the target that hideHeaderView compares against, so a
    // first call with the same value changes nothing.
    bool headerHidden = headerView_->isHidden();
    headerTargetHidden_ = headerHidden;
    // The strip's height follows its visibility: 0 when hidden, HeaderHeight when shown.
    currentShowViewHeightConstraint_->setConstant(headerHidden ? 0.0 : HeaderHeight);

    currentShowRemoteObjectController_ =
        KRCurrentShowRemoteObjectController::initWithRadio(radioPlayerController_->radio());
    // The reader keeps its own client unless the dependencies carry one.
    if (dependencies_.client) currentShowRemoteObjectController_->setClient(dependencies_.client);
    std::weak_ptr<KRHomeViewController> weak = self;
    // A weak capture, so an outstanding read does not keep the screen alive.
    currentShowRemoteObjectController_->setReadCompletionHandler([weak](bool success, core::ErrorPtr error) {
        if (auto home = weak.lock()) home->showHeaderDidRead(success, error);
    });

    // The full player, over the blurred cover: its own background goes.
    trackPlayerViewController_ =
        KRRadioPlayerViewController::initWithMode(KRRadioPlayerModeFull, radioPlayerController_);
    addChildViewController(trackPlayerViewController_);
    const auto& trackView = trackPlayerViewController_->view();
    // Cleared so the blurred cover behind the player shows through.
    trackView->setBackgroundColor(gfx::Color::clear());
    playerContainerView_->addSubview(trackView);
    trackPlayerViewController_->didMoveToParentViewController(this);

    radioPickerViewController_ = KRRadioPickerViewController::create();
    radioPickerViewController_->setCenterCellsInSection(false);
    radioPickerViewController_->setSeparatorColor(kr_menuItemSelectedBackgroundColor());
    radioPickerViewController_->setCellSize({124.0, 110.0});
    radioPickerViewController_->setDelegate(std::static_pointer_cast<KRRadioPickerViewControllerDelegate>(self));
    addChildViewController(radioPickerViewController_);
    footerView_->addSubview(radioPickerViewController_->view());
    radioPickerViewController_->didMoveToParentViewController(this);

    // After the picker is created, because chooseStartRadio selects the radio in it.
    chooseStartRadio();
    createInterstitial();

    ui::pinToEdges(*playerContainerView_, trackView, "trackView");
    ui::pinToEdges(*footerView_, radioPickerViewController_->view(), "radioPickerView");

    // The reader was made with the radio from before chooseStartRadio, so it is given the chosen
    // radio here before reading.
    currentShowRemoteObjectController_->setRadio(radioPlayerController_->radio());
    auto radio = radioPlayerController_->radio();
    // Not animated while loading: the strip starts in place.
    hideHeaderView(!radio || !radio->currentShow(), false);
    currentShowRemoteObjectController_->read(nullptr);
    // Last, because the bindings read trackPlayerViewController_ and the outlets set up above.
    setupBindings();
}

void KRHomeViewController::chooseStartRadio() {
    auto defaults = core::UserDefaults::standardUserDefaults();
    // A stored identifier that names no radio in the store falls through to KRRadio::firstRadio().
    std::int64_t stored = defaults->integerForKey(LastPickedRadioKey);
    auto context = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
    // The radio picked last, enabled or not; else the first enabled one.
    auto radio = KRRadio::radioWithIdentifier(core::Value(stored), context);
    if (!radio) radio = KRRadio::firstRadio();
    radioPlayerController_->setRadio(radio);
    radioPickerViewController_->setSelectedRadio(radio);
}

// ---- the player's radio ----------------------------------------------------------

void KRHomeViewController::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                                  const core::Change& change, core::ObservationContext context) {
    // Other contexts belong to the base class.
    if (context != ObservationContextName) {
        KRBaseViewController::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    // The picker exists once the view is loaded; before that the start
    // radio is chosen when it loads.
    if (!radioPickerViewController_) return;
    // The picker follows the player; the reader and the stored radio then take the picker's
    // selection, and the show is read again.
    radioPickerViewController_->setSelectedRadio(radioPlayerController_->radio());
    currentShowRemoteObjectController_->setRadio(radioPickerViewController_->selectedRadio());
    storeLastPickedRadio(radioPickerViewController_->selectedRadio());
    reloadShow();
}

// A radio chosen (by the picker or the menu) is remembered. The
// player left without a radio (the audio stopped at exit, a podcast played)
// is no choice: the remembered radio stays.
void KRHomeViewController::storeLastPickedRadio(const core::Ref<KRRadio>& radio) {
    if (!radio) return;
    // Example: a radio whose identifier is -5 is stored as 0, because negatives are clamped.
    std::int64_t identifier = radio->identifier().integerValue();
    core::UserDefaults::standardUserDefaults()->setInteger(std::max<std::int64_t>(identifier, 0), LastPickedRadioKey);
}

void KRHomeViewController::didPickRadio(KRRadioPickerViewController&, const core::Ref<KRRadio>& radio) {
    // The player changes first; the reader exists only once the view has loaded, hence the check.
    radioPlayerController_->setRadio(radio);
    if (currentShowRemoteObjectController_) currentShowRemoteObjectController_->setRadio(radio);
    storeLastPickedRadio(radio);
    reloadShow();
}

void KRHomeViewController::didSwipeToRight(core::Object*) {}

void KRHomeViewController::didSwipeToLeft(core::Object*) {}

// ---- the show on air ---------------------------------------------------------------

void KRHomeViewController::reloadShow() {
    if (!currentShowRemoteObjectController_) return;
    // A reader that cannot read hides the strip at once, animated only on a loaded view; read is
    // still asked for.
    if (!currentShowRemoteObjectController_->canReadObjectRemotelyWithError(nullptr))
        hideHeaderView(true, isViewLoaded());
    currentShowRemoteObjectController_->read(nullptr);
}

void KRHomeViewController::showHeaderDidRead(bool, const core::ErrorPtr& error) {
    // An empty answer is a read without a show (the controller reports it
    // unsuccessful, having no object): the strip hides. Only an error keeps it.
    if (error) {
        // Logged only: the strip keeps its current state.
        CORE_LOG("the show on air could not be read: %@", core::Value(error->localizedDescription()));
        return;
    }
    auto radio = currentShowRemoteObjectController_->radio();
    // Hidden when there is no radio or the radio has no current show, animated once the view has
    // loaded.
    hideHeaderView(!radio || !radio->currentShow(), isViewLoaded());
}

void KRHomeViewController::viewWillLayoutSubviews() {
    KRBaseViewController::viewWillLayoutSubviews();
    // Without a show the layout leaves the strip alone, so it never shows a strip that has nothing
    // to display.
    auto radio = radioPlayerController_ ? radioPlayerController_->radio() : nullptr;
    if (!radio || !radio->currentShow()) return;
    inLayout_ = true;
    // Example: when the view's height is below MinimumHeightForHeader the strip hides, and at or
    // above it the strip shows; inLayout_ marks that this call comes from inside the layout pass.
    hideHeaderView(view()->bounds().size.height < MinimumHeightForHeader, true);
    inLayout_ = false;
}

// The show on air can be read before the view loads (reloadShow and its
// answer): the header strip changes on the loaded view only, which sets it
// as it loads. Everything else runs on the loaded view, whose outlets are
// all there.
void KRHomeViewController::hideHeaderView(bool hide, bool animated) {
    if (!isViewLoaded()) return;
    // Compared with where the header is going, not with where it is: a
    // show that comes back while the strip fades out must show it again.
    if (headerTargetHidden_ == hide) return;
    // Each change takes a new number, which the animation's completion uses to tell whether it is
    // still the latest change.
    headerTargetHidden_ = hide;
    std::uint64_t change = ++headerChange_;
    currentShowViewHeightConstraint_->setConstant(hide ? 0.0 : HeaderHeight);
    // Without animation the alpha returns to 1, undoing any fade that was cut short, so visibility
    // rests on hidden alone.
    if (!animated) {
        headerView_->setAlpha(1.0);
        headerView_->setHidden(hide);
        return;
    }
    // A show is unhidden before it fades in from 0; a hide starts from 1 and fades out.
    if (!hide) headerView_->setHidden(false);
    headerView_->setAlpha(hide ? 1.0 : 0.0);
    std::weak_ptr<KRHomeViewController> weak = std::static_pointer_cast<KRHomeViewController>(shared_from_this());
    ui::View::animate(
        HeaderAnimationDuration,
        [weak, hide] {
            auto home = weak.lock();
            if (!home) return;
            home->headerView_->setAlpha(hide ? 0.0 : 1.0);
            // Inside the screen's own layout pass the height is laid out by that pass.
            if (!home->inLayout_) home->view()->layoutIfNeeded();
        },
        [weak, hide, change](bool) {
            auto home = weak.lock();
            // A later change decides the header's state.
            if (!home || home->headerChange_ != change) return;
            // Example: a hide (change 1) is followed by a show (change 2) before the fade ends;
            // completion 1 sees headerChange_ == 2 and leaves the strip visible.
            home->headerView_->setHidden(hide);
        });
}

// ---- bindings -------------------------------------------------------------------------

void KRHomeViewController::setupBindings() {
    // bound_ keeps a second call from binding twice.
    if (bound_) return;
    // An empty or missing image, or a failed blur, yields an empty value and so clears the
    // background.
    auto blur = HSBlocksValueTransformer::valueTransformerWithBlock([](const core::Value& value) {
        auto object = value.objectAs<ui::ImageObject>();
        if (!object || !object->image()) return core::Value();
        auto blurred = kr_applyBlurWithRadius(object->image(), BackgroundBlurRadius);
        return blurred ? core::Value(std::make_shared<ui::ImageObject>(blurred)) : core::Value();
    });
    // The background follows the player's own current track image through the blur transformer.
    HSBindings::bind(*currentTrackBackgroundImageView_, "image", *trackPlayerViewController_,
                     "currentTrackImageView.image",
                     core::Dictionary{{HSValueTransformerBindingOption, core::Value(blur)}});
    auto upper = HSBlocksValueTransformer::valueTransformerWithBlock(&core::uppercasedValue);
    HSBindings::bind(*radioTitleLabel_, "text", *radioPlayerController_, "radio.title",
                     core::Dictionary{{HSValueTransformerBindingOption, core::Value(upper)}});
    HSBindings::bind(*currentShowTitleLabel_, "text", *radioPlayerController_, "radio.currentShow.name",
                     core::Dictionary{{HSValueTransformerBindingOption, core::Value(upper)}});
    // The show's picture, as the list of the shows has it; a show without
    // one shows the logo, never the picture of the show before.
    if (currentShowRemoteImageController_) {
        std::weak_ptr<KRHomeViewController> weak = std::static_pointer_cast<KRHomeViewController>(shared_from_this());
        // The value always passes through unchanged; a null URL also clears the controller's URL
        // and puts "img_logo" in its image view.
        auto placeholder = HSBlocksValueTransformer::valueTransformerWithBlock([weak](const core::Value& value) {
            auto home = weak.lock();
            if (value.isNilOrNull() && home && home->currentShowRemoteImageController_) {
                home->currentShowRemoteImageController_->setUrl(core::Value());
                if (auto imageView = home->currentShowRemoteImageController_->imageView())
                    imageView->setImage(ui::imageNamed("img_logo"));
            }
            return value;
        });
        HSBindings::bind(*currentShowRemoteImageController_, "url", *radioPlayerController_,
                         "radio.currentShow.media.media320x213URL",
                         core::Dictionary{{HSValueTransformerBindingOption, core::Value(placeholder)}});
    }
    bound_ = true;
}

void KRHomeViewController::tearDownBindings() {
    // Removes exactly the bindings setupBindings made, including the optional picture binding.
    if (!bound_) return;
    HSBindings::unbind(*currentTrackBackgroundImageView_, "image");
    HSBindings::unbind(*radioTitleLabel_, "text");
    HSBindings::unbind(*currentShowTitleLabel_, "text");
    if (currentShowRemoteImageController_) HSBindings::unbind(*currentShowRemoteImageController_, "url");
    bound_ = false;
}

// ---- appearance, actions ------------------------------------------------------------------

void KRHomeViewController::viewWillAppear(bool animated) {
    KRBaseViewController::viewWillAppear(animated);
    // Each appearance marks the "home" page.
    std::make_shared<ATInternetController>()->markPage("home", "1");
}

void KRHomeViewController::share(core::Object* sender) {
    // The show is whatever object the reader holds, if it is a managed object; the image is what
    // the strip shows.
    core::Ref<store::ManagedObject> show;
    if (currentShowRemoteObjectController_)
        show = currentShowRemoteObjectController_->content().objectAs<store::ManagedObject>();
    gfx::ImagePtr image;
    if (currentShowRemoteImageController_->imageView()) image = currentShowRemoteImageController_->imageView()->image();
    kr_share(*this, sender, show, image, radioPlayerController_);
}

void KRHomeViewController::openAllShows(core::Object*) {
    // Without a navigation controller, nothing opens.
    auto navigation = navigationController();
    if (!navigation) return;
    // The list reads where this screen reads, and its footer plays what this screen plays.
    auto list = KRShowsListViewController::create(dependencies_);
    navigation->pushViewController(list, true);
}

// ---- the interstitial ----------------------------------------------------------------------

void KRHomeViewController::createInterstitial() {
    auto screen = ui::Screen::mainScreen();
    // With no main screen the frame is an empty rect.
    gfx::Rect frame = screen ? screen->bounds() : gfx::Rect{};
    adInterstitial_ = std::make_shared<ads::InterstitialView>(frame, ads::LoaderSpinner);
    adInterstitial_->setDelegate(std::static_pointer_cast<ads::AdViewDelegate>(
        std::static_pointer_cast<KRHomeViewController>(shared_from_this())));
    core::Value settings = HSEnvironment::sharedEnvironment()->settings();
    core::Value format = settings.isDictionary() ? settings["smartadserver.interstitialFormatId"] : core::Value();
    core::Value page = settings.isDictionary() ? settings["smartadserver.interstitialPageId"] : core::Value();
    // A missing format id becomes 0, and a missing page id becomes an empty string; a page id that
    // is not a string is passed as its description.
    unsigned long formatID = format.isNilOrNull() ? 0ul : static_cast<unsigned long>(format.integerValue());
    std::string pageID = page.isNilOrNull() ? std::string() : (page.isString() ? page.string() : page.description());
    adInterstitial_->loadFormatID(formatID, pageID, true, "", InterstitialTimeout);
}

bool KRHomeViewController::isOnVisibleWindow() const {
    // On screen means loaded, visible and inside a visible window; anything less drops a loaded
    // interstitial.
    if (!isViewLoaded() || !isViewVisible()) return false;
    ui::Window* window = const_cast<KRHomeViewController*>(this)->view()->window();
    return window != nullptr && window->isVisible();
}

void KRHomeViewController::adViewDidLoad(ads::AdView& adView) {
    // Only the interstitial this screen holds is handled.
    if (&adView != adInterstitial_.get()) return;
    if (!isOnVisibleWindow()) {
        // Nobody would see it: dropped, without hiding the status bar or
        // counting a page.
        CORE_LOG("the interstitial loaded while the home screen is not on screen: dropped");
        // A local reference keeps the view alive through dismiss after the member is cleared.
        auto dropped = adInterstitial_;
        dropped->setDelegate({});
        dropped->dismiss();
        adInterstitial_ = nullptr;
        return;
    }
    // The status bar stays hidden while the ad shows; adViewDidDisappear gives it back.
    setStatusBarHidden(true);
    // Added to the window, not to this view, so it covers the navigation bar as well.
    view()->window()->addSubview(adInterstitial_);
    std::make_shared<ATInternetController>()->markPage("interstitial", "2");
}

// The status bar is left as it is, since it was never hidden for this ad.
void KRHomeViewController::adViewDidFailToLoad(ads::AdView& adView, const core::ErrorPtr&) { adView.dismiss(); }

// Both notices may arrive; the second finds statusBarHidden_ false and returns.
void KRHomeViewController::adViewWillDisappear(ads::AdView& adView) { adViewDidDisappear(adView); }

void KRHomeViewController::adViewDidDisappear(ads::AdView& adView) {
    // Only an interstitial that was shown gives the status bar back; one
    // that failed to load leaves it as it is.
    if (&adView != adInterstitial_.get() || !statusBarHidden_) return;
    setStatusBarHidden(false);
}

void KRHomeViewController::setStatusBarHidden(bool hidden) {
    statusBarHidden_ = hidden;
    // Asks the framework to read the status bar state again, now from statusBarHidden_.
    setNeedsStatusBarAppearanceUpdate();
}
