/*
 * Loads, shows and dismisses one ad. loadFormatID asks the host for the answer, didReceiveAnswer
 * downloads the picture it names, didReceivePicture decodes it off the main thread, and
 * didDecodePicture draws it and tells the delegate. Every step and fail go on only while the state
 * is Loading, so the first of timeout, failure, dismissal or decoded picture settles the load, and
 * stopLoading cancels the rest. Callbacks hold the view weakly, so a released view hears nothing
 * more. InterstitialView adds the cross, fills its superview and closes itself.
 */
#include "libs/ads/AdView.h"

#include "libs/ads/AdCloseButton.h"
#include "libs/ads/AdServer.h"
#include "libs/remoteimage/RIImageDecoding.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/Timer.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/net/URLError.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/controls/ImageView.h"

namespace ads {

CORE_DEFINE_CLASS(ads::AdView, ui::View)
CORE_DEFINE_CLASS(ads::InterstitialView, ads::AdView)
CORE_DEFINE_CLASS(ads::BannerView, ads::AdView)

namespace {
// The largest ad answer or picture kept (a picture is a few hundred kB).
constexpr std::size_t MaximumAdBodySize = 8u * 1024 * 1024;
}  // namespace

// The image view stays hidden until a picture is decoded. Only LoaderSpinner paints the black
// background and adds a spinner; with LoaderNone spinner_ stays null, which every later use
// checks.
AdView::AdView(const gfx::Rect& frame, int loaderKind) : View(frame), loaderKind_(loaderKind) {
    imageView_ = std::make_shared<ui::ImageView>(bounds());
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView_->setHidden(true);
    addSubview(imageView_);
    if (loaderKind_ == LoaderSpinner) {
        setBackgroundColor(gfx::Color(0, 0, 0, 1));
        spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
        spinner_->setHidesWhenStopped(true);
        addSubview(spinner_);
    }
    setClipsToBounds(true);
}

// Stops the transfer and the timer so they do not keep running once the view is gone; their
// callbacks would find the weak pointer expired anyway.
AdView::~AdView() {
    if (fetcher_) fetcher_->stopFetching();
    if (timeoutTimer_) timeoutTimer_->invalidate();
}

void AdView::layoutSubviews() {
    imageView_->setFrame(bounds());
    if (spinner_) spinner_->setCenter({bounds().size.width / 2, bounds().size.height / 2});
}

void AdView::log(const char* what, const std::string& detail) const {
    if (AdServer::isLoggingEnabled()) CORE_LOG("ad %s: %s %s", adKind().c_str(), what, detail.c_str());
}

void AdView::loadFormatID(unsigned long formatID, const std::string& pageID, bool master, const std::string& target,
                          double timeout) {
    // Any state other than Idle trips this, so a view that already failed, loaded or was dismissed
    // cannot be reused.
    CORE_ASSERT(state_ == State::Idle, "an ad view loads once");
    state_ = State::Loading;
    timeout_ = timeout;
    if (spinner_) spinner_->startAnimating();
    auto url = AdServer::requestURL(adKind(), formatID, pageID, master, target);
    // A missing or non-absolute base URL is still reported asynchronously, so a delegate set just
    // after this call hears it.
    if (!url) {
        // Reported on a later turn, like every other outcome.
        auto weak = std::weak_ptr<AdView>(std::static_pointer_cast<AdView>(ref()));
        core::DispatchQueue::main().async([weak] {
            if (auto self = weak.lock())
                self->fail(
                    core::Error::make(ErrorDomain, ErrorNotConfigured,
                                      "the ad server has no absolute base URL: \"" + AdServer::baseURLString() + "\""));
        });
        return;
    }
    log("asks", url->absoluteString());
    auto weak = std::weak_ptr<AdView>(std::static_pointer_cast<AdView>(ref()));
    // The timer bounds the whole load: answer, picture and decoding. The request timeout set below
    // bounds each transfer separately.
    if (timeout > 0) {
        timeoutTimer_ = core::Timer::scheduledTimer(timeout, false, [weak, timeout](core::Timer&) {
            if (auto self = weak.lock())
                self->fail(core::Error::make(ErrorDomain, ErrorTimedOut,
                                             "no ad within " + std::to_string(timeout) + " seconds"));
        });
    }
    net::URLRequest request(*url);
    if (timeout > 0) request.setTimeoutInterval(timeout);
    fetcher_ = net::HTTPFetcher::fetcherWithRequest(request);
    fetcher_->setMaximumBodySize(MaximumAdBodySize);
    // The request URL is kept so that relative picture and link URLs in the answer resolve against
    // it.
    core::URL requestURL = *url;
    fetcher_->beginFetch([weak, requestURL](core::Data body, core::ErrorPtr error) {
        if (auto self = weak.lock()) self->didReceiveAnswer(requestURL, body, error);
    });
}

void AdView::didReceiveAnswer(const core::URL& requestURL, const core::Data& body, const core::ErrorPtr& error) {
    // The finished fetcher is dropped first, so a later stopLoading does not stop it again.
    fetcher_ = nullptr;
    // An answer that arrives after a timeout, failure or dismissal is ignored.
    if (state_ != State::Loading) return;
    if (error) return fail(error);
    core::ErrorPtr parseError;
    core::Value answer =
        core::JSON::parse(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), &parseError);
    const core::Value& imageText = answer["image"];
    std::optional<core::URL> imageURL;
    if (answer.isDictionary() && imageText.isString()) imageURL = core::URL::parse(imageText.string(), requestURL);
    if (!imageURL || (imageURL->scheme() != "http" && imageURL->scheme() != "https"))
        return fail(core::Error::make(ErrorDomain, ErrorBadAnswer, "the ad answer names no picture URL"));
    const core::Value& linkText = answer["link"];
    // The link is optional. A missing, non-string or empty "link" leaves clickURL_ unset, so taps
    // fall through to View.
    if (linkText.isString() && !linkText.string().empty()) clickURL_ = core::URL::parse(linkText.string(), requestURL);

