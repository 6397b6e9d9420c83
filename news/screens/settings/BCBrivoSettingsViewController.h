#pragma once
// BCBrivoSettingsViewController: the kit's own settings page, titled
// "Paramètres": the settings screen embedded; the change of password opens
// the kit's change-password page. No footer.

#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/settings/BCSettingsViewController.h"
#include "platform/ui/core/LayoutConstraint.h"

class BCBrivoSettingsViewController : public BCBaseViewController, public BCSettingsViewControllerDelegate {
    CORE_OBJECT(BCBrivoSettingsViewController)
public:
    static core::Ref<BCBrivoSettingsViewController> initWithInstance(core::Ref<BCInstance> instance);
    BCBrivoSettingsViewController() = default;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<BCSettingsViewController>& settingsViewController() const { return settings_; }

    void viewDidLoad() override;
    bool answersDidSelectChangePassword() const override { return true; }
    void didSelectChangePassword(BCSettingsViewController&) override;

#define BC_OUTLET(Type, name, Name)                  \
    core::Ref<Type> name() const { return name##_; } \
    void set##Name(core::Ref<Type> value) { name##_ = std::move(value); }
    BC_OUTLET(ui::View, contentContainerView, ContentContainerView)
    BC_OUTLET(ui::View, footerContainerView, FooterContainerView)
    BC_OUTLET(ui::LayoutConstraint, footerHeightLayoutConstraint, FooterHeightLayoutConstraint)
#undef BC_OUTLET

private:
    core::Ref<BCInstance> instance_;
    core::Ref<BCSettingsViewController> settings_;
    core::Ref<ui::View> contentContainerView_;
    core::Ref<ui::View> footerContainerView_;
    core::Ref<ui::LayoutConstraint> footerHeightLayoutConstraint_;
};
