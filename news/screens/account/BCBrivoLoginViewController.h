#pragma once
// BCBrivoLoginViewController: the kit's own wrapper of its login form, for
// the kit's application, presented by the kit's screens when an action
// needs a signed-in reader. The form never dismisses itself: the wrapper's
// host does. Account creation opens the service's registration page outside
// the application; a reset presents BCBrivoResetPasswordViewController.
// Portrait only.
//
//   auto login = BCBrivoLoginViewController::initFromInstance(instance);
//   login->setDelegate(host);   // didLogin / didCancel, each optional
//   host->presentViewController(login, true);

#include "news/screens/account/BCLoginViewController.h"
#include "news/screens/account/BCBrivoResetPasswordViewController.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/base/BCKitScreenPage.h"
#include "platform/ui/core/View.h"
#include "news/screens/account/BCBrivoLoginViewControllerDelegate.h"

class BCBrivoLoginViewController;

// Dismisses what `host` presents, asked of the presented screen, so that it
// reaches the container that presents it for a host inside a navigation
// stack; without a presented screen, `host` itself is dismissed.
void BCDismissPresented(ui::ViewController& host, bool animated, std::function<void()> completion = nullptr);

class BCBrivoLoginViewController : public BCKitScreenPage<BCBaseViewController, BCLoginViewController>,
                                   public BCLoginViewControllerDelegate,
                                   public BCBrivoResetPasswordViewControllerDelegate {
    CORE_OBJECT(BCBrivoLoginViewController)
public:
    static core::Ref<BCBrivoLoginViewController> initFromInstance(core::Ref<BCInstance> instance);
    BCBrivoLoginViewController() = default;

    const core::Ref<BCLoginViewController>& loginViewController() const { return screen_; }
    void setDelegate(std::weak_ptr<BCBrivoLoginViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<BCBrivoLoginViewControllerDelegate> delegate() const { return delegate_.lock(); }
    // The registration page: the news host followed by the main bundle's
    // "registration_relative_url" (the key itself when the table lacks it).
    static std::string registrationURLString();

    void viewDidLoad() override;
    bool shouldAutorotate() const { return false; }

    // BCLoginViewControllerDelegate
    bool answersDidLogin() const override { return true; }
    void didLogin(BCLoginViewController&, const core::Ref<BCUser>& user) override;
    bool answersDidCancel() const override { return true; }
    void didCancel(BCLoginViewController&) override;
    bool answersShouldCreateUserAccount() const override { return true; }
    void shouldCreateUserAccount(BCLoginViewController&) override;
    bool answersShouldResetPassword() const override { return true; }
    void shouldResetPassword(BCLoginViewController&) override;
    // BCBrivoResetPasswordViewControllerDelegate
    bool answersDidResetPassword() const override { return true; }
    void didResetPasswordForUsername(BCBrivoResetPasswordViewController&, const std::string& username,
                                     const core::Ref<BCInstance>& instance) override;
    void didCancel(BCBrivoResetPasswordViewController&) override;

private:
    std::weak_ptr<BCBrivoLoginViewControllerDelegate> delegate_;
};
