#pragma once
// KRDossierViewController: the radio's dossier page. It embeds the news
// kit's dossier page above the footer player, titles itself "DOSSIER",
// sends the page tag "details_dossier" (level 2 "7") at every appearance,
// opens an article in the radio's article page and asks the reader to sign
// in before a follow or unfollow. Its footer plays through the player
// controller it is handed, which it hands on to the articles it opens.
//
//   auto page = KRDossierViewController::initWithDossier("42", instance, dependencies_);

#include "news/screens/dossier/BCDossierViewController.h"
#include "radio/screens/account/KRLoginViewControllerDelegate.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCInstance;
class KRRadioPlayerViewController;

class KRDossierViewController : public KRBaseViewController,
                                public BCDossierViewControllerDelegate,
                                public KRLoginViewControllerDelegate {
    UI_OBJECT(KRDossierViewController)
public:
    static core::Ref<KRDossierViewController> initWithDossier(std::string dossierIdentifier,
                                                              const core::Ref<BCInstance>& instance,
                                                              const KRScreenDependencies& dependencies);
    ~KRDossierViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // BCDossierViewControllerDelegate
    bool answersDidSelectArticle() const override { return true; }
    void didSelectArticle(BCDossierViewController& viewController, const core::Ref<BCArticle>& article) override;
    bool answersHandleSubscribeToDossierToggle() const override { return true; }
    void handleSubscribeToDossierToggle(BCDossierViewController& viewController,
                                        const core::Ref<BCDossier>& dossier) override;
    // KRLoginViewControllerDelegate
    void loginViewControllerDidLogin(KRLoginViewController& login, const core::Ref<BCUser>& user) override;
    void loginViewControllerDidCancel(KRLoginViewController& login) override;

    const core::Ref<BCDossierViewController>& dossierViewController() const { return page_; }
    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<KRRadioPlayerViewController>& trackPlayerViewController() const { return player_; }
    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)

private:
    core::Ref<BCDossierViewController> page_;
    core::Ref<BCInstance> instance_;
    core::Ref<KRRadioPlayerViewController> player_;
    KRScreenDependencies dependencies_;
};
