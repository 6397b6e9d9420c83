#pragma once
// BCChangePasswordViewController: the news kit's form for changing the
// signed-in reader's password: the current password, the wanted one and its
// confirmation, three secure entries. When the two new entries match
// exactly it sends BCClient::updatePassword, confirms success in an alert
// and tells its delegate; a mismatch, a refusal (the service's own message)
// or a failure (a generic text) shows in the error label for 3 s.
//
//   auto change = BCChangePasswordViewController::initWithInstance(instance);
//   change->setDelegate(host);
//
// While a request runs the change button is inactive and a second change
// sends nothing. The passwords go to the client only. Main thread only.
//
// Before its view loads only the keyboard's notifications and `change` (an
// action, then nothing) may run: each checks isViewLoaded() once; every
// other member runs with its outlets there.

#include <memory>
#include <string>
#include <vector>

#include "news/screens/base/BCBaseViewController.h"
#include "news/services/model/BCInstance.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"
#include "news/screens/account/BCChangePasswordViewControllerDelegate.h"

class BCChangePasswordViewController;

class BCChangePasswordViewController : public BCBaseViewController, public ui::TextFieldDelegate {
    UI_OBJECT(BCChangePasswordViewController)
public:
    static core::Ref<BCChangePasswordViewController> initWithInstance(core::Ref<BCInstance> instance);
    BCChangePasswordViewController() = default;
    ~BCChangePasswordViewController() override;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    void setDelegate(std::weak_ptr<BCChangePasswordViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // Whether the three fields hold text.
    bool canChange() const;
    bool isChanging() const { return changing_; }

    void viewDidLoad() override;
    // The current password's field takes the keyboard as the form appears
    // (again once it has appeared, when it was not in the window yet and no
    // field has the keyboard): what the person types goes into it at once.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void change(core::Object* sender);
    void cancel(core::Object* sender);
    void updateChangeButtonState();

    bool shouldReturn(ui::TextField& textField) override;
    bool shouldChangeCharactersInRange(ui::TextField& textField, ui::TextRange range,
                                       const std::string& replacement) override;

    UI_OUTLET(ui::ScrollView, scrollView)
    UI_OUTLET(ui::View, contentView)
    UI_OUTLET(ui::TextField, oldPasswordTextField)
    UI_OUTLET(ui::TextField, wantedPasswordTextField)
    UI_OUTLET(ui::TextField, confirmedPasswordTextField)
    UI_OUTLET(ui::Button, changePasswordButton)
    UI_OUTLET(ui::Button, cancelButton)
    UI_OUTLET(ui::ActivityIndicatorView, activityIndicator)
    UI_OUTLET(ui::Label, errorLabel)
    std::vector<core::Ref<ui::Label>> allLabels() const { return allLabels_; }
    void setAllLabels(std::vector<core::Ref<ui::Label>> labels) { allLabels_ = std::move(labels); }

private:
    void keyboardDidShow(const core::Notification& notification);
    void keyboardWillBeHidden(const core::Notification& notification);
    void changeDidComplete(bool success, const core::ErrorPtr& error);
    void showErrorLabel(const std::string& text);
    void hideErrorLabel();

    core::Ref<BCInstance> instance_;
    std::weak_ptr<BCChangePasswordViewControllerDelegate> delegate_;
    std::vector<core::NotificationCenter::Token> tokens_;
    bool changing_ = false;

    std::vector<core::Ref<ui::Label>> allLabels_;
};
