#pragma once
// BCAppDelegate: the application delegate of the news kit's own
// application. At launch it makes the window of the screen's size and the
// kit's start-up controller (BCBootstrapController), gives it the window and
// shows the root screen it answers; it forwards the push token, the pushes
// and the opened URLs to it.

#include "news/screens/shell/BCBootstrapController.h"
#include "platform/ui/core/Application.h"

class BCAppDelegate : public ui::ApplicationDelegate {
    CORE_OBJECT(BCAppDelegate)
public:
    BCAppDelegate() = default;

    bool didFinishLaunchingWithOptions(ui::Application& application, const core::Dictionary& options) override;
    bool handleOpenURL(ui::Application& application, const core::URL& url) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& application,
                                                          const core::Data& deviceToken) override;
    void didReceiveRemoteNotification(ui::Application& application, const core::Dictionary& userInfo) override;
    core::Ref<ui::Window> window() const override { return window_; }

    const core::Ref<BCBootstrapController>& bootstrapController() const { return bootstrap_; }

private:
    core::Ref<ui::Window> window_;
    core::Ref<BCBootstrapController> bootstrap_;
};
