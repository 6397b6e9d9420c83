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

class BCProfileHeaderViewController;

class BCProfileHeaderViewControllerDelegate {
public:
    virtual ~BCProfileHeaderViewControllerDelegate() = default;
    virtual bool answersDidTapProfileButton() const { return false; }
    virtual void didTapProfileButton(BCProfileHeaderViewController&, ui::Button* button) {}
};

class BCProfileHeaderViewController : public BCBaseViewController {
    CORE_OBJECT(BCProfileHeaderViewController)
public:
    enum State : long { StateConnected = 0, StateNotConnected = 1 };

    static core::Ref<BCProfileHeaderViewController> create();
    BCProfileHeaderViewController() = default;
    ~BCProfileHeaderViewController() override;

    // Its content is the reader shown; made on first use.
    const core::Ref<HSObjectController>& userObjectController();
    void setDelegate(std::weak_ptr<BCProfileHeaderViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    long state() const { return state_; }
    void setState(long state) { setState(state, false); }
    void setState(long state, bool animated);
    ui::View* viewForState(long state) const;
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

#define BC_OUTLET(Type, name, Name)                  \
    core::Ref<Type> name() const { return name##_; } \
    void set##Name(core::Ref<Type> value) { name##_ = std::move(value); }
    BC_OUTLET(ui::Button, profileSubtitleButton, ProfileSubtitleButton)
    BC_OUTLET(ui::Button, notConnectedButton, NotConnectedButton)
    BC_OUTLET(ui::Label, notConnectedTitleHeaderLabel, NotConnectedTitleHeaderLabel)
    BC_OUTLET(ui::View, connectedView, ConnectedView)
    BC_OUTLET(ui::View, disconnectedView, DisconnectedView)
    BC_OUTLET(ui::Label, titleHeaderLabel, TitleHeaderLabel)
    BC_OUTLET(RIRemoteController, profileRemoteImageController, ProfileRemoteImageController)
    BC_OUTLET(ui::ImageView, profileImageView, ProfileImageView)
#undef BC_OUTLET

private:
    void didLogin();
    void didLogout();

    core::Ref<HSObjectController> userObjectController_;
    std::weak_ptr<BCProfileHeaderViewControllerDelegate> delegate_;
    long state_ = StateConnected;
    std::optional<core::NotificationCenter::Token> loginToken_;
    std::optional<core::NotificationCenter::Token> logoutToken_;
    bool bound_ = false;

    core::Ref<ui::Button> profileSubtitleButton_;
    core::Ref<ui::Button> notConnectedButton_;
    core::Ref<ui::Label> notConnectedTitleHeaderLabel_;
    core::Ref<ui::View> connectedView_;
    core::Ref<ui::View> disconnectedView_;
    core::Ref<ui::Label> titleHeaderLabel_;
    core::Ref<RIRemoteController> profileRemoteImageController_;
    core::Ref<ui::ImageView> profileImageView_;
};
