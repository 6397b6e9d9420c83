/*
 * The radio's side panel: a drawer whose left panel is the menu in its own navigation stack, and
 * whose centre shows the screen the menu picks. create stores the checked dependencies and calls
 * setUp, which listens for the player's footer notification and sets the menu width. viewDidLoad
 * then builds the menu, makes this panel its delegate and puts the home stack in the centre. Most
 * menu choices become a navigation stack passed to setCenter: home, the track screen and the shows
 * list are built once and reused, while themas, shows and profiles get a new stack each time.
 * Login and search are presented over the whole panel instead.
 */
#include "radio/screens/shell/KRSideViewPanelController.h"

#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "radio/screens/account/KRLoginViewController.h"
#include "radio/screens/account/KRProfileViewController.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/screens/base/KRBarButtonItem.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/home/KRHomeViewController.h"
#include "radio/screens/shows/KRShowDetailsViewController.h"
#include "radio/screens/history/KRWhatTrackViewController.h"
#include "radio/screens/shows/KRShowsListViewController.h"
#include "radio/screens/videos/KRVideoListViewController.h"
#include "radio/screens/videos/KRVideoWebsiteViewController.h"
#include "radio/screens/news/KRDossierViewController.h"
#include "radio/screens/news/KRListArticlesViewController.h"
#include "radio/screens/news/KRSearchViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"

CORE_DEFINE_CLASS(KRSideViewPanelController, KRSidePanelContainer,
                  [](core::ClassBuilder<KRSideViewPanelController>& c) {
                      // Panels are made only through create, so dependencies_ is set before setUp
                      // and viewDidLoad read it.
                      c.noFactory();  // made with its dependencies only
                  })

core::Ref<KRSideViewPanelController> KRSideViewPanelController::create(const KRScreenDependencies& dependencies) {
    auto panel = std::make_shared<KRSideViewPanelController>();
    panel->dependencies_ = dependencies.checked();
    panel->setUp();
    return panel;
}

KRSideViewPanelController::KRSideViewPanelController() = default;

KRSideViewPanelController::~KRSideViewPanelController() {
    // The observer that setUp adds stays registered until the panel is destroyed.
    core::NotificationCenter::defaultCenter().removeObserver(footerToken_);
}

void KRSideViewPanelController::setUp() {
    // shared_from_this needs the panel to be owned by a shared_ptr already, which is why setUp
    // runs from create after make_shared and not in the constructor.
    std::weak_ptr<KRSideViewPanelController> weak =
        std::static_pointer_cast<KRSideViewPanelController>(shared_from_this());
    footerToken_ = core::NotificationCenter::defaultCenter().addObserver(
        KRRadioPlayerViewControllerDidSelectFooterNotificationName, nullptr, [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->radioPlayerDidSelectFooter();
        });
    // No view exists yet, so the width is only stored here; loadView builds the left container
    // with it.
    setLeftFixedWidth(MenuWidth);
    resizeLeftPanel();
}

void KRSideViewPanelController::viewDidLoad() {
    KRSidePanelContainer::viewDidLoad();
    setNeedsStatusBarAppearanceUpdate();
    menuVC_ = KRMenuViewController::create(dependencies_);
    // The panel is the menu's delegate, so each selection in the menu comes back through the
    // menuVcDidSelect methods below.
    menuVC_->setDelegate(std::static_pointer_cast<KRSideViewPanelController>(shared_from_this()));
    menuNavController_ = std::make_shared<ui::NavigationController>(menuVC_);
    menuNavController_->navigationBar()->setTranslucent(false);
    if (kr_systemVersionAtLeast("7.0"))
        menuNavController_->navigationBar()->setBarTintColor(kr_menuItemNormalBackgroundColor());
    // The left panel is set before the centre. setCenterPanel ends by showing the centre, so the
    // drawer starts closed on the home stack.
    setLeftPanel(menuNavController_);
    setCenterPanel(homeNavController());
}

core::Ref<ui::BarButtonItem> KRSideViewPanelController::leftButtonForCenterPanel() {
    // This replaces the container's "Menu" text button with an image button. It keeps the same
    // toggleLeftPanel: action.
    return KRBarButtonItem::barButtonItemWithImageNamed("btn_menu", shared_from_this(), "toggleLeftPanel:");
}

core::Ref<ui::NavigationController> KRSideViewPanelController::newCenterNavigation(
    const core::Ref<ui::ViewController>& root) {
    auto navigation = std::make_shared<ui::NavigationController>(root);
    kr_customizeCentreNavigationBar(*navigation);
    return navigation;
}

// The stack is built on first use and reused after that, so home keeps its pushed screens until
// radioPlayerDidSelectFooter pops them.
const core::Ref<ui::NavigationController>& KRSideViewPanelController::homeNavController() {
    if (!homeNavController_) {
        homeVC_ = KRHomeViewController::create(dependencies_);
        homeNavController_ = newCenterNavigation(homeVC_);
    }
    return homeNavController_;
}

// A null stack is ignored. Passing the current centre again takes setCenterPanel's same-panel
// branch, which adds the menu button to a new root if it has none and closes the drawer.
void KRSideViewPanelController::setCenter(const core::Ref<ui::NavigationController>& navigation) {
    if (navigation) setCenterPanel(navigation);
}

