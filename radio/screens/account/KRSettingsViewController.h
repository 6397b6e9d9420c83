#pragma once
// KRSettingsViewController: the radio's settings: the news kit's settings
// above the footer player, titled "PARAMÈTRES"; it opens the
// change-password screen.

#include "news/screens/settings/BCSettingsViewController.h"
#include "radio/screens/base/KRBaseViewController.h"

class KRRadioPlayerViewController;

class KRSettingsViewController : public KRBaseViewController, public BCSettingsViewControllerDelegate {
    CORE_OBJECT(KRSettingsViewController)
public:
    static core::Ref<KRSettingsViewController> initWithInstance(core::Ref<BCInstance> instance);
    ~KRSettingsViewController() override;
    void viewDidLoad() override;
    bool answersDidSelectChangePassword() const override { return true; }
    void didSelectChangePassword(BCSettingsViewController&) override;
    const core::Ref<BCSettingsViewController>& settingsViewController() const { return settings_; }
    core::Ref<ui::View> contentContainerView() const { return contentContainerView_.lock(); }
    void setContentContainerView(core::Ref<ui::View> view) { contentContainerView_ = view; }
    core::Ref<ui::View> footerContainerView() const { return footerContainerView_.lock(); }
    void setFooterContainerView(core::Ref<ui::View> view) { footerContainerView_ = view; }

private:
    core::Ref<BCInstance> instance_;
    core::Ref<BCSettingsViewController> settings_;
    core::Ref<KRRadioPlayerViewController> player_;
    core::WeakRef<ui::View> contentContainerView_;
    core::WeakRef<ui::View> footerContainerView_;
};
