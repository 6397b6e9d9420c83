/*
 * Implements the application delegate. It creates the window and the bootstrap controller lazily
 * and passes launch, push and URL events on to the bootstrap controller. It starts the
 * install-attribution tracker at launch and feeds it each activation and each opened URL.
 * Remote-control events go to the player on display when the application is receiving them, and
 * otherwise straight to the audio's player.
 */
#include "radio/app/KestrelRadioAppDelegate.h"

#include <cstdlib>

#include "platform/core/diagnostics/Log.h"
#include "platform/ui/core/Screen.h"
#include "radio/app/KRBootstrapController.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRRemoteControlReceiver.h"
#include "radio/screens/account/KRAttributionTracker.h"

CORE_DEFINE_CLASS(KestrelRadioAppDelegate, ui::ApplicationDelegate)

std::string KestrelRadioAppDelegate::advertiserIdentifier() { return KESTREL_ATTRIBUTION_ADVERTISER_ID; }

// Applies the same rule as the engagement key: exactly 32 characters, each 0-9 or a-f. A missing,
// empty or malformed variable gives an empty string, and only the malformed case is logged.
std::string KestrelRadioAppDelegate::conversionKey() {
    const char* key = std::getenv("KESTREL_ATTRIBUTION_CONVERSION_KEY");
    if (!key || !*key) return {};
    std::string text = key;
    bool valid = text.size() == 32;
    for (char c : text) valid = valid && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    if (!valid) {
        CORE_LOG("the attribution conversion key is not 32 lowercase hexadecimal characters; it stays unset");
        return {};
    }
    return text;
}

core::Ref<ui::Window> KestrelRadioAppDelegate::window() const {
    // Created on first use, sized to the main screen. The member is mutable so that this const
    // accessor can create it.
    if (!window_) window_ = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
    return window_;
}

const core::Ref<KRBootstrapController>& KestrelRadioAppDelegate::bootstrap() {
    // Created on first use, so a push or URL that arrives through any forwarding method still
    // finds a controller.
    if (!bootstrap_) bootstrap_ = KRBootstrapController::create();
    return bootstrap_;
}

bool KestrelRadioAppDelegate::didFinishLaunchingWithOptions(ui::Application&, const core::Dictionary& options) {
    auto win = window();
    win->setFrame(ui::Screen::mainScreen()->bounds());
    // The window is handed over before launchWithOptions, which then chooses the window's root
    // screen.
    bootstrap()->setWindow(win);
    win->setRootViewController(bootstrap()->launchWithOptions(options));
    win->makeKeyAndVisible();
    // The tracker starts only after the first screen is chosen and the window is visible.
    KRAttributionTracker::sharedTracker()->start(advertiserIdentifier(), conversionKey());
    return true;
}

void KestrelRadioAppDelegate::applicationDidBecomeActive(ui::Application&) {
    KRAttributionTracker::sharedTracker()->measureUsage();
}

void KestrelRadioAppDelegate::applicationWillTerminate(ui::Application&) {
    // The shared audio controller lives as long as the process: its player
    // is dropped here, which stops the pipeline and joins its threads.
    KRAudioController::sharedInstance()->setAvPlayer(nullptr);
}

bool KestrelRadioAppDelegate::openURL(ui::Application&, const core::URL& url, const std::string& sourceApplication,
                                      const core::Value&) {
    KRAttributionTracker::sharedTracker()->reportOpenedURL(url.absoluteString(), sourceApplication);
    // Always reports the URL as handled, whatever the tracker does with it.
    return true;
}

bool KestrelRadioAppDelegate::handleOpenURL(ui::Application&, const core::URL& url) {
    // The result is the bootstrap controller's answer, which is false for every URL.
    return bootstrap()->handleOpenURL(url);
}

void KestrelRadioAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                                               const core::Data& deviceToken) {
    bootstrap()->didRegisterForRemoteNotificationsWithDeviceToken(deviceToken);
}

void KestrelRadioAppDelegate::didReceiveRemoteNotification(ui::Application&, const core::Dictionary& userInfo) {
    bootstrap()->didReceiveRemoteNotification(userInfo);
}

void KestrelRadioAppDelegate::receiveRemoteControlEvent(ui::EventSubtype subtype) {
    const auto& application = ui::Application::sharedApplication();
    // A player screen leaving the display stops the application's
    // receiving; the event then goes to the audio's player directly.
    if (application->isReceivingRemoteControlEvents())
        application->sendRemoteControlEvent(subtype);
    else
        remoteControlReceivedWithEvent(ui::Event::remoteControl(subtype));
}

void KestrelRadioAppDelegate::remoteControlReceivedWithEvent(const ui::Event& event) {
    // Events of any other type are ignored. The subtype is passed on as its integer value.
    if (event.type != ui::EventType::RemoteControl) return;
    KRRemoteControlReceiver::receive(static_cast<int>(event.subtype));
}
