#pragma once
// RIRemoteController: shows the image found at a URL in an image view.
//
// Setting `url` loads: from the shared memory cache at once (no fade, no
// `loading`), else from the disk cache on the controller's own queue, else
// from the network through the HTTP fetcher; both caches are filled on the
// way (memory 3600 s, disk 7200 s) and the new image fades in over 0.5 s.
//
//   auto controller = std::make_shared<RIRemoteController>();
//   controller->setImageView(coverView);
//   controller->setUrl(core::Value(*media->mediaURL()));   // or bind "url" to a key path
//
// Rules worth knowing:
// - Setting the same URL object (the same core::Value payload, as a binding
//   hands on) does nothing while it loads or while the view still shows
//   what the controller put there; an equal but distinct URL loads again
//   (from the memory cache when it is there). When the view was cleared
//   meanwhile (a reused cell), the same URL object loads again.
// - Controllers asking for one URL while it loads share the disk read or
//   download and its decode (made for the largest of their views).
// - A new URL cancels the work still queued and stops the fetch under way
//   when no other controller waits for it (its completion never runs). A disk read or decode already running
//   finishes, fills the memory cache, and is shown only when its URL is
//   still the controller's: a reused cell never shows the previous row's
//   picture.
// - A network failure or an error status leaves the view as it was; nothing
//   is logged or retried. A body that is no image is still cached on disk
//   and shows as no image.
// - With enableActivityIndicator set before the image view, a white
//   indicator centred on the view spins while `loading`; enabled later, it
//   is never placed on a view.
//
// Everything but the disk reads, decoding and disk writes runs on the main
// thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/formats/Date.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/objects/Object.h"
#include "platform/core/formats/URL.h"
#include "platform/core/threads/ThreadChecker.h"
#include "platform/core/objects/Value.h"
#include "platform/gfx/Image.h"

namespace net {
class HTTPFetcher;
}
namespace ui {
class ActivityIndicatorView;
class ImageView;
}  // namespace ui

class RIDiskImageCache;

class RIRemoteController : public core::Object {
    CORE_OBJECT(RIRemoteController)
public:
    static constexpr double MemoryCacheLifetime = 3600;
    static constexpr double DiskCacheLifetime = 7200;
    static constexpr double FadeDuration = 0.5;
    // The context of the controller's observation of its own `loading`.
    static constexpr const char* LoadingContext = "rez.azivizivuvuzav.RIRemoteControllerLoadingContext";

    RIRemoteController();
    ~RIRemoteController() override;

    // The URL shown: nil or a URL value. Any other value counts as nil (one
    // log line). The setter is the load.
    const core::Value& url() const { return url_; }
    void setUrl(const core::Value& url);
    void setUrl(const std::optional<core::URL>& url);
    // The URL's text; writing a text makes a URL of it (nil for an empty
    // text or one that is no absolute URL).
    std::string urlString() const;
    void setUrlString(const std::string& text);

    // The view that receives the image; setting it moves the activity
    // indicator onto it.
    core::Ref<ui::ImageView> imageView() const;
    void setImageView(core::Ref<ui::ImageView> imageView);
    // Holds the image view weakly from now on (the image-view additions,
    // whose table must not keep a view alive).
    void setHoldsImageViewWeakly(bool weakly);

    bool enableActivityIndicator() const { return enableActivityIndicator_; }
    void setEnableActivityIndicator(bool enable);
    bool enableCrossDissolveAnimation() const { return enableCrossDissolveAnimation_; }
    void setEnableCrossDissolveAnimation(bool enable);
    bool animateRemoteFetchOnly() const { return animateRemoteFetchOnly_; }
    void setAnimateRemoteFetchOnly(bool value);

    // A disk read or a network fetch is under way.
    bool loading() const { return loading_; }
    void setLoading(bool loading);

    // Shows `image` at once / with the fade when asked and enabled. The same
    // image object as the view's does nothing.
    void setImage(gfx::ImagePtr image);
    void setImage(gfx::ImagePtr image, bool animated);

