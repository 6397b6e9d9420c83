#pragma once
// BCBrivoProfileViewController: the kit's own profile page: the profile with
// its header embedded, a settings button, a chosen dossier opened in the
// kit's dossier page, and the header's profile button, which returns to the
// root of the navigation stack and asks the home pager for the reader's own
// feed ("diz.tenvora.BCInstancesGoToMyInstanceNotification"). No footer.

#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/profile/BCProfileHeaderViewController.h"
#include "news/screens/profile/BCProfileViewController.h"
#include "platform/ui/core/LayoutConstraint.h"

class BCBrivoProfileViewController : public BCBaseViewController,
                                     public BCProfileHeaderViewControllerDelegate,
                                     public BCProfileViewControllerDelegate,
                                     public BCProfileViewControllerDataSource {
    CORE_OBJECT(BCBrivoProfileViewController)
public:
    static constexpr const char* GoToMyInstanceNotification = "diz.tenvora.BCInstancesGoToMyInstanceNotification";

    static core::Ref<BCBrivoProfileViewController> initWithUser(core::Ref<BCUser> user, core::Ref<BCInstance> instance);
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

#define BC_OUTLET(Type, name, Name)                  \
    core::Ref<Type> name() const { return name##_; } \
    void set##Name(core::Ref<Type> value) { name##_ = std::move(value); }
    BC_OUTLET(ui::View, contentContainerView, ContentContainerView)
    BC_OUTLET(ui::View, footerContainerView, FooterContainerView)
    BC_OUTLET(ui::LayoutConstraint, footerHeightLayoutConstraint, FooterHeightLayoutConstraint)
#undef BC_OUTLET

private:
    core::Ref<BCUser> user_;
    core::Ref<BCInstance> instance_;
    core::Ref<BCProfileViewController> profile_;
    core::Ref<BCProfileHeaderViewController> header_;
    core::Ref<ui::View> contentContainerView_;
    core::Ref<ui::View> footerContainerView_;
    core::Ref<ui::LayoutConstraint> footerHeightLayoutConstraint_;
};
