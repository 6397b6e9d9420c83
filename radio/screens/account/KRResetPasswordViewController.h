#pragma once
// KRResetPasswordViewController: the radio's reset-password screen, the news
// kit's form for an instance filling the screen; it tells its delegate (the
// login screen) of the reset, with the name reset, or of the cancel.

#include "news/screens/account/BCResetPasswordViewController.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/account/KRResetPasswordViewControllerDelegate.h"

class KRResetPasswordViewController;

class KRResetPasswordViewController : public KRBaseViewController, public BCResetPasswordViewControllerDelegate {
    CORE_OBJECT(KRResetPasswordViewController)
public:
    static core::Ref<KRResetPasswordViewController> initFromInstance(core::Ref<BCInstance> instance);
    ~KRResetPasswordViewController() override;

    void setDelegate(std::weak_ptr<KRResetPasswordViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string& originalUsername() const { return originalUsername_; }
    void setOriginalUsername(std::string name) { originalUsername_ = std::move(name); }
    const core::Ref<BCResetPasswordViewController>& resetPasswordViewController() const { return reset_; }

    void loadView() override;
    void viewDidLoad() override;

    bool answersDidCancel() const override { return true; }
    void didCancel(BCResetPasswordViewController&) override;
    bool answersDidResetPassword() const override { return true; }
    void didResetPasswordForUsername(BCResetPasswordViewController&, const std::string& username) override;

private:
    core::Ref<BCInstance> instance_;
    core::Ref<BCResetPasswordViewController> reset_;
    std::string originalUsername_;
    std::weak_ptr<KRResetPasswordViewControllerDelegate> delegate_;
};
