/*
 * Declares the page class, which derives from the kit page template over a base view controller
 * and the settings screen and also serves as that screen's settings delegate, so a change-password
 * tap on the embedded screen reaches this page.
 */
#pragma once
// BCBrivoSettingsViewController: the kit's own settings page, titled
// "Paramètres": the settings screen embedded; the change of password opens
// the kit's change-password page. No footer.

#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/base/BCKitScreenPage.h"
#include "news/screens/settings/BCSettingsViewController.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCBrivoSettingsViewController : public BCKitScreenPage<BCBaseViewController, BCSettingsViewController>,
                                      public BCSettingsViewControllerDelegate {
    UI_OBJECT(BCBrivoSettingsViewController)
public:
    static core::Ref<BCBrivoSettingsViewController> initWithInstance(core::Ref<BCInstance> instance);
    BCBrivoSettingsViewController() = default;

    // The embedded settings screen, held by the page template in screen_.
    const core::Ref<BCSettingsViewController>& settingsViewController() const { return screen_; }

    void viewDidLoad() override;
    // Returning true is what lets BCSettingsViewController::changePassword forward its tap to
    // didSelectChangePassword.
    bool answersDidSelectChangePassword() const override { return true; }
    void didSelectChangePassword(BCSettingsViewController&) override;

    // Outlets filled from the nib; viewDidLoad embeds the screen in contentContainerView and
    // zeroes footerHeightLayoutConstraint.
    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)
    UI_OUTLET(ui::LayoutConstraint, footerHeightLayoutConstraint)
};
