#pragma once
// BCBrivoListArticlesViewController: the kit's own page for one news
// instance, the root of that instance's page in the kit's home pager. It
// embeds the article list (BCListArticlesViewController), shows in the bar
// the instance's logo (its name for the user's own feed, an instance
// without a media host, and a logo that has no picture once its load is
// over; a media host or logo address that reaches the instance after the
// page was made shows the logo then) above dots telling which page of the
// pager this is,
// offers the profile and search buttons, opens tapped articles and the
// profile with the makers it is handed (the kit's article and profile
// pages, BCKitScreens), and shows an ad banner in its footer while one is
// loaded (the footer is 0 high otherwise).
//
//   auto page = BCBrivoListArticlesViewController::initWithInstance(instance, BCShellScreens());
//
// Main thread only.

#include "libs/ads/AdView.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/account/BCBrivoLoginViewController.h"
#include "news/screens/articles/BCListArticlesViewController.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/base/BCKitScreens.h"
#include "news/services/lists/BCInstancesArrayController.h"
#include "news/screens/search/BCSearchViewController.h"
#include "news/services/model/BCInstance.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCBrivoListArticlesViewController : public BCBaseViewController,
                                          public BCListArticlesViewControllerDelegate,
                                          public BCSearchViewControllerDelegate,
                                          public BCBrivoLoginViewControllerDelegate,
                                          public ads::AdViewDelegate {
    UI_OBJECT(BCBrivoListArticlesViewController)
public:
    static constexpr double BannerHeight = 53.0;
    static constexpr double FooterAnimationDuration = 0.3;

    static core::Ref<BCBrivoListArticlesViewController> initWithInstance(core::Ref<BCInstance> instance,
                                                                         BCKitScreens screens);
    BCBrivoListArticlesViewController() = default;
    ~BCBrivoListArticlesViewController() override;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<BCInstancesArrayController>& instancesArrayController() const { return instances_; }
    const core::Ref<ui::View>& titleView();
    const core::Ref<ui::PageControl>& pageControl() const { return pageControl_; }
    const core::Ref<RIRemoteController>& remoteImageController() const { return remoteImageController_; }
    // The instance's name in the title view (hidden while its logo shows or loads).
    const core::Ref<ui::Label>& titleNameLabel() const { return titleNameLabel_; }
    const core::Ref<BCListArticlesViewController>& listArticlesViewController() const { return list_; }
    const core::Ref<ads::BannerView>& adBanner() const { return adBanner_; }
    bool isDisplayingAdBanner() const { return displayingAdBanner_; }

    void viewDidLoad() override;
    void search(core::Object* sender);
    void openProfile(core::Object* sender);

    const core::Ref<BCSearchViewController>& searchViewController() const { return search_; }

    // BCListArticlesViewControllerDelegate and BCSearchViewControllerDelegate
    bool answersDidSelectArticle() const override { return true; }
    void didSelectArticle(BCListArticlesViewController& viewController, const core::Ref<BCArticle>& article) override;
    void didSelectArticle(BCSearchViewController& viewController, const core::Ref<BCArticle>& article) override;
    // The user's feed with nobody signed in: its "SE CONNECTER" opens the
    // kit's login, which closes after a login with the feed reloaded.
    bool answersShouldLogin() const override { return true; }
    void shouldLogin(BCListArticlesViewController& viewController) override;
    bool answersDidCancelSearchViewController() const override { return true; }
    void didCancelSearchViewController(BCSearchViewController& viewController) override;
    // BCBrivoLoginViewControllerDelegate: the profile after a login that the
    // profile button asked for.
    bool answersDidLogin() const override { return true; }
    void didLogin(BCBrivoLoginViewController&, const core::Ref<BCUser>& user) override;
    bool answersDidCancel() const override { return true; }
    void didCancel(BCBrivoLoginViewController&) override;
    // ads::AdViewDelegate
    void adViewDidLoad(ads::AdView& adView) override;
    void adViewDidFailToLoad(ads::AdView& adView, const core::ErrorPtr& error) override;
    void adViewDidDisappear(ads::AdView& adView) override;

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)
    UI_OUTLET(ui::LayoutConstraint, footerHeightLayoutConstraint)

private:
    void setFooterHeight(double height);
    void presentLogin(bool thenProfile);
    // Pushes `page` (made by one of the makers) on the navigation stack.
    void push(const core::Ref<ui::ViewController>& page);
    // The name shows where the logo has no picture and is not loading one.
    void updateTitleName();
    // The logo in the title view once the instance has a media host (made
    // then, whenever that is), loading the instance's logo address.
    void showTitleLogo();

    core::Ref<BCInstance> instance_;
    BCKitScreens screens_;
    core::Ref<BCInstancesArrayController> instances_;
    core::Ref<ui::View> titleView_;
    core::Ref<ui::PageControl> pageControl_;
    core::Ref<RIRemoteController> remoteImageController_;
    core::Ref<ui::ImageView> titleLogoView_;
    core::Ref<ui::Label> titleNameLabel_;
    core::Ref<BCListArticlesViewController> list_;
    core::Ref<BCSearchViewController> search_;
    core::Ref<ads::BannerView> adBanner_;
    bool displayingAdBanner_ = false;
    // Whether the login shown leads on to the profile.
    bool profileAfterLogin_ = false;
    // Whether the instance's media host and logo address are observed.
    bool observingLogoSource_ = false;
};