    // The controller's queue: one operation at a time, made on first use.
    core::DispatchQueue opQueue();
    // The disk cache (the shared one, taken on first use).
    core::Ref<RIDiskImageCache> diskImageCache();
    void setDiskImageCache(core::Ref<RIDiskImageCache> cache);
    // The network fetch under way, or null.
    const core::Ref<net::HTTPFetcher>& httpFetcher() const { return httpFetcher_; }
    void setHttpFetcher(core::Ref<net::HTTPFetcher> fetcher);
    // The indicator, made on first read while enableActivityIndicator is
    // set (null otherwise).
    core::Ref<ui::ActivityIndicatorView> activityIndicatorView();
    void setActivityIndicatorView(core::Ref<ui::ActivityIndicatorView> view);

    // The decoding step of every load (disk and network alike), for the
    // pixels shown (RIImageDecoding).
    static gfx::ImagePtr imageFromData(const core::Data& data, gfx::Size shownPixels = {});
    // The pixels the image view shows a picture at: its size times the
    // screen's scale when its content mode scales the picture (the screen's
    // size while it has none yet); empty (the file's own size) without a
    // view or for a mode that shows the picture's own pixels.
    gfx::Size shownPixels() const;

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

private:
    // One load of a URL (a read of the disk cache, else a download) and its
    // one decode, shared by every controller that asks for the URL meanwhile.
    struct SharedLoad;

    // Cancels what is still queued, leaves the shared load (its download
    // stopped when no other controller waits for it), ends `loading`.
    void cancelLoad();
    // A picture of the disk cache decoded for this controller alone.
    void loadFromDisk(const core::URL& url, gfx::Size shownPixels);
    // Joins the load of `url` under way, or starts it.
    void startLoad(const core::URL& url);
    bool joinLoad(const core::URL& url);
    void leaveLoad();
    // The largest of the waiting views' pixels (empty: the file's own size).
    static gfx::Size largestShownPixels(const SharedLoad& load);
    static void readFromDisk(const std::shared_ptr<SharedLoad>& load);
    static void fetch(const std::shared_ptr<SharedLoad>& load);
    static void didFetch(const std::shared_ptr<SharedLoad>& load, core::Data body, core::ErrorPtr error);
    // The decode's end (or a refusal): every controller still waiting shows
    // the picture.
    static void finishSharedLoad(const std::shared_ptr<SharedLoad>& load, gfx::ImagePtr image, bool fromNetwork);
    // The last step of a disk or network load, on the main thread.
    void finishLoad(const core::URL& url, gfx::ImagePtr image, bool animated);
    // Shows the picture of a load when `url` is still the controller's.
    void showLoaded(const core::URL& url, gfx::ImagePtr image, bool animated);
    bool isCurrentURL(const core::URL& url) const;
    void ensureObservingLoading();
    void loadingDidChange();

    core::Value url_;
    core::Ref<ui::ImageView> imageView_;
    core::WeakRef<ui::ImageView> weakImageView_;
    bool holdsImageViewWeakly_ = false;
    bool enableActivityIndicator_ = false;
    bool enableCrossDissolveAnimation_ = true;
    bool animateRemoteFetchOnly_ = false;
    bool loading_ = false;
    bool observingLoading_ = false;
    std::optional<core::DispatchQueue> opQueue_;
    // Operations enqueued before the latest cancellation do not run: each
    // carries the count it was enqueued under.
    std::shared_ptr<std::atomic<std::uint64_t>> cancellations_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    core::Ref<RIDiskImageCache> diskImageCache_;
    core::Ref<net::HTTPFetcher> httpFetcher_;
    std::shared_ptr<SharedLoad> load_;
    core::Ref<ui::ActivityIndicatorView> activityIndicatorView_;
    // What this controller last put in the view, for the same-URL check.
    gfx::ImagePtr shownImage_;
    bool hasShownImage_ = false;
    // Every member but the decoding step checks it.
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};
