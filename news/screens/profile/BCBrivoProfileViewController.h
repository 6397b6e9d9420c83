#pragma once
// BCBrivoProfileViewController: the kit's own profile page: the profile with
// its header embedded, a settings button, a chosen dossier opened in the
// kit's dossier page (its articles opening in the page that the maker
// handed here makes), and the header's profile button, which returns to the
// root of the navigation stack and asks the home pager for the reader's own
// feed ("diz.tenvora.BCInstancesGoToMyInstanceNotification"). No footer.

#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/base/BCKitScreens.h"
#include "news/screens/profile/BCProfileHeaderViewController.h"
#include "news/screens/profile/BCProfileViewController.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCBrivoProfileViewController : public BCBaseViewController,
                                     public BCProfileHeaderViewControllerDelegate,
                                     public BCProfileViewControllerDelegate,
                                     public BCProfileViewControllerDataSource {
    UI_OBJECT(BCBrivoProfileViewController)
public:
    static constexpr const char* GoToMyInstanceNotification = "diz.tenvora.BCInstancesGoToMyInstanceNotification";

    static core::Ref<BCBrivoProfileViewController> initWithUser(core::Ref<BCUser> user, core::Ref<BCInstance> instance,
                                                                BCKitScreens::ArticleMaker openArticle);
    BCBrivoProfileViewController() = default;
    ~BCBrivoProfileViewController() override;

    const core::Ref<BCUser>& user() const { return user_; }
    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<BCProfileViewController>& profileViewController() const { return profile_; }
    const core::Ref<BCProfileHeaderViewController>& profileHeaderViewController() const { return header_; }

    void viewDidLoad() override;
    void showSettings(core::Object* sender);

    bool answersHeaderViewController() const override { return true; }
    core::Ref<ui::ViewController> headerViewControllerForProfileViewController(BCProfileViewController&) override;
    bool answersDidSelectDossier() const override { return true; }
    void didSelectDossier(BCProfileViewController&, const core::Ref<BCDossier>& dossier) override;
    bool answersDidTapProfileButton() const override { return true; }
    void didTapProfileButton(BCProfileHeaderViewController&, ui::Button* button) override;

    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)
    UI_OUTLET(ui::LayoutConstraint, footerHeightLayoutConstraint)

private:
    core::Ref<BCUser> user_;
    core::Ref<BCInstance> instance_;
    BCKitScreens::ArticleMaker openArticle_;
    core::Ref<BCProfileViewController> profile_;
    core::Ref<BCProfileHeaderViewController> header_;
};