    log("downloads", imageURL->absoluteString());
    net::URLRequest request(*imageURL);
    if (timeout_ > 0) request.setTimeoutInterval(timeout_);
    fetcher_ = net::HTTPFetcher::fetcherWithRequest(request);
    fetcher_->setMaximumBodySize(MaximumAdBodySize);
    // A body that begins as no PNG or JPEG is not downloaded further.
    fetcher_->setFirstBytesCheck(RIImageDecoding::SignatureLength, [](const std::uint8_t* bytes, std::size_t count) {
        return RIImageDecoding::looksLikeImage(bytes, count);
    });
    auto weak = std::weak_ptr<AdView>(std::static_pointer_cast<AdView>(ref()));
    fetcher_->beginFetch([weak](core::Data data, core::ErrorPtr fetchError) {
        if (auto self = weak.lock()) self->didReceivePicture(data, fetchError);
    });
}

void AdView::didReceivePicture(const core::Data& body, const core::ErrorPtr& error) {
    fetcher_ = nullptr;
    if (state_ != State::Loading) return;
    // A transfer the fetcher could not decode as content is reported as ErrorNotAPicture through
    // didDecodePicture, not as a transfer error.
    if (error && error->domain() == net::URLErrorDomain && error->code() == net::URLErrorCannotDecodeContentData)
        return didDecodePicture(nullptr);
    if (error) return fail(error);
    // Decoded as every remote picture is, within the same limits (a picture
    // larger than allowed is refused from its header, before any pixel),
    // off the main thread; the load's timeout still runs meanwhile.
    // Kept at the size the image view shows it, laid out over the ad first.
    layoutIfNeeded();
    const gfx::Size shown = imageView_->shownPixels();
    auto weak = std::weak_ptr<AdView>(std::static_pointer_cast<AdView>(ref()));
    // The body and the size are captured by value. The weak pointer is only locked back on the
    // main queue, so the background block never touches the view.
    core::DispatchQueue::global().async([weak, body, shown] {
        gfx::ImagePtr image = RIImageDecoding::imageFromData(body, shown);
        core::DispatchQueue::main().async([weak, image = std::move(image)]() mutable {
            if (auto self = weak.lock()) self->didDecodePicture(std::move(image));
        });
    });
}

void AdView::didDecodePicture(gfx::ImagePtr image) {
    // The timeout or a dismissal may have settled the load while the picture was decoding; the
    // decoded image is then dropped.
    if (state_ != State::Loading) return;
    if (!image)
        return fail(core::Error::make(ErrorDomain, ErrorNotAPicture,
                                      "the ad's picture is not a PNG or JPEG, is damaged or is larger than allowed"));
    // This cancels the timeout timer and stops the spinner before the picture is shown.
    stopLoading();
    image_ = std::move(image);
    imageView_->setImage(image_);
    imageView_->setHidden(false);
    state_ = State::Loaded;
    log("loaded", clickURL_ ? clickURL_->absoluteString() : std::string("(no link)"));
    // The strong reference keeps the view alive if didLoadAd or the delegate releases the last
    // other reference during the call.
    auto keep = ref();
    didLoadAd();
    if (auto delegate = delegate_.lock()) delegate->adViewDidLoad(*this);
}

void AdView::fail(core::ErrorPtr error) {
    // Only the first outcome counts: a late timeout after a transport error, or the reverse, does
    // nothing.
    if (state_ != State::Loading) return;
    stopLoading();
    state_ = State::Failed;
    error_ = error;
    log("failed", error ? error->description() : std::string());
    auto keep = ref();
    if (auto delegate = delegate_.lock()) delegate->adViewDidFailToLoad(*this, error);
}

