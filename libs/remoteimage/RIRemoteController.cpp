#include "libs/remoteimage/RIRemoteController.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "libs/remoteimage/RIDiskImageCache.h"
#include "libs/remoteimage/RIImageDecoding.h"
#include "libs/remoteimage/RIInMemoryImageCache.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/net/URLError.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"

CORE_DEFINE_CLASS(RIRemoteController, core::Object, [](core::ClassBuilder<RIRemoteController>& c) {
    c.property(
        "url", "NSURL", [](const core::Object& o) { return static_cast<const RIRemoteController&>(o).url(); },
        [](core::Object& o, const core::Value& v) { static_cast<RIRemoteController&>(o).setUrl(v); });
    c.property("urlString", &RIRemoteController::urlString, &RIRemoteController::setUrlString);
    c.property("imageView", &RIRemoteController::imageView, &RIRemoteController::setImageView);
    c.property("enableActivityIndicator", &RIRemoteController::enableActivityIndicator,
               &RIRemoteController::setEnableActivityIndicator);
    c.property("enableCrossDissolveAnimation", &RIRemoteController::enableCrossDissolveAnimation,
               &RIRemoteController::setEnableCrossDissolveAnimation);
    c.property("animateRemoteFetchOnly", &RIRemoteController::animateRemoteFetchOnly,
               &RIRemoteController::setAnimateRemoteFetchOnly);
    c.property("loading", &RIRemoteController::loading, &RIRemoteController::setLoading);
    c.keyPathsAffecting("urlString", {"url"});
})

namespace {

constexpr const char* kQueueLabel = "rez.azivizivuvuzav.RIRemoteController";

// How long an answer says it holds: its Cache-Control max-age, else as long
// as a picture is kept in memory.
double answerLifetime(const net::HTTPHeaders& headers) {
    const std::string control = headers.value("Cache-Control").value_or("");
    const std::size_t at = control.find("max-age=");
    if (at == std::string::npos) return RIRemoteController::MemoryCacheLifetime;
    char* end = nullptr;
    const double seconds = std::strtod(control.c_str() + at + 8, &end);
    if (end == control.c_str() + at + 8 || !(seconds >= 0)) return RIRemoteController::MemoryCacheLifetime;
    return std::min(seconds, RIRemoteController::MemoryCacheLifetime);
}

core::ObservationContext loadingContext() {
    return static_cast<core::ObservationContext>(RIRemoteController::LoadingContext);
}

}  // namespace

struct RIRemoteController::SharedLoad {
    core::URL url;
    core::Ref<RIDiskImageCache> disk;
    // While the body downloads.
    core::Ref<net::HTTPFetcher> fetcher;
    // The controllers waiting, each until it leaves or is shown the picture.
    std::vector<RIRemoteController*> waiting;
    // Every controller left: a read or decode still queued does not run.
    std::shared_ptr<std::atomic<bool>> abandoned = std::make_shared<std::atomic<bool>>(false);
};

namespace {

// The loads under way by URL and disk cache (main thread); the load's type,
// the controller's own, is named where it is used.
using LoadKey = std::pair<std::string, const RIDiskImageCache*>;
template <class Load>
std::map<LoadKey, std::shared_ptr<Load>>& sharedLoads() {
    static auto* loads = new std::map<LoadKey, std::shared_ptr<Load>>;
    return *loads;
}

template <class Load>
void forgetLoad(const std::shared_ptr<Load>& load) {
    auto& loads = sharedLoads<Load>();
    auto found = loads.find({load->url.absoluteString(), load->disk.get()});
    if (found != loads.end() && found->second == load) loads.erase(found);
}

}  // namespace

RIRemoteController::RIRemoteController() = default;

RIRemoteController::~RIRemoteController() {
    // Queued operations are dropped; one already running holds the
    // controller only weakly, so it ends without touching it.
    cancellations_->fetch_add(1);
    leaveLoad();
}

// ---- URL -------------------------------------------------------------------

void RIRemoteController::setUrl(const std::optional<core::URL>& url) {
    CORE_CHECK_THREAD(threadChecker_);
    setUrl(url ? core::Value(*url) : core::Value());
}

