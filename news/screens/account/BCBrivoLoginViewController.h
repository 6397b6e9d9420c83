#pragma once
// The kit's own wrappers of its account forms, for the kit's application:
// BCBrivoLoginViewController (the login form, presented by the kit's
// screens when an action needs a signed-in reader), BCBrivoResetPasswordViewController
// (the reset form, presented by the login wrapper) and
// BCBrivoChangePasswordViewController (the change form, pushed by the
// settings wrapper). The forms never dismiss themselves: their wrappers'
// hosts do. Account creation opens the service's registration page outside
// the application. Portrait only.
//
//   auto login = BCBrivoLoginViewController::initFromInstance(instance);
//   login->setDelegate(host);   // didLogin / didCancel, each optional
//   host->presentViewController(login, true);

#include "news/screens/account/BCChangePasswordViewController.h"
#include "news/screens/account/BCLoginViewController.h"
#include "news/screens/account/BCResetPasswordViewController.h"
#include "news/screens/base/BCBaseViewController.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCBrivoLoginViewController;
class BCBrivoResetPasswordViewController;

// Dismisses what `host` presents, asked of the presented screen, so that it
// reaches the container that presents it for a host inside a navigation
// stack; without a presented screen, `host` itself is dismissed.
void BCDismissPresented(ui::ViewController& host, bool animated, std::function<void()> completion = nullptr);

// Both optional.
class BCBrivoLoginViewControllerDelegate {
public:
    virtual ~BCBrivoLoginViewControllerDelegate() = default;
    virtual bool answersDidLogin() const { return false; }
    virtual void didLogin(BCBrivoLoginViewController&, const core::Ref<BCUser>&) {}
    virtual bool answersDidCancel() const { return false; }
    virtual void didCancel(BCBrivoLoginViewController&) {}
};

// Both optional.
class BCBrivoResetPasswordViewControllerDelegate {
public:
    virtual ~BCBrivoResetPasswordViewControllerDelegate() = default;
    virtual bool answersDidResetPassword() const { return false; }
    virtual void didResetPasswordForUsername(BCBrivoResetPasswordViewController&, const std::string& username,
                                             const core::Ref<BCInstance>& instance) {}
    virtual bool answersDidCancel() const { return false; }
    virtual void didCancel(BCBrivoResetPasswordViewController&) {}
};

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

class BCBrivoLoginViewController : public BCBaseViewController,
                                   public BCLoginViewControllerDelegate,
                                   public BCBrivoResetPasswordViewControllerDelegate {
    CORE_OBJECT(BCBrivoLoginViewController)
public:
    static core::Ref<BCBrivoLoginViewController> initFromInstance(core::Ref<BCInstance> instance);
    BCBrivoLoginViewController() = default;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<BCLoginViewController>& loginViewController() const { return form_; }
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
    core::Ref<BCInstance> instance_;
    core::Ref<BCLoginViewController> form_;
    std::weak_ptr<BCBrivoLoginViewControllerDelegate> delegate_;
};

class BCBrivoChangePasswordViewController : public BCBaseViewController, public BCChangePasswordViewControllerDelegate {
    UI_OBJECT(BCBrivoChangePasswordViewController)
public:
    static core::Ref<BCBrivoChangePasswordViewController> initWithInstance(core::Ref<BCInstance> instance);
    BCBrivoChangePasswordViewController() = default;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<BCChangePasswordViewController>& changePasswordViewController() const { return form_; }

    void viewDidLoad() override;
    bool shouldAutorotate() const { return false; }

    bool answersDidCancel() const override { return true; }
    void didCancel(BCChangePasswordViewController&) override;
    bool answersDidChangePassword() const override { return true; }
    void didChangePassword(BCChangePasswordViewController&) override;

    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)
    UI_OUTLET(ui::LayoutConstraint, footerHeightLayoutConstraint)

private:
    core::Ref<BCInstance> instance_;
    core::Ref<BCChangePasswordViewController> form_;
};