void AdView::stopLoading() {
    // Every step checks or clears its own field, so calling this twice, or with nothing running,
    // is harmless.
    if (fetcher_) fetcher_->stopFetching();
    fetcher_ = nullptr;
    if (timeoutTimer_) timeoutTimer_->invalidate();
    timeoutTimer_ = nullptr;
    if (spinner_) spinner_->stopAnimating();
}

void AdView::dismiss() {
    // The flag makes repeated calls do nothing, so each delegate hears adViewDidDisappear only
    // once.
    if (disappearing_) return;
    disappearing_ = true;
    stopLoading();
    // Setting Dismissed makes every pending answer, picture or timeout that arrives later return
    // early.
    state_ = State::Dismissed;
    log("dismissed", "");
    auto self = std::static_pointer_cast<AdView>(ref());
    // finish holds the view strongly until the fade completes. It puts the alpha back to 1 after
    // removal, so the view is not left invisible.
    auto finish = [self](bool) {
        self->removeFromSuperview();
        self->setAlpha(1);
        if (auto delegate = self->delegate_.lock()) delegate->adViewDidDisappear(*self);
    };
    if (superview() != nullptr) {
        if (auto delegate = delegate_.lock()) delegate->adViewWillDisappear(*this);
        View::animate(
            DismissDuration, [self] { self->setAlpha(0); }, finish);
    } else {
        // A view outside any superview skips the fade, and its delegate call still comes on a
        // later turn rather than from inside dismiss.
        core::DispatchQueue::main().async([finish] { finish(true); });
    }
}

void AdView::touchesEnded(const std::vector<ui::TouchPtr>& touches, const ui::Event& event) {
    // Any touch that ends on a loaded ad with a link opens it; without a link, or before loading,
    // the touch goes on to View.
    if (state_ == State::Loaded && clickURL_) {
        log("opens", clickURL_->absoluteString());
        ui::Application::sharedApplication()->openURL(*clickURL_);
        return;
    }
    View::touchesEnded(touches, event);
}

void AdView::describeForDump(core::Dictionary& out) const {
    // The names are indexed by the State value, so their order must match the enum's values 0 to
    // 4.
    static const char* const names[] = {"idle", "loading", "loaded", "failed", "dismissed"};
    out.set("adState", std::string(names[static_cast<int>(state_)]));
}

// ---- the interstitial --------------------------------------------------------------------

InterstitialView::InterstitialView(const gfx::Rect& frame, int loaderKind) : AdView(frame, loaderKind) {
    closeButton_ = std::make_shared<AdCloseButton>();
    // The view owns its button, so the button's handler never outlives it.
    closeButton_->addHandler(ui::ControlEventTouchUpInside, [this](ui::Control&) { dismiss(); });
    addSubview(closeButton_);  // last: above the picture and the spinner
    // Places the cross at once for the frame given, before any superview triggers a layout.
    layoutSubviews();
}

InterstitialView::~InterstitialView() {
    if (autoDismissTimer_) autoDismissTimer_->invalidate();
}

void InterstitialView::layoutSubviews() {
    AdView::layoutSubviews();
    double side = AdCloseButton::TapSide;
    // For bounds 320 wide the cross gets the frame (268, 8, 44, 44): 320 - 44 - 8 from the left, 8
    // from the top.
    closeButton_->setFrame({bounds().size.width - side - CloseButtonMargin, CloseButtonMargin, side, side});
}

void InterstitialView::didMoveToSuperview() {
    AdView::didMoveToSuperview();
    // On removal superview() is null, so the frame is only changed when the view is added.
    if (ui::View* parent = superview()) {
        setFrame(parent->bounds());
        setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        setNeedsLayout();
    }
}

void InterstitialView::didMoveToWindow() {
    AdView::didMoveToWindow();
    // Loading and arriving in a window can happen in either order, so both didMoveToWindow and
    // didLoadAd try to start the timer.
    startAutoDismissIfShown();
}

void InterstitialView::didLoadAd() { startAutoDismissIfShown(); }

bool InterstitialView::pressKey(const ui::KeyPress& press) {
    // Any other key goes to the base view unhandled; Escape and Back are consumed.
    if (press.key != ui::Key::Escape && press.key != ui::Key::Back) return AdView::pressKey(press);
    dismiss();
    return true;
}

void InterstitialView::startAutoDismissIfShown() {
    // The timer starts at most once, and only when the view is both loaded and in a window; once
    // dismissed, the state is no longer Loaded.
    if (autoDismissTimer_ || state() != State::Loaded || window() == nullptr) return;
    auto weak = std::weak_ptr<InterstitialView>(std::static_pointer_cast<InterstitialView>(ref()));
    // The timer holds the view weakly, so a view released before the delay ends is not kept alive
    // by it.
    autoDismissTimer_ = core::Timer::scheduledTimer(AutoDismissDelay, false, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->dismiss();
    });
}

}  // namespace ads
