#pragma once
// BCDetailsArticleViewController: one article as the HTML page of
// BCArticleHTML in a web view. A stored article with its body and a named
// dossier shows at once; otherwise the article (and its dossier, when it has
// one) is read first, behind the loading view; a failure shows the error
// view with its text. The article is marked read once per screen. The
// page's own links ("local:") open the dossier, ask the host about a
// subscription or open a related article; only http and https links leave
// for the system browser; every other scheme, form or reload is refused.
// A change of the dossier's follow state renders the page again and scrolls
// back to the dossier block. The host embeds the screen and answers
// BCDetailsArticleViewControllerDelegate.
//
//   auto page = BCDetailsArticleViewController::initWithArticle(article);
//   page->setDelegate(wrapper);
//
// While the reader flicks down the page the navigation bar hides; a flick
// back up shows it, and leaving the screen shows it again.

#include <optional>
#include <string>
#include <vector>

#include "news/screens/base/BCBaseViewController.h"
#include "news/services/lists/BCArticleRemoteObjectController.h"
#include "news/services/lists/BCDossierRemoteObjectController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/web/WebView.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"
#include "news/screens/article/BCDetailsArticleViewControllerDelegate.h"

class BCDetailsArticleViewController;

class BCDetailsArticleViewController : public BCBaseViewController,
                                       public ui::WebViewDelegate,
                                       public ui::ScrollViewDelegate {
    UI_OBJECT(BCDetailsArticleViewController)
public:
    // The content states this screen uses, of the shared ui::ContentState:
    // the page in the web view is its data.

    static core::Ref<BCDetailsArticleViewController> initWithArticle(const core::Ref<BCArticle>& article);
    static core::Ref<BCDetailsArticleViewController> initWithArticle(const core::Value& articleIdentifier,
                                                                     const core::Ref<BCInstance>& instance);
    BCDetailsArticleViewController() = default;
    ~BCDetailsArticleViewController() override;

    void setDelegate(std::weak_ptr<BCDetailsArticleViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    core::Ref<BCArticle> article() const;
    const core::Ref<BCInstance>& instance() const { return instance_; }
    long dataState() const { return states_.state(); }
    const std::optional<std::string>& shouldScrollToId() const { return shouldScrollToId_; }
    // Whether the web view finished loading the page last given to it.
    bool isPageLoaded() const { return pageLoaded_; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    // Follows or stops following the dossier (as its follow state says).
    void subscribeToDossier(const std::string& dossierIdentifier);

    // ui::WebViewDelegate
    bool shouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                    ui::WebViewNavigationType type) override;
    void didFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const core::ErrorPtr& error) override;
    // The page went away (the web engine's process ended): the error view
    // says so in the screen's words, with a button that shows it again.
    void didLosePage(ui::WebView& webView, const core::ErrorPtr& error) override;
    // The button under a lost page: the page is given to the web view again.
    void readAgain(core::Object* sender);

    // ui::ScrollViewDelegate: the bar follows the direction of a flick.
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) override;

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

    UI_OUTLET(ui::WebView, webView)
    UI_OUTLET(ui::View, loadingView)
    UI_OUTLET(ui::Label, loadingLabel)
    UI_OUTLET(ui::View, errorView)
    UI_OUTLET(ui::Label, errorLabel)
    UI_OUTLET(ui::Button, readAgainButton)

private:
    void setDataState(long state, bool animated);
    void showPage();
    void loadPage();
    void reloadPageKeepingPlace();
    void markRead();
    void readFollowedDossiers();
    void selectArticle(const core::Value& articleIdentifier);
    void selectDossier(const std::string& dossierIdentifier);
    void fail(const std::string& text);
    void registerForUserObservance();
    void unRegisterForUserObservance();
    std::optional<core::URL> pageBaseURL() const;

    std::weak_ptr<BCDetailsArticleViewControllerDelegate> delegate_;
    core::Ref<BCInstance> instance_;
    core::Ref<BCArticleRemoteObjectController> articleController_;
    core::Ref<BCDossierRemoteObjectController> dossierController_;
    core::Ref<core::Object> observedDossier_;
    std::optional<std::string> shouldScrollToId_;
    // Where the reader was on the page rendered afresh (its vertical offset).
    std::optional<long> placeToRestore_;
    // Loading, the page (data) or the error, each with its view; nothing
    // shows before the first state is set.
    ui::ContentStateViews states_{ui::ContentStateError};
    double dragStartOffset_ = 0;
    bool markedRead_ = false;
    bool followedDossiersAsked_ = false;
    core::NotificationCenter::Token loginToken_;
    bool pageLoaded_ = false;
};
