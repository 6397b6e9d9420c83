#pragma once
// BCBrivoDetailsArticleViewController: the kit's own article page around
// BCDetailsArticleViewController: the site's logo as its title, the share
// and comments buttons, an ad banner at its foot while one is loaded (the
// footer is 0 high otherwise), and the sign-in asked before a dossier is
// followed. A tapped related article or dossier opens in new kit wrappers.
//
//   auto page = BCBrivoDetailsArticleViewController::initWithArticle(article);
//   navigation->pushViewController(page, true);
//
// Main thread only.

#include "libs/ads/AdView.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/account/BCBrivoLoginViewController.h"
#include "news/screens/article/BCDetailsArticleViewController.h"
#include "news/screens/base/BCBaseViewController.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCBrivoDetailsArticleViewController : public BCBaseViewController,
                                            public BCDetailsArticleViewControllerDelegate,
                                            public BCBrivoLoginViewControllerDelegate,
                                            public ads::AdViewDelegate {
    UI_OBJECT(BCBrivoDetailsArticleViewController)
public:
    static constexpr double BannerHeight = 53.0;
    static constexpr double FooterAnimationDuration = 0.3;

    static core::Ref<BCBrivoDetailsArticleViewController> initWithArticle(const core::Ref<BCArticle>& article);
    static core::Ref<BCBrivoDetailsArticleViewController> initWithArticle(const core::Value& articleIdentifier,
                                                                          const core::Ref<BCInstance>& instance);
    BCBrivoDetailsArticleViewController() = default;
    ~BCBrivoDetailsArticleViewController() override;

    const core::Ref<BCDetailsArticleViewController>& detailsArticleViewController() const { return details_; }
    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<ads::BannerView>& adBanner() const { return adBanner_; }
    const core::Ref<RIRemoteController>& remoteImageController() const { return remoteImageController_; }
    bool isDisplayingAdBanner() const { return displayingAdBanner_; }

    void viewDidLoad() override;
    void openShare(core::Object* sender);
    void openComments(core::Object* sender);

    // BCDetailsArticleViewControllerDelegate: the subscription (after the
    // sign-in) and the selections, which open kit wrappers.
    bool answersHandleSubscriptionForDossier() const override { return true; }
    void handleSubscriptionForDossier(const std::string& dossierIdentifier) override;
    bool answersDidSelectArticle() const override { return true; }
    bool answersDidSelectDossier() const override { return true; }
    void didSelectArticle(BCDetailsArticleViewController&, const core::Value& articleIdentifier) override;
    void didSelectDossier(BCDetailsArticleViewController&, const std::string& dossierIdentifier) override;
    // BCBrivoLoginViewControllerDelegate: the login is dismissed, nothing more.
    bool answersDidLogin() const override { return true; }
    void didLogin(BCBrivoLoginViewController&, const core::Ref<BCUser>&) override { BCDismissPresented(*this, true); }
    bool answersDidCancel() const override { return true; }
    void didCancel(BCBrivoLoginViewController&) override { BCDismissPresented(*this, true); }
    // ads::AdViewDelegate
    void adViewDidLoad(ads::AdView& adView) override;
    void adViewDidFailToLoad(ads::AdView& adView, const core::ErrorPtr& error) override;
    void adViewDidDisappear(ads::AdView& adView) override;

    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)
    UI_OUTLET(ui::LayoutConstraint, footerHeightLayoutConstraint)

private:
    void setFooterHeight(double height);

    core::Ref<BCDetailsArticleViewController> details_;
    core::Ref<BCInstance> instance_;
    core::Ref<ads::BannerView> adBanner_;
    core::Ref<RIRemoteController> remoteImageController_;
    bool displayingAdBanner_ = false;
};
