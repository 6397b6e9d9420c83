#include "radio/screens/videos/KRVideoWebsiteViewController.h"

#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/net/URLError.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/core/EdgePinning.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/text/Label.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/core/tagging/ATInternetController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/base/KRLocalized.h"

CORE_DEFINE_CLASS(KRVideoWebsiteViewController, KRBaseViewController,
                  [](core::ClassBuilder<KRVideoWebsiteViewController>& c) {
                      c.noFactory();  // made with initWithVideoChannel only
                  })

core::Ref<KRVideoWebsiteViewController> KRVideoWebsiteViewController::initWithVideoChannel(
    core::Ref<KRVideoChannel> channel) {
    auto screen = std::make_shared<KRVideoWebsiteViewController>();
    screen->videoChannel_ = std::move(channel);
    return screen;
}

bool KRVideoWebsiteViewController::loadsInside(const core::URL& url) {
    return url.scheme() == "http" || url.scheme() == "https";
}

bool KRVideoWebsiteViewController::isHandedToSystem(const core::URL& url) {
    return url.scheme() == "mailto" || url.scheme() == "tel";
}

core::Ref<ui::View> KRVideoWebsiteViewController::viewForDataState(KRDataState state) const {
    switch (state) {
        case KRDataStateNoData:
            return noDataView_;
        case KRDataStateLoading:
            return loadingView_;
        case KRDataStateContent:
            return webView_;
        case ui::ContentStateError:
            break;  // a failure shows as no data: never this state
    }
    return nullptr;
}

void KRVideoWebsiteViewController::setDataState(KRDataState state, bool animated) {
    if (state == dataState_) return;
    core::Ref<ui::View> oldView = viewForDataState(dataState_);
    core::Ref<ui::View> newView = viewForDataState(state);
    dataState_ = state;
    if (oldView == newView || !contentContainerView_) return;
    ui::showContentStateView(*contentContainerView_, newView, oldView, animated);
}

void KRVideoWebsiteViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(videoChannel_ ? videoChannel_->title() : std::string());
    noDataViewLabel_->setText(localized("Aucune vidéo disponible"));
    loadingLabel_->setText(localized("Chargement en cours..."));
    // The interface file leaves the state views out of the container.
    for (const core::Ref<ui::View>& view : {core::Ref<ui::View>(webView_), noDataView_})
        if (view) view->removeFromSuperview();
    ui::pinToEdges(*contentContainerView_, loadingView_, "newView");
    setDataState(KRDataStateLoading);

    auto address = videoChannel_ && videoChannel_->hasWebsiteURL() ? videoChannel_->websiteURL() : std::nullopt;
    if (address) {
        webView_->loadRequest(*net::URLRequest::requestWithURL(*address));
    } else {
        if (videoChannel_ && videoChannel_->hasWebsiteURL())
            CORE_LOG("the channel's web address cannot be read: %@", core::Value(videoChannel_->websiteURLString()));
        setDataState(KRDataStateNoData);
    }

    trackPlayerViewController_ = KRRadioPlayerViewController::embedFooter(*this, footerContainerView_.get());
}

void KRVideoWebsiteViewController::viewWillAppear(bool animated) {
    KRBaseViewController::viewWillAppear(animated);
    std::make_shared<ATInternetController>()->markPage(videoChannel_ ? videoChannel_->title() : std::string(), "6");
}

void KRVideoWebsiteViewController::viewWillDisappear(bool animated) {
    KRBaseViewController::viewWillDisappear(animated);
    // The next screen never inherits a hidden bar.
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

bool KRVideoWebsiteViewController::shouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request,
                                                              ui::WebViewNavigationType) {
    const core::URL& url = request.url();
    if (loadsInside(url)) return true;
    if (isHandedToSystem(url)) {
        ui::Application::sharedApplication()->openURL(url);
        return false;
    }
    CORE_LOG("refused a navigation to %@", core::Value(url.absoluteString()));
    return false;
}

void KRVideoWebsiteViewController::didStartLoad(ui::WebView& webView) {
    if (webView.isLoading()) setDataState(KRDataStateLoading, true);
}

void KRVideoWebsiteViewController::didFinishLoad(ui::WebView& webView) {
    // A frame that finishes while others still load changes nothing.
    if (webView.isLoading()) return;
    pageLoaded_ = true;
    setDataState(KRDataStateContent, true);
    if (webView.scrollView())
        webView.scrollView()->setDelegate(std::static_pointer_cast<KRVideoWebsiteViewController>(shared_from_this()));
}

void KRVideoWebsiteViewController::didFailLoadWithError(ui::WebView& webView, const core::ErrorPtr& error) {
    // A load cut short by the next one: the next one reports for itself.
    if (error && error->domain() == net::URLErrorDomain && error->code() == net::URLErrorCancelled) return;
    if (pageLoaded_) {
        // The page shown stays: a link that fails does not take it away.
        CORE_LOG("a load after the page failed: %@", error);
        if (!webView.isLoading()) setDataState(KRDataStateContent, true);
        return;
    }
    if (noDataViewLabel_) noDataViewLabel_->setText(error ? error->localizedDescription() : std::string());
    setDataState(KRDataStateNoData, true);
}

void KRVideoWebsiteViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    lastOffsetY_ = scrollView.contentOffset().y;
}

void KRVideoWebsiteViewController::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) {
    auto* navigation = navigationController();
    if (!navigation) return;
    navigation->setNavigationBarHidden(scrollView.contentOffset().y > lastOffsetY_, true);
}
