#pragma once
// KRDetailsArticleViewController: the radio's article page. It embeds the
// news kit's article page above the footer player, gives the share and
// comments bar buttons, sends the page tag "details_article" (level 2 "7")
// at every appearance, opens related articles and dossiers in radio
// wrappers and asks the reader to sign in before a follow. Its footer plays
// through the player controller it is handed, which it hands on to the
// pages it opens.
//
//   auto page = KRDetailsArticleViewController::initWithArticle(article, dependencies_);
//   auto page = KRDetailsArticleViewController::initWithArticle(core::Value(9001), instance, dependencies_);
//
// An article whose thema (or instance) is unknown still makes a page (with
// no instance). The comments opened before the page has read its article
// get the article: the wrapper reads it first.

#include "news/screens/article/BCDetailsArticleViewController.h"
#include "radio/screens/account/KRLoginViewControllerDelegate.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCArticle;
class BCInstance;
class BCArticleRemoteObjectController;
class KRRadioPlayerViewController;

class KRDetailsArticleViewController : public KRBaseViewController,
                                       public BCDetailsArticleViewControllerDelegate,
                                       public KRLoginViewControllerDelegate {
    UI_OBJECT(KRDetailsArticleViewController)
public:
    static core::Ref<KRDetailsArticleViewController> initWithArticle(const core::Ref<BCArticle>& article,
                                                                     const KRScreenDependencies& dependencies);
    static core::Ref<KRDetailsArticleViewController> initWithArticle(const core::Value& articleIdentifier,
                                                                     const core::Ref<BCInstance>& instance,
                                                                     const KRScreenDependencies& dependencies);
    ~KRDetailsArticleViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void openShare(core::Object* sender);
    void openComments(core::Object* sender);

    // BCDetailsArticleViewControllerDelegate (the page calls only what is answered)
    bool answersHandleSubscriptionForDossier() const override { return true; }
    void handleSubscriptionForDossier(const std::string& dossierIdentifier) override;
    bool answersDidSelectArticle() const override { return true; }
    void didSelectArticle(BCDetailsArticleViewController& viewController,
                          const core::Value& articleIdentifier) override;
    bool answersDidSelectDossier() const override { return true; }
    void didSelectDossier(BCDetailsArticleViewController& viewController,
                          const std::string& dossierIdentifier) override;
    // KRLoginViewControllerDelegate
    void loginViewControllerDidLogin(KRLoginViewController& login, const core::Ref<BCUser>& user) override;
    void loginViewControllerDidCancel(KRLoginViewController& login) override;

    const core::Ref<BCDetailsArticleViewController>& detailsArticleViewController() const { return page_; }
    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<KRRadioPlayerViewController>& trackPlayerViewController() const { return player_; }
    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)

private:
    void pushComments(const core::Ref<BCArticle>& article);

    core::Ref<BCDetailsArticleViewController> page_;
    core::Ref<BCInstance> instance_;
    core::Value articleIdentifier_;
    core::Ref<KRRadioPlayerViewController> player_;
    core::Ref<BCArticleRemoteObjectController> commentsArticleReader_;
    KRScreenDependencies dependencies_;
};
