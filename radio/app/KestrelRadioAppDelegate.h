#pragma once
// KestrelRadioAppDelegate: the radio application's delegate. It owns the one
// window and the bootstrap controller, lets the bootstrap controller choose
// the first screen, forwards pushes, the device token and old-style opened
// URLs to it, and reports the launch, each activation and the URLs opened
// from outside to the install-attribution tracker. At will-terminate it
// stops the audio: the player's pipeline ends before the process does (its
// threads, left running, would load plug-ins while the process exits).
// The remote-control events that no player on display takes reach it at the
// end of the responder chain, and it hands them to the audio's player
// (KRRemoteControlReceiver), so the media keys work on every screen.
//
//   auto app = ui::Application::sharedApplication();
//   app->setDelegate(std::make_shared<KestrelRadioAppDelegate>());
//   app->didFinishLaunching();

#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"

class KRBootstrapController;

class KestrelRadioAppDelegate : public ui::ApplicationDelegate {
    CORE_OBJECT(KestrelRadioAppDelegate)
public:
    // The application's name on the desktop: its desktop entry
    // (kestrel-radio.desktop), icon, window class and the bus name of its
    // media controls (org.mpris.MediaPlayer2.kestrel-radio); and the name a
    // person reads.
    static constexpr const char* ApplicationName = "kestrel-radio";
    static constexpr const char* DisplayName = "Kestrel Radio";

    // The install-attribution tracker's identifiers, values of the build
    // (KESTREL_ATTRIBUTION_ADVERTISER_ID) and of the deployment (the
    // conversion key from $KESTREL_ATTRIBUTION_CONVERSION_KEY, 32 lowercase
    // hexadecimal characters, else empty).
    static std::string advertiserIdentifier();
    static std::string conversionKey();

    core::Ref<ui::Window> window() const override;
    const core::Ref<KRBootstrapController>& bootstrap();

    bool didFinishLaunchingWithOptions(ui::Application& application, const core::Dictionary& options) override;
    void applicationDidBecomeActive(ui::Application& application) override;
    void applicationWillTerminate(ui::Application& application) override;
    bool openURL(ui::Application& application, const core::URL& url, const std::string& sourceApplication,
                 const core::Value& annotation) override;
    bool handleOpenURL(ui::Application& application, const core::URL& url) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& application,
                                                          const core::Data& deviceToken) override;
    void didReceiveRemoteNotification(ui::Application& application, const core::Dictionary& userInfo) override;

    // A remote-control event from the desktop's media controls: to the
    // player on display while one receives them (and through the chain to
    // this delegate when it does not take it), else straight to the audio's
    // player.
    void receiveRemoteControlEvent(ui::EventSubtype subtype);
    // The end of the responder chain: the audio's player takes the event.
    void remoteControlReceivedWithEvent(const ui::Event& event) override;

private:
    mutable core::Ref<ui::Window> window_;
    core::Ref<KRBootstrapController> bootstrap_;
};
