#pragma once
// KRLoginViewController: the radio's login screen. It embeds the news kit's
// login form for an instance (filling the whole screen), tells the
// attribution tracker of each login, reports the login or the cancel to its
// delegate (the presenter, which dismisses it), and presents the
// create-account screen and the reset-password screen; after a sign-up the
// form logs in with the new name and password, after a reset it shows the
// name that was reset.
//
//   auto login = KRLoginViewController::initFromInstance(instance);
//   login->setDelegate(self);                       // KRLoginViewControllerDelegate
//   presentViewController(login, true);

#include "news/screens/account/BCLoginViewController.h"
#include "news/screens/base/BCKitScreenPage.h"
#include "radio/screens/account/KRCreateAccountViewController.h"
#include "radio/screens/account/KRLoginViewControllerDelegate.h"
#include "radio/screens/account/KRResetPasswordViewController.h"
#include "radio/screens/base/KRBaseViewController.h"

class KRLoginViewController : public BCKitScreenPage<KRBaseViewController, BCLoginViewController>,
                              public BCLoginViewControllerDelegate,
                              public KRCreateAccountViewControllerDelegate,
                              public KRResetPasswordViewControllerDelegate {
    CORE_OBJECT(KRLoginViewController)
public:
    static core::Ref<KRLoginViewController> initFromInstance(core::Ref<BCInstance> instance);

    std::shared_ptr<KRLoginViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<KRLoginViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const core::Ref<BCLoginViewController>& loginViewController() const { return screen_; }

    void loadView() override;
    void viewDidLoad() override;

    // BCLoginViewControllerDelegate
    bool answersShouldCreateUserAccount() const override { return true; }
    void shouldCreateUserAccount(BCLoginViewController&) override;
    bool answersDidLogin() const override { return true; }
    void didLogin(BCLoginViewController& form, const core::Ref<BCUser>& user) override;
    bool answersDidCancel() const override { return true; }
    void didCancel(BCLoginViewController&) override;
    bool answersShouldResetPassword() const override { return true; }
    void shouldResetPassword(BCLoginViewController&) override;
    // KRCreateAccountViewControllerDelegate
    void createAccountControllerDidCreateUser(KRCreateAccountViewController& controller, const core::Dictionary& user,
                                              const core::Ref<BCInstance>& instance) override;
    void createAccountControllerDidCancel(KRCreateAccountViewController& controller) override;
    // KRResetPasswordViewControllerDelegate
    void resetPasswordControllerDidReset(KRResetPasswordViewController& controller, const std::string& username,
                                         const core::Ref<BCInstance>& instance) override;
    void resetPasswordControllerDidCancel(KRResetPasswordViewController& controller) override;

private:
    std::weak_ptr<KRLoginViewControllerDelegate> delegate_;
};