void KRSideViewPanelController::menuVcDidSelectThema(KRMenuViewController&, const core::Ref<BCThema>& thema) {
    if (!thema) return;
    auto instance = thema->instance();
    if (!instance) {
        CORE_LOG("the thema %s belongs to no news instance", thema->name().c_str());
        return;
    }
    // The thema is recorded on its instance. The list screen is then made from the instance alone,
    // not from the thema.
    instance->setActiveThema(thema);
    setCenter(newCenterNavigation(KRListArticlesViewController::initWithInstance(instance, dependencies_)));
}

void KRSideViewPanelController::menuVcDidSelectRadio(KRMenuViewController&, const core::Ref<KRRadio>&) {
    // Every radio leads to the same home stack; the chosen radio is not passed on.
    setCenter(homeNavController());
}

void KRSideViewPanelController::menuVcDidSelectWhatIsThisTrack(KRMenuViewController&) {
    if (!whatTrackNavController_)
        whatTrackNavController_ = newCenterNavigation(KRWhatTrackViewController::create(dependencies_));
    setCenter(whatTrackNavController_);
}

void KRSideViewPanelController::menuVcDidSelectAllShows(KRMenuViewController&) {
    if (!showsNavController_)
        showsNavController_ = newCenterNavigation(KRShowsListViewController::create(dependencies_));
    setCenter(showsNavController_);
}

void KRSideViewPanelController::menuVcDidSelectShow(KRMenuViewController&, const core::Ref<KRShow>& show) {
    if (!show) return;
    setCenter(newCenterNavigation(KRShowDetailsViewController::initWithShow(show, dependencies_)));
}

void KRSideViewPanelController::menuVcDidSelectVideoChannel(KRMenuViewController&,
                                                            const core::Ref<KRVideoChannel>& channel) {
    if (!channel) return;
    core::Ref<ui::ViewController> screen;
    // Any other channel type returns early, so the centre stays as it was and the drawer stays
    // open.
    switch (channel->channelTypeAsEnum()) {
        case 1:
            screen = KRVideoListViewController::initWithVideoChannel(channel, dependencies_);
            break;
        case 2:
            screen = KRVideoWebsiteViewController::initWithVideoChannel(channel, dependencies_);
            break;
        default:
            return;
    }
    if (!screen) return;
    // A single video stack is kept, and only its root screen is replaced. Picking a second channel
    // therefore passes the same panel to setCenterPanel, whose same-panel branch gives the new
    // root the menu button. The bar is styled again after each replacement.
    if (!videoNavController_) videoNavController_ = std::make_shared<ui::NavigationController>();
    videoNavController_->setViewControllers({screen}, false);
    kr_customizeCentreNavigationBar(*videoNavController_);
    setCenter(videoNavController_);
}

void KRSideViewPanelController::menuVcDidSelectProfileFromInstance(KRMenuViewController&,
                                                                   const core::Ref<BCInstance>& instance) {
    if (auto user = BCUser::currentUser()) {
        setCenter(newCenterNavigation(profilePage(user, instance)));
        return;
    }
    // Nobody signed in: the login, over the side panel; the centre stays.
    auto login = KRLoginViewController::initFromInstance(instance);
    login->setDelegate(std::static_pointer_cast<KRSideViewPanelController>(shared_from_this()));
    // The panel presents the login itself, so it covers both the menu and the centre.
    presentViewController(login, true);
}

void KRSideViewPanelController::loginViewControllerDidLogin(KRLoginViewController& login, const core::Ref<BCUser>&) {
    // The profile of the instance the login came from.
    auto instance = login.instance();
    dismissViewController(true);
    // The current user is looked up again instead of using the parameter. If there is none, the
    // dismissal is all that happens.
    if (auto user = BCUser::currentUser()) setCenter(newCenterNavigation(profilePage(user, instance)));
}

core::Ref<ui::ViewController> KRSideViewPanelController::profilePage(const core::Ref<BCUser>& user,
                                                                     const core::Ref<BCInstance>& instance) {
    // The dependencies are copied into the dossier factory so that it does not refer to this
    // panel.
    auto dependencies = dependencies_;
    auto dossierPage = [dependencies](std::string dossierIdentifier, const core::Ref<BCInstance>& of) {
        return KRDossierViewController::initWithDossier(std::move(dossierIdentifier), of, dependencies);
    };
    return KRProfileViewController::initWithUser(user, instance, dossierPage, dependencies_);
}

void KRSideViewPanelController::loginViewControllerDidCancel(KRLoginViewController&) { dismissViewController(true); }

void KRSideViewPanelController::menuVcDidSelectSearchFromInstance(KRMenuViewController&,
                                                                  const core::Ref<BCInstance>& instance) {
    if (!instance) {
        CORE_LOG("no news instance to search");
        return;
    }
    // Over a picture of the whole side panel, blurred by the search screen.
    auto search = KRSearchViewController::initWithInstance(instance, dependencies_);
    // The snapshot is taken only when the view is loaded; otherwise the search screen gets no
    // background image.
    if (isViewLoaded()) search->setBgImage(view()->snapshot(1.0));
    auto navigation = std::make_shared<ui::NavigationController>(search);
    navigation->navigationBar()->setTranslucent(true);
    if (kr_systemVersionAtLeast("7.0"))
        navigation->navigationBar()->setBarTintColor(kr_menuItemNormalBackgroundColor());
    presentViewController(navigation, true);
}

void KRSideViewPanelController::radioPlayerDidSelectFooter() {
    // Choosing the player's footer makes home the centre again, which closes the drawer, then pops
    // home's stack back to its root with animation.
    auto& home = homeNavController();
    setCenterPanel(home);
    home->popToRootViewController(true);
}
