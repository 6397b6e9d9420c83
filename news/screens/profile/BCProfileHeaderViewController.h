#pragma once
// BCProfileHeaderViewController: the profile's header. Signed in, the
// connected view shows the reader's picture and name with a subtitle button
// ("Voir mon flux"); signed out, the not-connected view invites to log in.
// The news client's login and logout notifications switch between them
// (animated); a tap on either view's button goes to the delegate.
//
//   auto header = BCProfileHeaderViewController::create();
//   header->userObjectController()->setContent(core::Value(BCUser::currentUser()));  // before its view loads
//   header->setDelegate(host);
//
// Two states: 0 connected, 1 not connected. Main thread only.

#include <memory>
#include <vector>

#include "libs/controllers/HSObjectController.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/base/BCBaseViewController.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/core/View.h"
#include "news/screens/profile/BCProfileHeaderViewControllerDelegate.h"

class BCProfileHeaderViewController;

class BCProfileHeaderViewController : public BCBaseViewController {
    UI_OBJECT(BCProfileHeaderViewController)
public:
    enum State : long { StateConnected = 0, StateNotConnected = 1 };

    static core::Ref<BCProfileHeaderViewController> create();
    BCProfileHeaderViewController() = default;
    ~BCProfileHeaderViewController() override;

    // Its content is the reader shown; made on first use.
    const core::Ref<HSObjectController>& userObjectController();
    void setDelegate(std::weak_ptr<BCProfileHeaderViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    long state() const { return states_.state(); }
    void setState(long state) { setState(state, false); }
    void setState(long state, bool animated);
    ui::View* viewForState(long state) const { return states_.viewForState(state); }
    bool isObservingUserLogin() const { return loginToken_.has_value(); }
    bool isObservingUserLogout() const { return logoutToken_.has_value(); }

    void viewDidLoad() override;
    void performProfileAction(core::Object* sender);

    void registerForUserLoginObservance();
    void unRegisterForUserLoginObservance();
    void registerForUserLogoutObservance();
    void unRegisterForUserLogoutObservance();
    void setupBindings();
    void tearDownBindings();

    UI_OUTLET(ui::Button, profileSubtitleButton)
    UI_OUTLET(ui::Button, notConnectedButton)
    UI_OUTLET(ui::Label, notConnectedTitleHeaderLabel)
    UI_OUTLET(ui::View, connectedView)
    UI_OUTLET(ui::View, disconnectedView)
    UI_OUTLET(ui::Label, titleHeaderLabel)
    UI_OUTLET(RIRemoteController, profileRemoteImageController)
    UI_OUTLET(ui::ImageView, profileImageView)

private:
    void didLogin();
    void didLogout();

    core::Ref<HSObjectController> userObjectController_;
    std::weak_ptr<BCProfileHeaderViewControllerDelegate> delegate_;
    // Signed in or not, each with its view.
    ui::ContentStateViews states_{StateConnected};
    std::optional<core::NotificationCenter::Token> loginToken_;
    std::optional<core::NotificationCenter::Token> logoutToken_;
    bool bound_ = false;
};