void RIRemoteController::setUrl(const core::Value& newValue) {
    CORE_CHECK_THREAD(threadChecker_);
    core::Value url = newValue;
    if (!url.isNil() && !url.isURL()) {
        CORE_LOG("not a URL, taken as none: %@", url);
        url = core::Value();
    }

    // The same URL object: nothing to do, unless the view was cleared since
    // this controller filled it (a reused cell given its URL again).
    bool same = url.isNil() ? url_.isNil() : (url_.isURL() && &url_.url() == &url.url());
    if (same) {
        if (url.isNil() || loading_) return;
        auto view = imageView();
        bool stillShown = !view || (hasShownImage_ && view->image() == shownImage_);
        if (stillShown) return;
    }

    if (!url_.isNil()) cancelLoad();
    willChangeValueForKey("url");
    url_ = url;
    didChangeValueForKey("url");
    hasShownImage_ = false;
    shownImage_.reset();

    if (url_.isNil()) {
        setImage(nullptr);
        return;
    }
    const core::URL& target = url_.url();
    // A picture refused once is not fetched or decoded again while its
    // answer holds.
    if (RIInMemoryImageCache::sharedCache()->isRefused(target)) {
        setImage(nullptr);
        hasShownImage_ = true;
        return;
    }
    const gfx::Size shown = shownPixels();
    // A picture kept for a smaller view is decoded again from the disk.
    if (auto image = RIInMemoryImageCache::sharedCache()->imageForURL(target);
        image && RIImageDecoding::covers(*image, shown)) {
        setImage(image);
        hasShownImage_ = true;
        shownImage_ = image;
        return;
    }
    startLoad(target);
}

std::string RIRemoteController::urlString() const {
    CORE_CHECK_THREAD(threadChecker_);
    return url_.isURL() ? url_.url().absoluteString() : std::string();
}

void RIRemoteController::setUrlString(const std::string& text) {
    CORE_CHECK_THREAD(threadChecker_);
    setUrl(text.empty() ? std::nullopt : core::URL::parse(text));
}

bool RIRemoteController::isCurrentURL(const core::URL& url) const {
    CORE_CHECK_THREAD(threadChecker_);
    return url_.isURL() && url_.url() == url;
}

// ---- loading ---------------------------------------------------------------

void RIRemoteController::cancelLoad() {
    CORE_CHECK_THREAD(threadChecker_);
    cancellations_->fetch_add(1);
    leaveLoad();
    setHttpFetcher(nullptr);
    setLoading(false);
}

void RIRemoteController::loadFromDisk(const core::URL& url, gfx::Size shownPixels) {
    CORE_CHECK_THREAD(threadChecker_);
    setLoading(true);
    const std::uint64_t ticket = cancellations_->load();
    auto cancellations = cancellations_;
    auto cache = diskImageCache();
    core::WeakRef<RIRemoteController> weak = std::static_pointer_cast<RIRemoteController>(ref());
    const bool animated = !animateRemoteFetchOnly_;
    opQueue().async([=] {
        if (cancellations->load() != ticket) return;  // cancelled while queued
        gfx::ImagePtr image = cache->imageForURL(url, shownPixels);
        // A stored file that does not decode (damaged, or written by an
        // older version that kept any body) is removed and the image is
        // fetched again, instead of showing nothing until its expiry.
        if (!image) cache->removeImageForURL(url);
        core::DispatchQueue::main().async([=] {
            auto self = weak.lock();
            if (!self) return;
            if (image) {
                self->finishLoad(url, image, animated);
            } else if (cancellations->load() == ticket && self->isCurrentURL(url)) {
                self->startLoad(url);
            }
        });
    });
}

bool RIRemoteController::joinLoad(const core::URL& url) {
    CORE_CHECK_THREAD(threadChecker_);
    auto& loads = sharedLoads<SharedLoad>();
    auto found = loads.find({url.absoluteString(), diskImageCache().get()});
    if (found == loads.end()) return false;
    load_ = found->second;
    load_->waiting.push_back(this);
    setHttpFetcher(load_->fetcher);
    setLoading(true);
    return true;
}

void RIRemoteController::leaveLoad() {
    CORE_CHECK_THREAD(threadChecker_);
    if (!load_) return;
    auto load = std::move(load_);
    std::erase(load->waiting, this);
    if (!load->waiting.empty()) return;
    // Nobody waits any more: the download stops, a read or decode still
    // queued does not run, and the next controller asking starts afresh.
    load->abandoned->store(true);
    if (load->fetcher) load->fetcher->stopFetching();
    forgetLoad(load);
}

