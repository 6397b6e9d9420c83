#pragma once
// BCResetPasswordViewController: the news kit's form for a forgotten
// password: one user name field, prefilled with the name typed on the login
// form, and a button that asks the news service to e-mail a new password
// (BCClient::resetPassword). Success is confirmed in an alert and told to
// the delegate; a failure shows in the error label for 3 s: the service's
// own message when it refuses the reset, else a generic text.
//
//   auto reset = BCResetPasswordViewController::initWithInstance(instance);
//   reset->setOriginalUsername(login->username());
//   reset->setDelegate(host);
//
// While a request runs the reset button is inactive and a second reset
// sends nothing. Main thread only.
//
// Before its view loads only the keyboard's notifications and `username`
// (empty then) may run: each checks isViewLoaded() once; every other member
// runs with its outlets there.

#include <memory>
#include <string>
#include <vector>

#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/services/model/BCInstance.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"
#include "news/screens/account/BCResetPasswordViewControllerDelegate.h"

class BCResetPasswordViewController;

class BCResetPasswordViewController : public BCBaseViewController, public ui::TextFieldDelegate {
    UI_OBJECT(BCResetPasswordViewController)
public:
    static core::Ref<BCResetPasswordViewController> initWithInstance(core::Ref<BCInstance> instance);
    BCResetPasswordViewController() = default;
    ~BCResetPasswordViewController() override;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    void setDelegate(std::weak_ptr<BCResetPasswordViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    // Read once, when the view loads.
    const std::string& originalUsername() const { return originalUsername_; }
    void setOriginalUsername(std::string username) { originalUsername_ = std::move(username); }
    std::string username() const;
    bool canReset() const;
    bool isResetting() const { return resetting_; }

    void viewDidLoad() override;
    // The name field takes the keyboard as the form appears, as the login's
    // fields do (again once it has appeared, when it was not in the window
    // yet): what the person types goes into it at once.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void reset(core::Object* sender);
    void cancel(core::Object* sender);
    void updateResetButtonState();

    bool shouldReturn(ui::TextField& textField) override;
    bool shouldChangeCharactersInRange(ui::TextField& textField, ui::TextRange range,
                                       const std::string& replacement) override;

    UI_OUTLET(ui::ScrollView, scrollView)
    UI_OUTLET(ui::View, contentView)
    UI_OUTLET(ui::Label, headerLabel)
    UI_OUTLET(ui::ImageView, headerImageView)
    UI_OUTLET(RIRemoteController, remoteImageController)
    UI_OUTLET(ui::TextField, usernameTextField)
    UI_OUTLET(ui::Button, resetPasswordButton)
    UI_OUTLET(ui::Button, cancelButton)
    UI_OUTLET(ui::ActivityIndicatorView, activityIndicator)
    UI_OUTLET(ui::Label, errorLabel)
    std::vector<core::Ref<ui::Label>> allLabels() const { return allLabels_; }
    void setAllLabels(std::vector<core::Ref<ui::Label>> labels) { allLabels_ = std::move(labels); }

private:
    void keyboardDidShow(const core::Notification& notification);
    void keyboardWillBeHidden(const core::Notification& notification);
    void resetDidComplete(bool success, const core::ErrorPtr& error);
    void showErrorLabel(const std::string& text);
    void hideErrorLabel();

    core::Ref<BCInstance> instance_;
    std::weak_ptr<BCResetPasswordViewControllerDelegate> delegate_;
    std::string originalUsername_;
    std::vector<core::NotificationCenter::Token> tokens_;
    bool resetting_ = false;

    std::vector<core::Ref<ui::Label>> allLabels_;
};
