#pragma once
// KRSettingsViewController: the radio's settings: the news kit's settings
// above the footer player, titled "PARAMÈTRES"; it opens the
// change-password screen. The footer plays through the player controller it
// is handed, which it hands on.

#include "news/screens/base/BCKitScreenPage.h"
#include "news/screens/settings/BCSettingsViewController.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class KRRadioPlayerViewController;

class KRSettingsViewController : public BCKitScreenPage<KRBaseViewController, BCSettingsViewController>,
                                 public BCSettingsViewControllerDelegate {
    UI_OBJECT(KRSettingsViewController)
public:
    static core::Ref<KRSettingsViewController> initWithInstance(core::Ref<BCInstance> instance,
                                                                const KRScreenDependencies& dependencies);
    void viewDidLoad() override;
    bool answersDidSelectChangePassword() const override { return true; }
    void didSelectChangePassword(BCSettingsViewController&) override;
    const core::Ref<BCSettingsViewController>& settingsViewController() const { return screen_; }
    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)

private:
    core::Ref<KRRadioPlayerViewController> player_;
    KRScreenDependencies dependencies_;
};
