/*
 * Shows a video channel's website in a web view inside the screen, with loading and no-data views
 * standing in until the page is there, and the footer player below. viewDidLoad starts loading the
 * channel's website URL. From then on, the web view's delegate callbacks decide which content view
 * shows, which addresses load in place and which open outside. After each finished load, the
 * navigation title and a back-in-page button follow the web history, and the screen becomes the
 * scroll view's delegate so that scrolling can hide the navigation bar. pageLoaded_ separates a
 * failed first load, which shows the error, from later failures, which keep the page.
 */
#include "radio/screens/videos/KRVideoWebsiteViewController.h"

#include <utility>

#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/net/URLError.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/core/EdgePinning.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/Application.h"
#include "platform/store/FetchRequest.h"
#include "platform/ui/text/Label.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/core/tagging/ATInternetController.h"
#include "radio/screens/base/KRBarButtonItem.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/base/KRLocalized.h"

CORE_DEFINE_CLASS(KRVideoWebsiteViewController, KRBaseViewController,
                  [](core::ClassBuilder<KRVideoWebsiteViewController>& c) {
                      c.noFactory();  // made with initWithVideoChannel only
                      // Registering backInPage: as an action lets the back button made in
                      // showPageNavigation target it by selector name.
                      ui::registerAction(c, "backInPage:", &KRVideoWebsiteViewController::backInPage);
                  })

core::Ref<KRVideoWebsiteViewController> KRVideoWebsiteViewController::initWithVideoChannel(
    core::Ref<KRVideoChannel> channel, const KRScreenDependencies& dependencies) {
    auto screen = std::make_shared<KRVideoWebsiteViewController>();
    auto given = dependencies.checked();
    screen->videoChannel_ = std::move(channel);
    // Unlike the list screen, no client is taken and nothing starts loading here; the page loads
    // in viewDidLoad.
    screen->radioPlayerController_ = std::move(given.radioPlayerController);
    return screen;
}

// Only addresses the web view counts as web addresses load in place; any other address goes to the
// outside-or-refuse branches of shouldStartLoadWithRequest.
bool KRVideoWebsiteViewController::loadsInside(const core::URL& url) { return ui::WebView::isWebAddress(url); }

// Unlike the list screen, the animated flag is passed through.
void KRVideoWebsiteViewController::setDataState(long state, bool animated) { states_.setState(state, animated); }

void KRVideoWebsiteViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(videoChannel_ ? videoChannel_->title() : std::string());
    noDataViewLabel_->setText(localized("Aucune vidéo disponible"));
    loadingLabel_->setText(localized("Chargement en cours..."));
    // The interface file puts the three state views in the container: the
    // others leave it.
    states_.setViews(*contentContainerView_, {{ui::ContentStateNoData, noDataView_},
                                              {ui::ContentStateLoading, loadingView_},
                                              {ui::ContentStateData, webView_}});
    // Loading shows before any request starts, so the no-data view below replaces it at once when
    // there is no address.
    setDataState(ui::ContentStateLoading);

    auto address = videoChannel_ && videoChannel_->hasWebsiteURL() ? videoChannel_->websiteURL() : std::nullopt;
    if (address) {
        webView_->loadRequest(*net::URLRequest::requestWithURL(*address));
    } else {
        // The log is written only when the channel has a website string that gives no URL; a
        // channel without one goes to no-data silently.
        if (videoChannel_ && videoChannel_->hasWebsiteURL())
            CORE_LOG("the channel's web address cannot be read: %@", core::Value(videoChannel_->websiteURLString()));
        setDataState(ui::ContentStateNoData);
    }

    trackPlayerViewController_ =
        KRRadioPlayerViewController::embedFooter(*this, footerContainerView_.get(), radioPlayerController_);
}

void KRVideoWebsiteViewController::viewWillAppear(bool animated) {
    KRBaseViewController::viewWillAppear(animated);
    // The page is marked with the channel's title, which is empty without a channel, where the
    // list screen uses "list".
    std::make_shared<ATInternetController>()->markPage(videoChannel_ ? videoChannel_->title() : std::string(), "6");
}

void KRVideoWebsiteViewController::viewWillDisappear(bool animated) {
    KRBaseViewController::viewWillDisappear(animated);
    // The next screen never inherits a hidden bar.
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

bool KRVideoWebsiteViewController::shouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                                              ui::WebViewNavigationType) {
    const core::URL& url = request.url();
    if (loadsInside(url)) return true;
    const auto& application = ui::Application::sharedApplication();
    // The application may be null; an address it cannot open falls through to the refusal below.
    if (application && application->canOpenURL(url)) {
        // Only from a person's click on a link: the web view refuses (and
        // logs) an address the site goes to by itself.
        webView.openOutside(url);
        // Answers false so that the web view does not also load the address in place.
        return false;
    }
    CORE_LOG("refused a navigation to %@", core::Value(url.absoluteString()));
    return false;
}

