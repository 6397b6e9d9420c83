#pragma once
// ads::AdView: one ad on screen, an interstitial or a banner (the two
// subclasses). Made with its frame and a loader kind, then loaded once:
//
//   auto ad = std::make_shared<ads::InterstitialView>(screenBounds, ads::LoaderSpinner);
//   ad->setDelegate(self);   // weak; before or just after loading
//   ad->loadFormatID(formatID, pageID, true, "", 5.0);
//   // delegate: adViewDidLoad(ad) -> the caller adds it on top of its window
//   //           adViewDidFailToLoad(ad, error) -> the caller asks ad->dismiss()
//   //           adViewWillDisappear(ad) -> dismiss begins fading a shown view out
//   //           adViewDidDisappear(ad) -> after dismiss, once the view left the screen
//
// Loading asks the configured host (AdServer.h) for an ad of the view's kind,
// downloads its picture and draws it filling the view (aspect fit). Every
// delegate call comes later on the main thread, never from inside
// loadFormatID, so a caller may set the delegate just after loading. A tap
// on a loaded ad with a link opens the link through
// ui::Application::openURL (recorded there; handing it to the desktop's
// browser is the window host's part). The view never adds itself to a
// superview. An interstitial always has a way out: a close cross in its
// top right corner, and it closes by itself a few seconds after it is on
// screen, loaded. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/formats/URL.h"
#include "platform/core/objects/Error.h"
#include "platform/gfx/Image.h"
#include "platform/ui/core/View.h"

namespace core {
class Timer;
}
namespace net {
class HTTPFetcher;
}
namespace ui {
class ActivityIndicatorView;
class ImageView;
}  // namespace ui

namespace ads {

class AdCloseButton;
class AdView;

// What the view shows while it loads.
enum LoaderKind : int {
    LoaderNone = 0,     // nothing: the view stays clear until the ad is drawn
    LoaderSpinner = 2,  // a white spinner on a black background
};

// Every call is optional and comes on the main thread with the view concerned.
class AdViewDelegate {
public:
    virtual ~AdViewDelegate() = default;
    virtual void adViewDidLoad(AdView& adView) {}
    virtual void adViewDidFailToLoad(AdView& adView, const core::ErrorPtr& error) {}
    // A view on screen begins to fade out: what it covered shows through
    // from now on, so a caller that changed the screen for it (the status
    // bar) puts it back here, not only once the view is gone.
    virtual void adViewWillDisappear(AdView& adView) {}
    virtual void adViewDidDisappear(AdView& adView) {}
};

class AdView : public ui::View {
    CORE_OBJECT(AdView)
public:
    enum class State : int { Idle = 0, Loading = 1, Loaded = 2, Failed = 3, Dismissed = 4 };
    // The time a dismissed view takes to fade out before it leaves its superview.
    static constexpr double DismissDuration = 0.25;

    AdView(const gfx::Rect& frame, int loaderKind);
    ~AdView() override;

    // "interstitial" or "banner": the kind asked of the host.
    virtual std::string adKind() const = 0;

    void setDelegate(std::weak_ptr<AdViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<AdViewDelegate> delegate() const { return delegate_.lock(); }
    int loaderKind() const { return loaderKind_; }

    // Asks for one ad. `target` may be empty; a timeout of 0 or less means
    // none of the view's own (the fetcher's limits still apply). A view loads
    // once: a second call is a programming error.
    void loadFormatID(unsigned long formatID, const std::string& pageID, bool master, const std::string& target,
                      double timeout);
    // Stops a load under way, fades the view out, takes it off its superview
    // and tells the delegate adViewDidDisappear (once, whatever the calls);
    // a view in a superview tells adViewWillDisappear first, as it begins
    // to fade.
    void dismiss();

    State state() const { return state_; }
    // The ad's picture and link once loaded.
    const gfx::ImagePtr& adImage() const { return image_; }
    const std::optional<core::URL>& clickURL() const { return clickURL_; }
    // The error of a failed load.
    const core::ErrorPtr& error() const { return error_; }

    void touchesEnded(const std::vector<ui::TouchPtr>& touches, const ui::Event& event) override;
    void layoutSubviews() override;
    void describeForDump(core::Dictionary& out) const override;

protected:
    // Called once the ad's picture is drawn, before the delegate hears of it.
    virtual void didLoadAd() {}

private:
    void didReceiveAnswer(const core::URL& requestURL, const core::Data& body, const core::ErrorPtr& error);
    void didReceivePicture(const core::Data& body, const core::ErrorPtr& error);
    void didDecodePicture(gfx::ImagePtr image);
    void fail(core::ErrorPtr error);
    void stopLoading();
    void log(const char* what, const std::string& detail) const;

    std::weak_ptr<AdViewDelegate> delegate_;
    int loaderKind_;
    State state_ = State::Idle;
    core::Ref<ui::ImageView> imageView_;
    core::Ref<ui::ActivityIndicatorView> spinner_;
    core::Ref<net::HTTPFetcher> fetcher_;
    std::shared_ptr<core::Timer> timeoutTimer_;
    gfx::ImagePtr image_;
    std::optional<core::URL> clickURL_;
    core::ErrorPtr error_;
    bool disappearing_ = false;
    double timeout_ = 0;
};

// A full-screen ad; the caller adds it on top of its window once loaded.
// Whatever frame it was made with, in a superview it covers the superview's
// whole bounds and follows their size, its picture centred. Its close cross
// (a tap dismisses it) sits in the top right corner; once it is both loaded
// and in a window it dismisses itself after `AutoDismissDelay` seconds, so a
// reader who does nothing still gets the screen back.
class InterstitialView : public AdView {
    CORE_OBJECT(InterstitialView)
public:
    static constexpr double AutoDismissDelay = 8;
    // The close cross's distance from the top and right edges.
    static constexpr double CloseButtonMargin = 8;

    InterstitialView(const gfx::Rect& frame, int loaderKind);
    ~InterstitialView() override;
    std::string adKind() const override { return "interstitial"; }

    const core::Ref<AdCloseButton>& closeButton() const { return closeButton_; }

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void didMoveToWindow() override;
    // Escape (and the other keys that go back) close it as its cross does.
    bool pressKey(const ui::KeyPress& press) override;

protected:
    void didLoadAd() override;

private:
    void startAutoDismissIfShown();

    core::Ref<AdCloseButton> closeButton_;
    std::shared_ptr<core::Timer> autoDismissTimer_;
};

// A strip ad for a screen's footer. It keeps its frame: it never expands
// from the top, or at all.
class BannerView : public AdView {
    CORE_OBJECT(BannerView)
public:
    BannerView(const gfx::Rect& frame, int loaderKind) : AdView(frame, loaderKind) {}
    std::string adKind() const override { return "banner"; }
    bool expandsFromTop() const { return false; }
};

}  // namespace ads
