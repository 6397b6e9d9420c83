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
// The current password's field takes the keyboard as the form appears:
// what the person types goes into it at once. What the three forms share is
// BCAccountForm's. Before its view loads only the keyboard's notifications
// and `change` (an action, then nothing) may run: each checks isViewLoaded()
// once; every other member runs with its outlets there.

#include <memory>
#include <string>
#include <vector>

#include "news/screens/account/BCAccountForm.h"
#include "news/screens/account/BCChangePasswordViewControllerDelegate.h"

class BCChangePasswordViewController : public BCAccountForm {
    UI_OBJECT(BCChangePasswordViewController)
public:
    static core::Ref<BCChangePasswordViewController> initWithInstance(core::Ref<BCInstance> instance);
    BCChangePasswordViewController() = default;

    void setDelegate(std::weak_ptr<BCChangePasswordViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // Whether the three fields hold text.
    bool canChange() const;
    bool isChanging() const { return changing_; }

    void viewDidLoad() override;

    void change(core::Object* sender);
    void cancel(core::Object* sender);
    void updateChangeButtonState();

    bool shouldReturn(ui::TextField& textField) override;

    UI_OUTLET(ui::TextField, oldPasswordTextField)
    UI_OUTLET(ui::TextField, wantedPasswordTextField)
    UI_OUTLET(ui::TextField, confirmedPasswordTextField)
    UI_OUTLET(ui::Button, changePasswordButton)

protected:
    std::vector<core::Ref<ui::TextField>> fields() const override {
        return {oldPasswordTextField_, wantedPasswordTextField_, confirmedPasswordTextField_};
    }
    const core::Ref<ui::TextField>& firstField() const override { return oldPasswordTextField_; }

private:
    void changeDidComplete(bool success, const core::ErrorPtr& error);

    std::weak_ptr<BCChangePasswordViewControllerDelegate> delegate_;
    bool changing_ = false;
};
