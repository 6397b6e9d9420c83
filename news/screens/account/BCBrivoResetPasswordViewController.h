#pragma once
// BCBrivoResetPasswordViewController: the kit's own wrapper of its reset
// form, presented by the login wrapper with the user name typed there. It
// tells its delegate of the reset (with the instance) or of a cancel; the
// delegate dismisses it. Portrait only.

#include <memory>
#include <string>

#include "news/screens/account/BCBrivoResetPasswordViewControllerDelegate.h"
#include "news/screens/account/BCResetPasswordViewController.h"
#include "news/screens/base/BCBaseViewController.h"

class BCBrivoResetPasswordViewController : public BCBaseViewController, public BCResetPasswordViewControllerDelegate {
    CORE_OBJECT(BCBrivoResetPasswordViewController)
public:
    static core::Ref<BCBrivoResetPasswordViewController> initWithInstance(core::Ref<BCInstance> instance);
    BCBrivoResetPasswordViewController() = default;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<BCResetPasswordViewController>& resetPasswordViewController() const { return form_; }
    const std::string& originalUsername() const { return originalUsername_; }
    void setOriginalUsername(std::string username) { originalUsername_ = std::move(username); }
    void setDelegate(std::weak_ptr<BCBrivoResetPasswordViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    void viewDidLoad() override;
    bool shouldAutorotate() const { return false; }

    bool answersDidCancel() const override { return true; }
    void didCancel(BCResetPasswordViewController&) override;
    bool answersDidResetPassword() const override { return true; }
    void didResetPasswordForUsername(BCResetPasswordViewController&, const std::string& username) override;

private:
    core::Ref<BCInstance> instance_;
    core::Ref<BCResetPasswordViewController> form_;
    std::string originalUsername_;
    std::weak_ptr<BCBrivoResetPasswordViewControllerDelegate> delegate_;
};
