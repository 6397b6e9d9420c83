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
// Not here yet: the bar hidden while scrolling down, the share items, and
// the pushes made when the host does not answer a selection.

#include <optional>
#include <string>

#include "news/screens/base/BCBaseViewController.h"
#include "news/services/lists/BCArticleRemoteObjectController.h"
#include "news/services/lists/BCDossierRemoteObjectController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/web/WebView.h"

class BCDetailsArticleViewController;

class BCDetailsArticleViewControllerDelegate {
public:
    virtual ~BCDetailsArticleViewControllerDelegate() = default;
    virtual bool answersHandleSubscriptionForDossier() const { return true; }
    virtual void handleSubscriptionForDossier(const std::string& dossierIdentifier) {}
    virtual bool answersDidSelectArticle() const { return true; }
    virtual void didSelectArticle(BCDetailsArticleViewController& viewController,
                                  const core::Value& articleIdentifier) {}
    virtual bool answersDidSelectDossier() const { return true; }
    virtual void didSelectDossier(BCDetailsArticleViewController& viewController,
                                  const std::string& dossierIdentifier) {}
    virtual void didSucceedToSubscribeToDossier(BCDetailsArticleViewController&, const std::string&) {}
    virtual void didFailToSubscribeToDossier(BCDetailsArticleViewController&, const std::string&, core::ErrorPtr) {}
    virtual void didSucceedToUnsubscribeToDossier(BCDetailsArticleViewController&, const std::string&) {}
    virtual void didFailToUnsubscribeToDossier(BCDetailsArticleViewController&, const std::string&, core::ErrorPtr) {}
};

class BCDetailsArticleViewController : public BCBaseViewController, public ui::WebViewDelegate {
    CORE_OBJECT(BCDetailsArticleViewController)
public:
    enum DataState : long { DataStateError = 0, DataStateLoading = 1, DataStateWeb = 2 };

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
    long dataState() const { return dataState_; }
    const std::optional<std::string>& shouldScrollToId() const { return shouldScrollToId_; }

    void viewDidLoad() override;
    // Follows or stops following the dossier (as its follow state says).
    void subscribeToDossier(const std::string& dossierIdentifier);

    // ui::WebViewDelegate
    bool shouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                    ui::WebViewNavigationType type) override;
    void didFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const core::ErrorPtr& error) override;

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

    core::Ref<ui::WebView> webView() const { return webView_; }
    void setWebView(core::Ref<ui::WebView> view) { webView_ = std::move(view); }
    core::Ref<ui::View> loadingView() const { return loadingView_; }
    void setLoadingView(core::Ref<ui::View> view) { loadingView_ = std::move(view); }
    core::Ref<ui::Label> loadingLabel() const { return loadingLabel_; }
    void setLoadingLabel(core::Ref<ui::Label> label) { loadingLabel_ = std::move(label); }
    core::Ref<ui::View> errorView() const { return errorView_; }
    void setErrorView(core::Ref<ui::View> view) { errorView_ = std::move(view); }
    core::Ref<ui::Label> errorLabel() const { return errorLabel_; }
    void setErrorLabel(core::Ref<ui::Label> label) { errorLabel_ = std::move(label); }

private:
    void setDataState(long state, bool animated);
    ui::View* viewForState(long state) const;
    void showPage();
    void loadPage();
    void markRead();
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
    long dataState_ = DataStateError;
    bool markedRead_ = false;

    core::Ref<ui::WebView> webView_;
    core::Ref<ui::View> loadingView_;
    core::Ref<ui::Label> loadingLabel_;
    core::Ref<ui::View> errorView_;
    core::Ref<ui::Label> errorLabel_;
};
