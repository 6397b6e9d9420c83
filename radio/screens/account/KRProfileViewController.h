#pragma once
// KRProfileViewController: the radio's profile. It embeds the news kit's
// profile (with its header, whose subtitle reads the member-since text)
// above the footer player, titles itself "PROFIL", gives a settings button
// (while a reader is signed in) and opens a chosen dossier in the dossier
// page its maker gives (the radio's, KRDossierViewController, a news
// wrapper this family does not include). With nobody signed in (after a logout), the header's
// "à Kestrel Radio" button presents the radio's login over the side panel;
// a login or a cancel dismisses it.

#include <functional>
#include <string>

#include "news/screens/profile/BCProfileHeaderViewController.h"
#include "news/screens/profile/BCProfileViewController.h"
#include "radio/screens/account/KRLoginViewControllerDelegate.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCUser;
class KRRadioPlayerViewController;

class KRProfileViewController : public KRBaseViewController,
                                public BCProfileViewControllerDelegate,
                                public BCProfileViewControllerDataSource,
                                public BCProfileHeaderViewControllerDelegate,
                                public KRLoginViewControllerDelegate {
    UI_OBJECT(KRProfileViewController)
public:
    // Makes the page of a chosen dossier, pushed over the profile.
    using DossierPage = std::function<core::Ref<ui::ViewController>(std::string dossierIdentifier,
                                                                    const core::Ref<BCInstance>& instance)>;

    static core::Ref<KRProfileViewController> initWithUser(core::Ref<BCUser> user, core::Ref<BCInstance> instance,
                                                           DossierPage dossierPage);
    ~KRProfileViewController() override;

    void viewDidLoad() override;
    void showSettings(core::Object* sender);

    bool answersHeaderViewController() const override { return true; }
    core::Ref<ui::ViewController> headerViewControllerForProfileViewController(BCProfileViewController&) override;
    bool answersDidSelectDossier() const override { return true; }
    void didSelectDossier(BCProfileViewController&, const core::Ref<BCDossier>& dossier) override;
    // The header's buttons: only the not-connected one acts (the login).
    bool answersDidTapProfileButton() const override { return true; }
    void didTapProfileButton(BCProfileHeaderViewController& header, ui::Button* button) override;
    void loginViewControllerDidLogin(KRLoginViewController& login, const core::Ref<BCUser>& user) override;
    void loginViewControllerDidCancel(KRLoginViewController& login) override;

    const core::Ref<BCUser>& user() const { return user_; }
    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<BCProfileViewController>& profileViewController() const { return profile_; }
    const core::Ref<BCProfileHeaderViewController>& profileHeaderViewController() const { return header_; }
    const core::Ref<KRRadioPlayerViewController>& trackPlayerViewController() const { return player_; }
    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)

private:
    core::Ref<BCUser> user_;
    core::Ref<BCInstance> instance_;
    core::Ref<BCProfileViewController> profile_;
    core::Ref<BCProfileHeaderViewController> header_;
    core::Ref<KRRadioPlayerViewController> player_;
    DossierPage dossierPage_;
};
