#pragma once
// BCBrivoDossierViewController: the kit's own dossier page around
// BCDossierViewController, titled "Dossier": a tapped article opens in the
// kit's article page, and following the dossier asks for the sign-in
// first. No footer (0 high).
//
// Main thread only.

#include "news/screens/account/BCBrivoLoginViewController.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/dossier/BCDossierViewController.h"
#include "platform/ui/core/LayoutConstraint.h"

class BCBrivoDossierViewController : public BCBaseViewController,
                                     public BCDossierViewControllerDelegate,
                                     public BCBrivoLoginViewControllerDelegate {
    CORE_OBJECT(BCBrivoDossierViewController)
public:
    static core::Ref<BCBrivoDossierViewController> initWithDossier(std::string dossierIdentifier,
                                                                   core::Ref<BCInstance> instance);
    BCBrivoDossierViewController() = default;

    const core::Ref<BCDossierViewController>& dossierViewController() const { return dossier_; }
    const core::Ref<BCInstance>& instance() const { return instance_; }

    void viewDidLoad() override;

    bool answersDidSelectArticle() const override { return true; }
    void didSelectArticle(BCDossierViewController&, const core::Ref<BCArticle>& article) override;
    bool answersHandleSubscribeToDossierToggle() const override { return true; }
    void handleSubscribeToDossierToggle(BCDossierViewController&, const core::Ref<BCDossier>& dossier) override;
    // The login is dismissed, nothing more.
    bool answersDidLogin() const override { return true; }
    void didLogin(BCBrivoLoginViewController&, const core::Ref<BCUser>&) override { BCDismissPresented(*this, true); }
    bool answersDidCancel() const override { return true; }
    void didCancel(BCBrivoLoginViewController&) override { BCDismissPresented(*this, true); }

#define BC_OUTLET(Type, name, Name)                  \
    core::Ref<Type> name() const { return name##_; } \
    void set##Name(core::Ref<Type> value) { name##_ = std::move(value); }
    BC_OUTLET(ui::View, contentContainerView, ContentContainerView)
    BC_OUTLET(ui::View, footerContainerView, FooterContainerView)
    BC_OUTLET(ui::LayoutConstraint, footerHeightLayoutConstraint, FooterHeightLayoutConstraint)
#undef BC_OUTLET

private:
    core::Ref<BCDossierViewController> dossier_;
    core::Ref<BCInstance> instance_;
    core::Ref<ui::View> contentContainerView_;
    core::Ref<ui::View> footerContainerView_;
    core::Ref<ui::LayoutConstraint> footerHeightLayoutConstraint_;
};
