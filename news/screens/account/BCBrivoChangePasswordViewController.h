#pragma once
// BCBrivoChangePasswordViewController: the kit's own wrapper of its change
// form, pushed by the settings wrapper under the title "Paramètres" with a
// back button; it pops itself when the change is done or cancelled. The kit
// has no footer player: the footer takes no height. Portrait only.
//
//   auto change = BCBrivoChangePasswordViewController::initWithInstance(instance);
//   navigationController()->pushViewController(change, true);

#include "news/screens/account/BCChangePasswordViewController.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/base/BCKitScreenPage.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/core/View.h"
#include "platform/ui/nib/Outlet.h"

class BCBrivoChangePasswordViewController
    : public BCKitScreenPage<BCBaseViewController, BCChangePasswordViewController>,
      public BCChangePasswordViewControllerDelegate {
    UI_OBJECT(BCBrivoChangePasswordViewController)
public:
    static core::Ref<BCBrivoChangePasswordViewController> initWithInstance(core::Ref<BCInstance> instance);
    BCBrivoChangePasswordViewController() = default;

    const core::Ref<BCChangePasswordViewController>& changePasswordViewController() const { return screen_; }

    void viewDidLoad() override;
    bool shouldAutorotate() const { return false; }

    bool answersDidCancel() const override { return true; }
    void didCancel(BCChangePasswordViewController&) override;
    bool answersDidChangePassword() const override { return true; }
    void didChangePassword(BCChangePasswordViewController&) override;

    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)
    UI_OUTLET(ui::LayoutConstraint, footerHeightLayoutConstraint)
};
