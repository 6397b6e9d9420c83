#pragma once
// BCBrivoDossierViewController: the kit's own dossier page around
// BCDossierViewController, titled "Dossier": a tapped article opens in the
// page its maker makes (the kit's article page, handed by whoever opens the
// dossier), and following the dossier asks for the sign-in
// first. No footer (0 high).
//
// Main thread only.

#include "news/screens/account/BCBrivoLoginViewController.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/base/BCKitScreens.h"
#include "news/screens/dossier/BCDossierViewController.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCBrivoDossierViewController : public BCBaseViewController,
                                     public BCDossierViewControllerDelegate,
                                     public BCBrivoLoginViewControllerDelegate {
    UI_OBJECT(BCBrivoDossierViewController)
public:
    static core::Ref<BCBrivoDossierViewController> initWithDossier(std::string dossierIdentifier,
                                                                   core::Ref<BCInstance> instance,
                                                                   BCKitScreens::ArticleMaker openArticle);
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

    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)
    UI_OUTLET(ui::LayoutConstraint, footerHeightLayoutConstraint)

private:
    core::Ref<BCDossierViewController> dossier_;
    core::Ref<BCInstance> instance_;
    BCKitScreens::ArticleMaker openArticle_;
};
