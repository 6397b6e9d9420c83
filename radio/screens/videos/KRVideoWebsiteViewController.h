#pragma once
// KRVideoWebsiteViewController: the web page of a video channel of the web
// site kind, with the loading view until the page has loaded, the no-data
// view without an address or when the page fails, and the footer player.
// While the listener scrolls the page the navigation bar hides (page pushed
// up) and comes back (pulled down). The side panel makes it:
//
//   auto screen = KRVideoWebsiteViewController::initWithVideoChannel(channel);
//
// Only http and https pages load inside the screen. A link a person clicks
// to another address the system can open (ui::Application::canOpenURL:
// mail, telephone, messages) is handed to it (ui::WebView::openOutside;
// with no program for it, the person reads "Ouverture impossible") and never
// loads here; one the site goes to by itself goes nowhere; any other scheme
// is refused. The page stays on its site's host: a move the site makes by
// itself (a refresh, a script, a redirect of it) to another host is refused
// (the web view's keepsPageOnItsHost), while the links a person clicks load
// inside wherever they lead. A load that fails after a page has loaded
// (a followed link the host refuses, a refresh to a host that does not
// answer) keeps the page shown; a load cut short by the next one is no
// failure.
//
// A page loaded inside after the channel's own (a followed link) is named
// in the bar as the menu names it when it is another channel's page (the
// studio's link to the video channel reads "Kestrel TV"), else with the
// channel's title; while the page can go back, the bar's left button goes
// back in the page in place of the menu's button, which returns with the
// channel's first page. Main thread only.

#include <string>
#include <vector>

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/web/WebView.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "radio/screens/videos/KRVideoListViewController.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/core/View.h"

class KRRadioPlayerViewController;
class KRVideoChannel;
namespace ui {
class BarButtonItem;
class Label;
class LayoutConstraint;
}  // namespace ui

class KRVideoWebsiteViewController : public KRBaseViewController,
                                     public ui::WebViewDelegate,
                                     public ui::ScrollViewDelegate {
    UI_OBJECT(KRVideoWebsiteViewController)
public:
    // The screen of `channel`, its footer playing through the player
    // controller handed.
    static core::Ref<KRVideoWebsiteViewController> initWithVideoChannel(core::Ref<KRVideoChannel> channel,
                                                                        const KRScreenDependencies& dependencies);

    const core::Ref<KRVideoChannel>& videoChannel() const { return videoChannel_; }
    const core::Ref<KRRadioPlayerViewController>& trackPlayerViewController() const {
        return trackPlayerViewController_;
    }
    // What fills the content area, of ui::ContentState: no data, loading,
    // or the page (its data).
    long dataState() const { return states_.state(); }
    void setDataState(long state) { setDataState(state, false); }
    void setDataState(long state, bool animated);
    ui::View* viewForDataState(long state) const { return states_.viewForState(state); }
    double lastOffsetY() const { return lastOffsetY_; }

    // Whether a navigation to `url` loads inside the screen (http, https).
    static bool loadsInside(const core::URL& url);
    // The bar's title for the page at `url`: the title of the stored
    // web-site channel whose address it is (this one's first), else this
    // channel's.
    std::string titleForPage(const core::URL* url) const;
    // The bar's back button in the page (the previous page), shown while
    // the page can go back.
    void backInPage(core::Object* sender);
    const core::Ref<ui::BarButtonItem>& pageBackItem() const { return pageBackItem_; }

    // ---- outlets -----------------------------------------------------------
    UI_OUTLET(ui::WebView, webView)
    UI_OUTLET(ui::View, loadingView)
    UI_OUTLET(ui::View, noDataView)
    UI_OUTLET(ui::Label, loadingLabel)
    UI_OUTLET(ui::Label, noDataViewLabel)
    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)
    UI_OUTLET(ui::LayoutConstraint, footerHeightLayoutConstraint)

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
    core::Ref<KRRadioPlayerController> radioPlayerController_;
    core::Ref<KRRadioPlayerViewController> trackPlayerViewController_;
    ui::ContentStateViews states_{ui::ContentStateNoData};
    double lastOffsetY_ = 0;
    // Whether a page has finished loading once.
    bool pageLoaded_ = false;
    // The title and the left button for the page shown.
    void showPageNavigation(ui::WebView& webView);
    core::Ref<ui::BarButtonItem> pageBackItem_;
    std::vector<core::Ref<core::Object>> leftItemsBeforeBack_;
};
