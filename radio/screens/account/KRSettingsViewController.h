#pragma once
// KRSettingsViewController: the radio's settings: the news kit's settings
// above the footer player, titled "PARAMÈTRES"; it opens the
// change-password screen.

#include "news/screens/settings/BCSettingsViewController.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class KRRadioPlayerViewController;

class KRSettingsViewController : public KRBaseViewController, public BCSettingsViewControllerDelegate {
    UI_OBJECT(KRSettingsViewController)
public:
    static core::Ref<KRSettingsViewController> initWithInstance(core::Ref<BCInstance> instance);
    ~KRSettingsViewController() override;
    void viewDidLoad() override;
    bool answersDidSelectChangePassword() const override { return true; }
    void didSelectChangePassword(BCSettingsViewController&) override;
    const core::Ref<BCSettingsViewController>& settingsViewController() const { return settings_; }
    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)

private:
    core::Ref<BCInstance> instance_;
    core::Ref<BCSettingsViewController> settings_;
    core::Ref<KRRadioPlayerViewController> player_;
};
