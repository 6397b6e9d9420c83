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
#include "news/screens/base/BCKitScreenPage.h"

class BCBrivoResetPasswordViewController : public BCKitScreenPage<BCBaseViewController, BCResetPasswordViewController>,
                                           public BCResetPasswordViewControllerDelegate {
    CORE_OBJECT(BCBrivoResetPasswordViewController)
public:
    static core::Ref<BCBrivoResetPasswordViewController> initWithInstance(core::Ref<BCInstance> instance);
    BCBrivoResetPasswordViewController() = default;

    const core::Ref<BCResetPasswordViewController>& resetPasswordViewController() const { return screen_; }
    // The name the form shows first (read when its view loads).
    const std::string& originalUsername() const { return screen_->originalUsername(); }
    void setOriginalUsername(std::string username) { screen_->setOriginalUsername(std::move(username)); }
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
    std::weak_ptr<BCBrivoResetPasswordViewControllerDelegate> delegate_;
};
