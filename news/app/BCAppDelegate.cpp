/*
 * Launch makes the window, hands it to the bootstrap controller and shows the root screen that
 * controller answers. Every later callback checks that bootstrap_ exists before forwarding.
 */
#include "news/app/BCAppDelegate.h"

#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Window.h"

CORE_DEFINE_CLASS(BCAppDelegate, ui::ApplicationDelegate)

bool BCAppDelegate::didFinishLaunchingWithOptions(ui::Application&, const core::Dictionary& options) {
    window_ = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
    bootstrap_ = BCBootstrapController::create();
    // The window goes in before launchWithOptions, so the controller already has it when it builds
    // the root screen.
    bootstrap_->setWindow(window_);
    window_->setRootViewController(bootstrap_->launchWithOptions(options));
    window_->makeKeyAndVisible();
    return true;
}

bool BCAppDelegate::handleOpenURL(ui::Application&, const core::URL& url) {
    // Before launch has made the controller, an opened URL answers false.
    return bootstrap_ && bootstrap_->handleOpenURL(url);
}

void BCAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const core::Data& deviceToken) {
    if (bootstrap_) bootstrap_->didRegisterForRemoteNotificationsWithDeviceToken(deviceToken);
}

void BCAppDelegate::didReceiveRemoteNotification(ui::Application&, const core::Dictionary& userInfo) {
    if (bootstrap_) bootstrap_->didReceiveRemoteNotification(userInfo);
}
