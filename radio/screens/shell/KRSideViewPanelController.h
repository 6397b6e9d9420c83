#pragma once
// KRSideViewPanelController: the window's root once radios and news
// instances are known. The side menu (KRMenuViewController, in its own
// navigation controller) is the drawer's left panel, 256 points wide; the
// centre shows the screen chosen in the menu, each in its own navigation
// controller: the home screen first, then a thema's article list, the track
// history, the shows, a show, a video channel, the profile. A tap on the
// footer player brings the home screen back (popped to its root); the
// account entry with nobody signed in presents the login.
//
//   auto panel = KRSideViewPanelController::create(dependencies);   // the application's players
//   window->setRootViewController(panel);
//
// Main thread only.

#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controllers/NavigationController.h"
#include "radio/screens/account/KRLoginViewControllerDelegate.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "radio/screens/shell/KRMenuViewController.h"
#include "radio/screens/shell/KRSidePanelContainer.h"

class KRSideViewPanelController : public KRSidePanelContainer,
                                  public KRMenuViewControllerDelegate,
                                  public KRLoginViewControllerDelegate {
    CORE_OBJECT(KRSideViewPanelController)
public:
    static constexpr double MenuWidth = 256.0;

    // Made, then set up (the footer observation holds it weakly). The
    // menu and every screen the centre shows are handed `dependencies`.
    static core::Ref<KRSideViewPanelController> create(const KRScreenDependencies& dependencies);
    KRSideViewPanelController();
    ~KRSideViewPanelController() override;

    void viewDidLoad() override;
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }
    core::Ref<ui::BarButtonItem> leftButtonForCenterPanel() override;

    const core::Ref<KRMenuViewController>& menuVC() const { return menuVC_; }
    const core::Ref<ui::NavigationController>& menuNavController() const { return menuNavController_; }
    const core::Ref<ui::NavigationController>& homeNavController();
    const core::Ref<ui::ViewController>& homeVC() const { return homeVC_; }

    // ---- the menu's choices ----------------------------------------------------
    void menuVcDidSelectThema(KRMenuViewController& menu, const core::Ref<BCThema>& thema) override;
    void menuVcDidSelectRadio(KRMenuViewController& menu, const core::Ref<KRRadio>& radio) override;
    void menuVcDidSelectWhatIsThisTrack(KRMenuViewController& menu) override;
    void menuVcDidSelectAllShows(KRMenuViewController& menu) override;
    void menuVcDidSelectShow(KRMenuViewController& menu, const core::Ref<KRShow>& show) override;
    void menuVcDidSelectVideoChannel(KRMenuViewController& menu, const core::Ref<KRVideoChannel>& channel) override;
    void menuVcDidSelectProfileFromInstance(KRMenuViewController& menu, const core::Ref<BCInstance>& instance) override;
    void menuVcDidSelectSearchFromInstance(KRMenuViewController& menu, const core::Ref<BCInstance>& instance) override;

    void radioPlayerDidSelectFooter();

    // The login presented for the account entry.
    void loginViewControllerDidLogin(KRLoginViewController& login, const core::Ref<BCUser>& user) override;
    void loginViewControllerDidCancel(KRLoginViewController& login) override;

private:
    void setUp();
    KRScreenDependencies dependencies_;
    core::Ref<ui::NavigationController> newCenterNavigation(const core::Ref<ui::ViewController>& root);
    void setCenter(const core::Ref<ui::NavigationController>& navigation);
    // The reader's profile, its dossiers opening in the radio's dossier page.
    core::Ref<ui::ViewController> profilePage(const core::Ref<BCUser>& user, const core::Ref<BCInstance>& instance);

    core::Ref<KRMenuViewController> menuVC_;
    core::Ref<ui::NavigationController> menuNavController_;
    core::Ref<ui::ViewController> homeVC_;
    core::Ref<ui::NavigationController> homeNavController_;
    core::Ref<ui::NavigationController> whatTrackNavController_;
    core::Ref<ui::NavigationController> showsNavController_;
    core::Ref<ui::NavigationController> videoNavController_;
    core::NotificationCenter::Token footerToken_{};
};