void RIRemoteController::startLoad(const core::URL& url) {
    CORE_CHECK_THREAD(threadChecker_);
    // A load under way is joined before the disk is looked at: its picture
    // may be written there already, not yet shown.
    if (joinLoad(url)) return;
    auto load = std::make_shared<SharedLoad>();
    load->url = url;
    load->disk = diskImageCache();
    sharedLoads<SharedLoad>()[{url.absoluteString(), load->disk.get()}] = load;
    joinLoad(url);  // the load just listed
    if (load->disk->hasImageForURL(url))
        readFromDisk(load);
    else
        fetch(load);
}

gfx::Size RIRemoteController::largestShownPixels(const SharedLoad& load) {
    // The file's own size when one of them shows a picture's own pixels.
    gfx::Size largest;
    for (const RIRemoteController* waiting : load.waiting) {
        const gfx::Size size = waiting->shownPixels();
        if (size.width < 1 || size.height < 1) return {};
        largest = {std::max(largest.width, size.width), std::max(largest.height, size.height)};
    }
    return largest;
}

void RIRemoteController::readFromDisk(const std::shared_ptr<SharedLoad>& load) {
    const gfx::Size shown = largestShownPixels(*load);
    auto abandoned = load->abandoned;
    load->waiting.front()->opQueue().async([=] {
        if (abandoned->load()) return;  // every controller left while it was queued
        gfx::ImagePtr image = load->disk->imageForURL(load->url, shown);
        // A stored file that does not decode (damaged, or written by an
        // older version that kept any body) is removed and the image is
        // fetched again, instead of showing nothing until its expiry.
        if (!image) load->disk->removeImageForURL(load->url);
        core::DispatchQueue::main().async([=] {
            if (image)
                finishSharedLoad(load, image, false);
            else if (!load->waiting.empty())
                fetch(load);
        });
    });
}

void RIRemoteController::fetch(const std::shared_ptr<SharedLoad>& load) {
    auto request = net::URLRequest::requestWithURL(load->url);
    load->fetcher = net::HTTPFetcher::fetcherWithRequest(*request);
    // A body that begins as no picture the decoding reads (a GIF, an error
    // page) is not downloaded further.
    load->fetcher->setFirstBytesCheck(
        RIImageDecoding::SignatureLength,
        [](const std::uint8_t* bytes, std::size_t count) { return RIImageDecoding::looksLikeImage(bytes, count); });
    for (RIRemoteController* waiting : load->waiting) waiting->setHttpFetcher(load->fetcher);
    std::weak_ptr<SharedLoad> weak = load;
    load->fetcher->beginFetch([weak](core::Data body, core::ErrorPtr error) {
        if (auto shared = weak.lock()) didFetch(shared, std::move(body), std::move(error));
    });
}

void RIRemoteController::didFetch(const std::shared_ptr<SharedLoad>& load, core::Data body, core::ErrorPtr error) {
    const core::URL url = load->url;
    const double refusalLifetime =
        load->fetcher ? answerLifetime(load->fetcher->responseHeaders()) : MemoryCacheLifetime;
    load->fetcher = nullptr;
    for (RIRemoteController* waiting : load->waiting) waiting->setHttpFetcher(nullptr);
    const auto refuse = [url, refusalLifetime] {
        RIInMemoryImageCache::sharedCache()->setRefused(url, core::Date::now().addingSeconds(refusalLifetime));
    };
    if (error && error->domain() == net::URLErrorDomain && error->code() == net::URLErrorCannotDecodeContentData) {
        // A body stopped at its first bytes, or that cannot be read: no
        // picture, as a body that does not decode.
        CORE_LOG("no image in the answer for %@", url.absoluteString());
        refuse();
        return finishSharedLoad(load, nullptr, true);
    }
    if (error || load->waiting.empty()) {
        // The views keep what they showed; nothing is logged or retried.
        forgetLoad(load);
        auto waiting = std::move(load->waiting);
        for (RIRemoteController* controller : waiting) {
            controller->load_.reset();
            controller->setLoading(false);
        }
        return;
    }
    // One decode for every view waiting, at the largest of their sizes.
    const gfx::Size shown = largestShownPixels(*load);
    auto abandoned = load->abandoned;
    auto data = std::make_shared<core::Data>(std::move(body));
    load->waiting.front()->opQueue().async([=] {
        if (abandoned->load()) return;  // every controller left while it was queued
        gfx::ImagePtr image = imageFromData(*data, shown);
        if (!image && !RIImageDecoding::looksLikeImage(data->data(), data->size()))
            CORE_LOG("no image in the answer for %@", url.absoluteString());
        // Only a body that decodes is kept: an error page or a damaged
        // file would otherwise stand for the image until its expiry,
        // and the network would never be asked again.
        core::ErrorPtr writeError;
        if (image &&
            !load->disk->setImageData(*data, url, core::Date::now().addingSeconds(DiskCacheLifetime), &writeError))
            CORE_LOG("failed to cache image: %@", writeError ? writeError->localizedDescription() : "");
        core::DispatchQueue::main().async([=] {
            if (!image) refuse();
            finishSharedLoad(load, image, true);
        });
    });
}

