#pragma once
// KRVideoWebsiteViewController: the web page of a video channel of the web
// site kind, with the loading view until the page has loaded, the no-data
// view without an address or when the page fails, and the footer player.
// While the listener scrolls the page the navigation bar hides (page pushed
// up) and comes back (pulled down). The side panel makes it:
//
//   auto screen = KRVideoWebsiteViewController::initWithVideoChannel(channel);
//
// Only http and https pages load inside the screen. A mailto: or tel: link
// is handed to the system (ui::Application::openURL) and never loads here;
// any other scheme is refused. A load that fails after a page has loaded
// (a followed link the host refuses) keeps the page shown; a load cut short
// by the next one is no failure. Main thread only.

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/web/WebView.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/videos/KRVideoListViewController.h"

class KRRadioPlayerViewController;
class KRVideoChannel;
namespace ui {
class Label;
class LayoutConstraint;
}  // namespace ui

class KRVideoWebsiteViewController : public KRBaseViewController,
                                     public ui::WebViewDelegate,
                                     public ui::ScrollViewDelegate {
    CORE_OBJECT(KRVideoWebsiteViewController)
public:
    static constexpr double StateAnimationDuration = 0.5;

    static core::Ref<KRVideoWebsiteViewController> initWithVideoChannel(core::Ref<KRVideoChannel> channel);

    const core::Ref<KRVideoChannel>& videoChannel() const { return videoChannel_; }
    const core::Ref<KRRadioPlayerViewController>& trackPlayerViewController() const {
        return trackPlayerViewController_;
    }
    KRDataState dataState() const { return dataState_; }
    void setDataState(KRDataState state) { setDataState(state, false); }
    void setDataState(KRDataState state, bool animated);
    core::Ref<ui::View> viewForDataState(KRDataState state) const;
    double lastOffsetY() const { return lastOffsetY_; }

    // Whether a navigation to `url` loads inside the screen (http, https).
    static bool loadsInside(const core::URL& url);
    // Whether it is handed to the system instead (mailto, tel).
    static bool isHandedToSystem(const core::URL& url);

    // ---- outlets -----------------------------------------------------------
    const core::Ref<ui::WebView>& webView() const { return webView_; }
    void setWebView(core::Ref<ui::WebView> v) { webView_ = std::move(v); }
    const core::Ref<ui::View>& loadingView() const { return loadingView_; }
    void setLoadingView(core::Ref<ui::View> v) { loadingView_ = std::move(v); }
    const core::Ref<ui::View>& noDataView() const { return noDataView_; }
    void setNoDataView(core::Ref<ui::View> v) { noDataView_ = std::move(v); }
    const core::Ref<ui::Label>& loadingLabel() const { return loadingLabel_; }
    void setLoadingLabel(core::Ref<ui::Label> v) { loadingLabel_ = std::move(v); }
    const core::Ref<ui::Label>& noDataViewLabel() const { return noDataViewLabel_; }
    void setNoDataViewLabel(core::Ref<ui::Label> v) { noDataViewLabel_ = std::move(v); }
    const core::Ref<ui::View>& contentContainerView() const { return contentContainerView_; }
    void setContentContainerView(core::Ref<ui::View> v) { contentContainerView_ = std::move(v); }
    const core::Ref<ui::View>& footerContainerView() const { return footerContainerView_; }
    void setFooterContainerView(core::Ref<ui::View> v) { footerContainerView_ = std::move(v); }
    const core::Ref<ui::LayoutConstraint>& footerHeightLayoutConstraint() const { return footerHeight_; }
    void setFooterHeightLayoutConstraint(core::Ref<ui::LayoutConstraint> c) { footerHeight_ = std::move(c); }

    // ---- web view and scroll view ------------------------------------------
    bool shouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                    ui::WebViewNavigationType navigationType) override;
    void didStartLoad(ui::WebView& webView) override;
    void didFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const core::ErrorPtr& error) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    core::Ref<KRVideoChannel> videoChannel_;
    core::Ref<KRRadioPlayerViewController> trackPlayerViewController_;
    KRDataState dataState_ = KRDataStateNoData;
    double lastOffsetY_ = 0;
    // Whether a page has finished loading once.
    bool pageLoaded_ = false;

    core::Ref<ui::WebView> webView_;
    core::Ref<ui::View> loadingView_;
    core::Ref<ui::View> noDataView_;
    core::Ref<ui::Label> loadingLabel_;
    core::Ref<ui::Label> noDataViewLabel_;
    core::Ref<ui::View> contentContainerView_;
    core::Ref<ui::View> footerContainerView_;
    core::Ref<ui::LayoutConstraint> footerHeight_;
};
