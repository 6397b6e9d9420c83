#pragma once
// KRResetPasswordViewController: the radio's reset-password screen, the news
// kit's form for an instance filling the screen; it tells its delegate (the
// login screen) of the reset, with the name reset, or of the cancel.

#include "news/screens/account/BCResetPasswordViewController.h"
#include "news/screens/base/BCKitScreenPage.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/account/KRResetPasswordViewControllerDelegate.h"

class KRResetPasswordViewController : public BCKitScreenPage<KRBaseViewController, BCResetPasswordViewController>,
                                      public BCResetPasswordViewControllerDelegate {
    CORE_OBJECT(KRResetPasswordViewController)
public:
    static core::Ref<KRResetPasswordViewController> initFromInstance(core::Ref<BCInstance> instance);

    void setDelegate(std::weak_ptr<KRResetPasswordViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    // The name the form shows first (read when its view loads).
    const std::string& originalUsername() const { return screen_->originalUsername(); }
    void setOriginalUsername(std::string name) { screen_->setOriginalUsername(std::move(name)); }
    const core::Ref<BCResetPasswordViewController>& resetPasswordViewController() const { return screen_; }

    void loadView() override;
    void viewDidLoad() override;

    bool answersDidCancel() const override { return true; }
    void didCancel(BCResetPasswordViewController&) override;
    bool answersDidResetPassword() const override { return true; }
    void didResetPasswordForUsername(BCResetPasswordViewController&, const std::string& username) override;

private:
    std::weak_ptr<KRResetPasswordViewControllerDelegate> delegate_;
};