void RIRemoteController::finishSharedLoad(const std::shared_ptr<SharedLoad>& load, gfx::ImagePtr image,
                                          bool fromNetwork) {
    // The image is right for its URL whoever still waits, so the memory
    // cache keeps it.
    RIInMemoryImageCache::sharedCache()->setImage(image, load->url,
                                                  core::Date::now().addingSeconds(MemoryCacheLifetime));
    forgetLoad(load);
    // Held while they are shown the picture, which may lead any of them to
    // another URL or away.
    std::vector<core::Ref<RIRemoteController>> waiting;
    for (RIRemoteController* controller : load->waiting)
        waiting.push_back(std::static_pointer_cast<RIRemoteController>(controller->ref()));
    load->waiting.clear();
    for (const auto& controller : waiting) controller->load_.reset();
    for (const auto& controller : waiting) {
        // A view grown since the decode began has its picture decoded again
        // from the disk at its own size.
        const gfx::Size shown = controller->shownPixels();
        if (image && !RIImageDecoding::covers(*image, shown) &&
            controller->diskImageCache()->hasImageForURL(load->url)) {
            controller->loadFromDisk(load->url, shown);
            continue;
        }
        controller->showLoaded(load->url, image, fromNetwork || !controller->animateRemoteFetchOnly_);
    }
}

void RIRemoteController::finishLoad(const core::URL& url, gfx::ImagePtr image, bool animated) {
    CORE_CHECK_THREAD(threadChecker_);
    // The image is right for its URL whatever happened since, so the memory
    // cache keeps it; it is shown only while that URL is still the
    // controller's, and only then does this load end `loading`.
    RIInMemoryImageCache::sharedCache()->setImage(image, url, core::Date::now().addingSeconds(MemoryCacheLifetime));
    showLoaded(url, std::move(image), animated);
}

void RIRemoteController::showLoaded(const core::URL& url, gfx::ImagePtr image, bool animated) {
    CORE_CHECK_THREAD(threadChecker_);
    if (!isCurrentURL(url)) return;
    setImage(image, animated);
    hasShownImage_ = true;
    shownImage_ = image;
    setLoading(false);
}

gfx::ImagePtr RIRemoteController::imageFromData(const core::Data& data, gfx::Size shownPixels) {
    return RIImageDecoding::imageFromData(data, shownPixels);
}

gfx::Size RIRemoteController::shownPixels() const {
    CORE_CHECK_THREAD(threadChecker_);
    auto view = imageView();
    return view ? view->shownPixels() : gfx::Size{};
}

core::DispatchQueue RIRemoteController::opQueue() {
    CORE_CHECK_THREAD(threadChecker_);
    if (!opQueue_) opQueue_.emplace(kQueueLabel);
    return *opQueue_;
}

core::Ref<RIDiskImageCache> RIRemoteController::diskImageCache() {
    CORE_CHECK_THREAD(threadChecker_);
    if (!diskImageCache_) diskImageCache_ = RIDiskImageCache::sharedCache();
    return diskImageCache_;
}

void RIRemoteController::setDiskImageCache(core::Ref<RIDiskImageCache> cache) {
    CORE_CHECK_THREAD(threadChecker_);
    diskImageCache_ = std::move(cache);
}

void RIRemoteController::setHttpFetcher(core::Ref<net::HTTPFetcher> fetcher) {
    CORE_CHECK_THREAD(threadChecker_);
    httpFetcher_ = std::move(fetcher);
}

void RIRemoteController::setLoading(bool loading) {
    CORE_CHECK_THREAD(threadChecker_);
    ensureObservingLoading();
    setProperty("loading", loading_, loading);
}

// ---- showing ---------------------------------------------------------------

