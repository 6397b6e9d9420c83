#pragma once
// KRChangePasswordViewController: the radio's change-password screen: the
// news kit's form above the footer player, titled "MON MOT DE PASSE"; a
// change or a cancel pops it. The footer plays through the player
// controller it is handed.

#include "news/screens/account/BCChangePasswordViewController.h"
#include "news/screens/base/BCKitScreenPage.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class KRRadioPlayerViewController;

class KRChangePasswordViewController : public BCKitScreenPage<KRBaseViewController, BCChangePasswordViewController>,
                                       public BCChangePasswordViewControllerDelegate {
    UI_OBJECT(KRChangePasswordViewController)
public:
    static core::Ref<KRChangePasswordViewController> initWithInstance(core::Ref<BCInstance> instance,
                                                                      const KRScreenDependencies& dependencies);
    void viewDidLoad() override;
    bool answersDidCancel() const override { return true; }
    void didCancel(BCChangePasswordViewController&) override;
    bool answersDidChangePassword() const override { return true; }
    void didChangePassword(BCChangePasswordViewController&) override;
    const core::Ref<BCChangePasswordViewController>& changePasswordViewController() const { return screen_; }
    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)

private:
    core::Ref<KRRadioPlayerViewController> player_;
    KRScreenDependencies dependencies_;
};
