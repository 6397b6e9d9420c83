#pragma once
// BCSettingsViewController: the news kit's account settings: log out,
// delete the account after a confirmation sheet, and ask the host for the
// change-password screen. After a logout or a deletion an alert says so and
// the navigation controller goes back to its root.
//
//   auto settings = BCSettingsViewController::initWithInstance(instance);
//   settings->setDelegate(host);
//
// The deletion is sent once: from the confirmation until its answer the
// delete button is inactive and a second confirmation sends nothing. The
// sheet's red button is "Annuler", which cancels. Main thread only.

#include <memory>
#include <vector>

#include "news/screens/base/BCBaseViewController.h"
#include "news/services/model/BCInstance.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/sheets/ActionSheet.h"
#include "platform/ui/nib/Outlet.h"
#include "news/screens/settings/BCSettingsViewControllerDelegate.h"

class BCSettingsViewController;

class BCSettingsViewController : public BCBaseViewController {
    UI_OBJECT(BCSettingsViewController)
public:
    static core::Ref<BCSettingsViewController> initWithInstance(core::Ref<BCInstance> instance);
    BCSettingsViewController() = default;

    void setDelegate(std::weak_ptr<BCSettingsViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const core::Ref<BCInstance>& instance() const { return instance_; }
    // The confirmation sheet while it is kept (from the delete tap on).
    const core::Ref<ui::ActionSheet>& actionSheet() const { return actionSheet_; }
    const std::vector<core::Ref<ui::Layer>>& bottomBorders() const { return bottomBorders_; }
    bool isDeleting() const { return deleting_; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void disconnect(core::Object* sender);
    void deleteAccount(core::Object* sender);
    void changePassword(core::Object* sender);
    // Sends the deletion (once while one runs).
    void deleteAccountConfirmed();

    std::vector<core::Ref<ui::Button>> allButtons() const { return allButtons_; }
    void setAllButtons(std::vector<core::Ref<ui::Button>> buttons) { allButtons_ = std::move(buttons); }
    UI_OUTLET(ui::Button, disconnectButton)
    UI_OUTLET(ui::Button, deleteAccountButton)
    UI_OUTLET(ui::Button, changePasswordButton)

private:
    void deletionDidComplete(bool success, const core::ErrorPtr& error);
    void showAlertAndPopToRoot(const std::string& title, const std::string& message);

    core::Ref<BCInstance> instance_;
    std::weak_ptr<BCSettingsViewControllerDelegate> delegate_;
    core::Ref<ui::ActionSheet> actionSheet_;
    std::vector<core::Ref<ui::Layer>> bottomBorders_;
    bool deleting_ = false;

    std::vector<core::Ref<ui::Button>> allButtons_;
};