void RIRemoteController::setImage(gfx::ImagePtr image) {
    CORE_CHECK_THREAD(threadChecker_);
    setImage(std::move(image), false);
}

void RIRemoteController::setImage(gfx::ImagePtr image, bool animated) {
    CORE_CHECK_THREAD(threadChecker_);
    auto view = imageView();
    if (!view) return;
    if (image == view->image()) return;
    if (animated && enableCrossDissolveAnimation_) {
        // The platform offers no spring animation: the plain one of the same
        // duration.
        view->setAlpha(0);
        ui::View::animate(FadeDuration, [view, image] {
            view->setImage(image);
            view->setAlpha(1);
        });
    } else {
        view->setImage(std::move(image));
    }
}

// ---- image view and activity indicator -------------------------------------

core::Ref<ui::ImageView> RIRemoteController::imageView() const {
    CORE_CHECK_THREAD(threadChecker_);
    return holdsImageViewWeakly_ ? weakImageView_.lock() : imageView_;
}

void RIRemoteController::setHoldsImageViewWeakly(bool weakly) {
    CORE_CHECK_THREAD(threadChecker_);
    if (weakly == holdsImageViewWeakly_) return;
    auto view = imageView();
    holdsImageViewWeakly_ = weakly;
    imageView_ = weakly ? nullptr : view;
    weakImageView_ = view;
}

void RIRemoteController::setImageView(core::Ref<ui::ImageView> view) {
    CORE_CHECK_THREAD(threadChecker_);
    auto current = imageView();
    if (view == current) return;
    auto indicator = activityIndicatorView();
    if (indicator) indicator->removeFromSuperview();
    willChangeValueForKey("imageView");
    imageView_ = holdsImageViewWeakly_ ? nullptr : view;
    weakImageView_ = view;
    didChangeValueForKey("imageView");
    if (!indicator) return;
    if (view) {
        view->addSubview(indicator);
        gfx::Rect bounds = view->bounds();
        indicator->setCenter({bounds.width() / 2, bounds.height() / 2});
    } else {
        indicator->setCenter({0, 0});
    }
}

void RIRemoteController::setEnableActivityIndicator(bool enable) {
    CORE_CHECK_THREAD(threadChecker_);
    if (!enable && activityIndicatorView_) {
        // Released, and taken off the view, so that it cannot be left there
        // spinning with nobody to stop it.
        activityIndicatorView_->removeFromSuperview();
        activityIndicatorView_.reset();
    }
    setProperty("enableActivityIndicator", enableActivityIndicator_, enable);
}

void RIRemoteController::setEnableCrossDissolveAnimation(bool enable) {
    CORE_CHECK_THREAD(threadChecker_);
    setProperty("enableCrossDissolveAnimation", enableCrossDissolveAnimation_, enable);
}

void RIRemoteController::setAnimateRemoteFetchOnly(bool value) {
    CORE_CHECK_THREAD(threadChecker_);
    setProperty("animateRemoteFetchOnly", animateRemoteFetchOnly_, value);
}

core::Ref<ui::ActivityIndicatorView> RIRemoteController::activityIndicatorView() {
    CORE_CHECK_THREAD(threadChecker_);
    if (!enableActivityIndicator_) return nullptr;
    if (!activityIndicatorView_) {
        activityIndicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
        activityIndicatorView_->setHidesWhenStopped(true);
    }
    return activityIndicatorView_;
}

void RIRemoteController::setActivityIndicatorView(core::Ref<ui::ActivityIndicatorView> view) {
    CORE_CHECK_THREAD(threadChecker_);
    activityIndicatorView_ = std::move(view);
}

void RIRemoteController::ensureObservingLoading() {
    CORE_CHECK_THREAD(threadChecker_);
    if (observingLoading_) return;
    observingLoading_ = true;
    addObserver(*this, "loading", 0, loadingContext());
}

void RIRemoteController::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                                const core::Change& change, core::ObservationContext context) {
    CORE_CHECK_THREAD(threadChecker_);
    if (context != loadingContext() || keyPath != "loading")
        return core::Object::observeValueForKeyPath(keyPath, object, change, context);
    loadingDidChange();
}

void RIRemoteController::loadingDidChange() {
    CORE_CHECK_THREAD(threadChecker_);
    if (!enableActivityIndicator_) return;
    auto indicator = activityIndicatorView();
    if (loading_)
        indicator->startAnimating();
    else
        indicator->stopAnimating();
}
