#pragma once
// KRProfileViewController: the radio's profile. It embeds the news kit's
// profile (with its header, whose subtitle reads the member-since text)
// above the footer player, titles itself "PROFIL", gives a settings button
// (while a reader is signed in: a logout takes it away, a login brings it
// back, so the bar never holds a button that does nothing; a login also
// shows the new reader's dossiers and membership line in place) and opens a
// chosen dossier in the dossier page its maker gives (the radio's,
// KRDossierViewController, a news wrapper this family does not include).
// With nobody signed in (after a logout), the header's "à Kestrel Radio"
// button presents the radio's login over the side panel; a login or a
// cancel dismisses it. Its footer plays through the player controller it is
// handed, which it hands on to the settings it opens.

#include <functional>
#include <string>
#include <vector>

#include "news/screens/profile/BCProfileHeaderViewController.h"
#include "news/screens/profile/BCProfileViewController.h"
#include "radio/screens/account/KRLoginViewControllerDelegate.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controllers/BarButtonItem.h"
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
                                                           DossierPage dossierPage,
                                                           const KRScreenDependencies& dependencies);
    ~KRProfileViewController() override;

    void viewDidLoad() override;
    // Does nothing without a signed-in reader (the button is then not shown).
    void showSettings(core::Object* sender);
    // The settings button, made when the view loads; in the bar only while
    // a reader is signed in.
    const core::Ref<ui::BarButtonItem>& settingsButton() const { return settingsButton_; }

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
    void updateSettingsButton();
    // The reader signed in or out: the settings button, and the reader the
    // header's membership line is about.
    void sessionDidChange();
    void showMembership();

    core::Ref<BCUser> user_;
    core::Ref<BCInstance> instance_;
    core::Ref<BCProfileViewController> profile_;
    core::Ref<BCProfileHeaderViewController> header_;
    core::Ref<KRRadioPlayerViewController> player_;
    DossierPage dossierPage_;
    core::Ref<ui::BarButtonItem> settingsButton_;
    std::vector<core::NotificationCenter::Token> tokens_;
    KRScreenDependencies dependencies_;
};
