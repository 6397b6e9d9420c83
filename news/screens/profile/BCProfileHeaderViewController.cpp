/*
 * Shows the profile header in one of two states. In the connected state, the picture and name are
 * bound to the user object controller's content; the other state is not connected. The header
 * switches between them on the shared client's login and logout notifications. viewDidLoad picks
 * the starting state from whether the content holds a BCUser, and it observes only the event that
 * would change that state. didLogin and didLogout swap the observer, reset the content and animate
 * to the new state. A tap on the profile button reaches the delegate through performProfileAction.
 */
#include "news/screens/profile/BCProfileHeaderViewController.h"

#include "libs/bindings/HSBindings.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClient.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/core/Layer.h"

CORE_DEFINE_CLASS(BCProfileHeaderViewController, BCBaseViewController,
                  [](core::ClassBuilder<BCProfileHeaderViewController>& c) {
                      using C = BCProfileHeaderViewController;
                      ui::registerAction(c, "performProfileAction:", &C::performProfileAction);
                  })

core::Ref<BCProfileHeaderViewController> BCProfileHeaderViewController::create() {
    return std::make_shared<BCProfileHeaderViewController>();
}

BCProfileHeaderViewController::~BCProfileHeaderViewController() {
    tearDownBindings();
    unRegisterForUserLoginObservance();
    unRegisterForUserLogoutObservance();
}

const core::Ref<HSObjectController>& BCProfileHeaderViewController::userObjectController() {
    if (!userObjectController_) userObjectController_ = std::make_shared<HSObjectController>();
    return userObjectController_;
}

void BCProfileHeaderViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    // Falls back to 18 when the title label has no font.
    double titleSize = 18;
    if (titleHeaderLabel_->font()) titleSize = titleHeaderLabel_->font()->pointSize();
    titleHeaderLabel_->setFont(bc_profileFontWith(titleSize));
    // The not-connected title takes the connected title's size.
    notConnectedTitleHeaderLabel_->setFont(bc_profileFontWith(titleSize));
    for (const auto& button : {profileSubtitleButton_, notConnectedButton_})
        if (button) button->setFont(bc_profileFontWith(button->font() ? button->font()->pointSize() : 15));
    // A radius of half the width rounds a square image view, and clipping trims the picture to
    // that shape.
    profileImageView_->layer()->setCornerRadius(profileImageView_->bounds().size.width / 2);
    profileImageView_->setClipsToBounds(true);
    profileSubtitleButton_->setTitle(BCKitLocalizedString("Voir mon flux"), ui::ControlStateNormal);
    if (auto* navigation = navigationController(); navigation && navigation->navigationBar()) {
        const auto& bar = navigation->navigationBar();
        // The bar's tint colour is used when there is no bar tint colour; with neither, the view
        // keeps its own background.
        if (auto color = bar->barTintColor() ? bar->barTintColor() : bar->tintColor())
            view()->setBackgroundColor(*color);
    }
    // Maps each state to its view, so that setState can show one view and hide the other.
    states_.setViews(*view(), {{StateConnected, connectedView_}, {StateNotConnected, disconnectedView_}});
    if (userObjectController()->content().objectAs<BCUser>()) {
        unRegisterForUserLoginObservance();
        registerForUserLogoutObservance();
        setState(StateConnected);
    } else {
        registerForUserLoginObservance();
        unRegisterForUserLogoutObservance();
        setState(StateNotConnected);
    }
    setupBindings();
}

void BCProfileHeaderViewController::registerForUserLoginObservance() {
    // The token keeps this idempotent: a second call leaves the first observer in place, so
    // viewDidLoad, didLogin and didLogout may call it freely.
    if (loginToken_) return;
    std::weak_ptr<BCProfileHeaderViewController> weak = std::static_pointer_cast<BCProfileHeaderViewController>(ref());
    loginToken_ = core::NotificationCenter::defaultCenter().addObserver(
        BCClientDidLoginNotification, BCClient::sharedClient().get(), [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->didLogin();
        });
}

void BCProfileHeaderViewController::unRegisterForUserLoginObservance() {
    // With no token this does nothing, which is what lets the destructor call it unconditionally.
    if (!loginToken_) return;
    core::NotificationCenter::defaultCenter().removeObserver(*loginToken_);
    loginToken_.reset();
}

void BCProfileHeaderViewController::registerForUserLogoutObservance() {
    if (logoutToken_) return;
    std::weak_ptr<BCProfileHeaderViewController> weak = std::static_pointer_cast<BCProfileHeaderViewController>(ref());
    logoutToken_ = core::NotificationCenter::defaultCenter().addObserver(
        BCClientDidLogoutNotification, BCClient::sharedClient().get(), [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->didLogout();
        });
}

void BCProfileHeaderViewController::unRegisterForUserLogoutObservance() {
    if (!logoutToken_) return;
    core::NotificationCenter::defaultCenter().removeObserver(*logoutToken_);
    logoutToken_.reset();
}

// Entry points that can run before the view loads: a sign-in or sign-out
// (setState keeps the state, shown once the view loads). The bindings are
// made as the view loads; everything else runs on the loaded view, whose
// outlets are all there.
void BCProfileHeaderViewController::setupBindings() {
    auto& controller = userObjectController();
    HSBindings::bind(*profileRemoteImageController_, "url", *controller, "content.mediaURL");
    HSBindings::bind(*titleHeaderLabel_, "text", *controller, "content.nameDescription");
    // bound_ lets tearDownBindings, which the destructor runs, skip unbinding outlets when the
    // view never loaded.
    bound_ = true;
}

void BCProfileHeaderViewController::tearDownBindings() {
    if (!bound_) return;
    HSBindings::unbind(*profileRemoteImageController_, "url");
    HSBindings::unbind(*titleHeaderLabel_, "text");
    bound_ = false;
}

void BCProfileHeaderViewController::didLogin() {
    unRegisterForUserLoginObservance();
    registerForUserLogoutObservance();
    auto user = BCUser::currentUser();
    // When there is no current user, the content is emptied instead of holding a null user.
    userObjectController()->setContent(user ? core::Value(user) : core::Value());
    setState(StateConnected, true);
}

void BCProfileHeaderViewController::didLogout() {
    registerForUserLoginObservance();
    unRegisterForUserLogoutObservance();
    userObjectController()->setContent(core::Value());
    setState(StateNotConnected, true);
}

void BCProfileHeaderViewController::performProfileAction(core::Object* sender) {
    auto delegate = delegate_.lock();
    // The sender is passed on only if it really is a button; otherwise the delegate receives null.
    if (delegate && delegate->answersDidTapProfileButton())
        delegate->didTapProfileButton(*this, dynamic_cast<ui::Button*>(sender));
}

void BCProfileHeaderViewController::setState(long state, bool animated) { states_.setState(state, animated); }