std::string KRVideoWebsiteViewController::titleForPage(const core::URL* url) const {
    // Falls back on the channel's own title, which is empty without a channel.
    std::string own = videoChannel_ ? videoChannel_->title() : std::string();
    if (!url || !videoChannel_) return own;
    const std::string address = url->absoluteString();
    auto matches = [&address](const KRVideoChannel& channel) {
        auto site = channel.websiteURL();
        return site && site->absoluteString() == address;
    };
    // The screen's own channel is checked first, before any fetch from the store.
    if (matches(*videoChannel_)) return own;
    auto* context = videoChannel_->managedObjectContext();
    if (!context) return own;
    // Fetches every VideoChannel object, with no predicate, and scans them in the order returned;
    // the first matching channel gives the title.
    store::FetchRequest request("VideoChannel");
    core::ErrorPtr error;
    auto channels = context->executeFetchRequest(request, &error);
    if (!channels) return own;  // the store is a cache: the channel's own title then
    for (const auto& object : *channels) {
        auto channel = std::dynamic_pointer_cast<KRVideoChannel>(object);
        // Only website-type channels count, so a list channel with the same address is skipped.
        if (channel && channel->channelTypeAsEnum() == KRVideoChannelTypeWebsite && matches(*channel))
            return channel->title();
    }
    return own;
}

void KRVideoWebsiteViewController::backInPage(core::Object*) {
    // Does nothing before the view loads or when the web view has no history to go back to.
    if (isViewLoaded() && webView_->canGoBack()) webView_->goBack();
}

void KRVideoWebsiteViewController::showPageNavigation(ui::WebView& webView) {
    const auto& item = navigationItem();
    const auto& request = webView.request();
    // The title is updated on every call, even when the back button needs no change.
    item->setTitle(titleForPage(request ? &request->url() : nullptr));
    bool canGoBack = webView.canGoBack();
    // The back item exists exactly while the web view can go back; when that already holds, there
    // is nothing to swap.
    if (canGoBack == (pageBackItem_ != nullptr)) return;
    if (canGoBack) {
        // The left items are saved so they return when the history empties, since the back item
        // replaces all of them.
        leftItemsBeforeBack_ = item->leftBarButtonItems();
        pageBackItem_ = KRBarButtonItem::backBarButtonItemWithTarget(shared_from_this(), "backInPage:");
        item->setLeftBarButtonItems({pageBackItem_});
        return;
    }
    pageBackItem_.reset();
    // std::exchange restores the saved items and clears the store in the same step, so a later
    // swap cannot bring back stale items.
    item->setLeftBarButtonItems(std::exchange(leftItemsBeforeBack_, {}));
}

void KRVideoWebsiteViewController::didStartLoad(ui::WebView& webView) {
    // Only while the web view still reports loading; a start notice after loading has ended leaves
    // the state alone.
    if (webView.isLoading()) setDataState(ui::ContentStateLoading, true);
}

void KRVideoWebsiteViewController::didFinishLoad(ui::WebView& webView) {
    // A frame that finishes while others still load changes nothing.
    if (webView.isLoading()) return;
    // From here on, any failure keeps the page shown.
    pageLoaded_ = true;
    showPageNavigation(webView);
    setDataState(ui::ContentStateData, true);
    // Set again on each finish; a web view without a scroll view is skipped.
    if (webView.scrollView())
        webView.scrollView()->setDelegate(std::static_pointer_cast<KRVideoWebsiteViewController>(shared_from_this()));
}

// Nothing here runs before the view loads: the page loads as the view loads
// and its web view's notices come to the loaded view, whose outlets are all
// there; setDataState before it only keeps the state.
void KRVideoWebsiteViewController::didFailLoadWithError(ui::WebView& webView, const core::ErrorPtr& error) {
    // A load cut short by the next one: the next one reports for itself.
    if (error && error->domain() == net::URLErrorDomain && error->code() == net::URLErrorCancelled) return;
    if (pageLoaded_) {
        // The page shown stays: a link that fails does not take it away.
        CORE_LOG("a load after the page failed: %@", error);
        // The page comes back only once nothing else is loading; otherwise the loading state from
        // didStartLoad stays until didFinishLoad.
        if (!webView.isLoading()) setDataState(ui::ContentStateData, true);
        return;
    }
    // The text is empty when no error object came.
    noDataViewLabel_->setText(error ? error->localizedDescription() : std::string());
    setDataState(ui::ContentStateNoData, true);
}

void KRVideoWebsiteViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    // The offset at the start of a drag is the reference that scrollViewWillBeginDecelerating
    // compares against.
    lastOffsetY_ = scrollView.contentOffset().y;
}

void KRVideoWebsiteViewController::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) {
    auto* navigation = navigationController();
    if (!navigation) return;
    // For example, a drag starting at y 200 that begins decelerating at 350 hides the bar, while
    // one ending at 120 or at exactly 200 shows it; viewWillDisappear shows it again before the
    // screen leaves.
    navigation->setNavigationBarHidden(scrollView.contentOffset().y > lastOffsetY_, true);
}
