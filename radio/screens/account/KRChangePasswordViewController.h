#pragma once
// KRChangePasswordViewController: the radio's change-password screen: the
// news kit's form above the footer player, titled "MON MOT DE PASSE"; a
// change or a cancel pops it.

#include "news/screens/account/BCChangePasswordViewController.h"
#include "radio/screens/base/KRBaseViewController.h"

class KRRadioPlayerViewController;

class KRChangePasswordViewController : public KRBaseViewController, public BCChangePasswordViewControllerDelegate {
    CORE_OBJECT(KRChangePasswordViewController)
public:
    static core::Ref<KRChangePasswordViewController> initWithInstance(core::Ref<BCInstance> instance);
    ~KRChangePasswordViewController() override;
    void viewDidLoad() override;
    bool answersDidCancel() const override { return true; }
    void didCancel(BCChangePasswordViewController&) override;
    bool answersDidChangePassword() const override { return true; }
    void didChangePassword(BCChangePasswordViewController&) override;
    const core::Ref<BCChangePasswordViewController>& changePasswordViewController() const { return change_; }
    core::Ref<ui::View> contentContainerView() const { return contentContainerView_.lock(); }
    void setContentContainerView(core::Ref<ui::View> view) { contentContainerView_ = view; }
    core::Ref<ui::View> footerContainerView() const { return footerContainerView_.lock(); }
    void setFooterContainerView(core::Ref<ui::View> view) { footerContainerView_ = view; }

private:
    core::Ref<BCInstance> instance_;
    core::Ref<BCChangePasswordViewController> change_;
    core::Ref<KRRadioPlayerViewController> player_;
    core::WeakRef<ui::View> contentContainerView_;
    core::WeakRef<ui::View> footerContainerView_;
};
