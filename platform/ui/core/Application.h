#pragma once
// ui::Application: the running application as the toolkit sees it: its
// delegate, its windows, what it was asked to open, the status bar, the
// network-activity indicator, remote-control events and push registration.
//
// The host tells the application about its life (launch, activation,
// background, foreground, termination, memory warnings); each call sends the
// delegate its message and posts the matching notification on the default
// notification centre, with the application as object:
//
//   "UIApplicationDidFinishLaunchingNotification"
//   "UIApplicationDidBecomeActiveNotification"
//   "UIApplicationWillResignActiveNotification"
//   "UIApplicationDidEnterBackgroundNotification"
//   "UIApplicationWillEnterForegroundNotification"
//   "UIApplicationWillTerminateNotification"
//   "UIApplicationDidReceiveMemoryWarningNotification"
//
// A memory warning also reaches every view controller on screen
// (didReceiveMemoryWarning). Opening a URL, push registration and the status
// bar are recorded, so that tests and tools can read what was asked.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/objects/Error.h"
#include "platform/core/formats/URL.h"
#include "platform/ui/core/Responder.h"

namespace ui {

class Application;
class Window;

extern const char* const ApplicationDidFinishLaunchingNotification;
extern const char* const ApplicationDidBecomeActiveNotification;
extern const char* const ApplicationWillResignActiveNotification;
extern const char* const ApplicationDidEnterBackgroundNotification;
extern const char* const ApplicationWillEnterForegroundNotification;
extern const char* const ApplicationWillTerminateNotification;
extern const char* const ApplicationDidReceiveMemoryWarningNotification;
// Launch option key: the URL the application was opened with.
extern const char* const ApplicationLaunchOptionsURLKey;

// The application's delegate. Every method is optional (the default does
// nothing); the application holds the delegate strongly, so a delegate made
// at start-up lives as long as the application.
class ApplicationDelegate : public Responder {
    CORE_OBJECT(ApplicationDelegate)
public:
    virtual bool didFinishLaunchingWithOptions(Application& application, const core::Dictionary& options) {
        return true;
    }
    virtual void applicationDidBecomeActive(Application& application) {}
    virtual void applicationWillResignActive(Application& application) {}
    virtual void applicationDidEnterBackground(Application& application) {}
    virtual void applicationWillEnterForeground(Application& application) {}
    virtual void applicationWillTerminate(Application& application) {}
    virtual void applicationDidReceiveMemoryWarning(Application& application) {}
    // A URL handed to the application; answers whether it was handled.
    virtual bool openURL(Application& application, const core::URL& url, const std::string& sourceApplication,
                         const core::Value& annotation) {
        return false;
    }
    // The older form of openURL, without the source application.
    virtual bool handleOpenURL(Application& application, const core::URL& url) { return false; }
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application& application,
                                                                  const core::Data& deviceToken) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application& application,
                                                                  const core::ErrorPtr& error) {}
    virtual void didReceiveRemoteNotification(Application& application, const core::Dictionary& userInfo) {}
    // The window the application's screens live in (may be null).
    virtual core::Ref<Window> window() const { return nullptr; }
};

enum class ApplicationState : int { Active = 0, Inactive = 1, Background = 2 };
enum class StatusBarStyle : int { Default = 0, LightContent = 1 };

// Kinds of remote notifications asked for (combined with |).
enum RemoteNotificationType : unsigned {
    RemoteNotificationTypeNone = 0,
    RemoteNotificationTypeBadge = 1u << 0,
    RemoteNotificationTypeSound = 1u << 1,
    RemoteNotificationTypeAlert = 1u << 2,
};

class Application : public Responder {
    CORE_OBJECT(Application)
public:
    Application();
    ~Application() override;

    // The application of this process. A host starts a fresh one
    // (resetSharedApplication), so that every test begins with none of the
    // last one's windows, delegate or records.
    static const core::Ref<Application>& sharedApplication();
    static void resetSharedApplication();

    const core::Ref<ApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(core::Ref<ApplicationDelegate> delegate);

    // ---- windows -----------------------------------------------------------
    // Windows made visible, in order; the key window receives text and
    // remote-control events.
    std::vector<Window*> windows() const;
    Window* keyWindow() const;

    // ---- life cycle, told by the host --------------------------------------
    ApplicationState applicationState() const { return state_; }
    bool didFinishLaunching(const core::Dictionary& options = {});
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    // Posts will-terminate once (later calls do nothing).
    void terminate();
    void receiveMemoryWarning();

    // ---- actions and events -------------------------------------------------
    // Sends `action` to `target`, or, with no target, along the responder
    // chain from the key window's first responder, then, when nothing there
    // takes it, along the chain from `sender` (when it is a responder).
    // Answers whether some object took it.
    bool sendAction(std::string_view action, core::Object* target, core::Object* sender);
    // A remote-control event from the host: delivered to the key window's
    // first responder (and up the chain) while the application receives
    // remote-control events; dropped otherwise.
    void sendRemoteControlEvent(EventSubtype subtype);
    void beginReceivingRemoteControlEvents();
    void endReceivingRemoteControlEvents();
    bool isReceivingRemoteControlEvents() const { return receivingRemoteControl_; }
    // Touches are ignored while ignoring interaction (nested begin/end).
    void beginIgnoringInteractionEvents();
    void endIgnoringInteractionEvents();
    bool isIgnoringInteractionEvents() const { return ignoringInteraction_ > 0; }

    // ---- URLs --------------------------------------------------------------
    // Records the URL and answers canOpenURL for it; a URL the system opens
    // is handed to the host (Host::openURL: the window host's desktop
    // handler). When the host says no handler took it, an alert over the
    // key window says so (CannotOpenURLTitle, cannotOpenURLMessage, shown by
    // the presenter the toolkit's alert sheet installs) and the answer is
    // false.
    bool openURL(const core::URL& url);
    using CannotOpenURLPresenter = void (*)(const std::string& title, const std::string& message);
    static void setCannotOpenURLPresenter(CannotOpenURLPresenter presenter);
    static constexpr const char* CannotOpenURLTitle = "Ouverture impossible";
    static std::string cannotOpenURLMessage(const core::URL& url);
    // Schemes the system can open: http, https, mailto, tel, sms and those added.
    bool canOpenURL(const core::URL& url) const;
    void addOpenableScheme(std::string scheme);
    const std::vector<core::URL>& openedURLs() const { return openedURLs_; }
    // A URL handed to the application from outside (the host): asks the delegate.
    bool handleOpenURL(const core::URL& url, const std::string& sourceApplication = {},
                       const core::Value& annotation = {});

    // ---- status bar and indicators ------------------------------------------
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    // The status bar's height: 20 points when shown, 0 when hidden.
    double statusBarHeight() const { return statusBarHidden_ ? 0 : 20; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivityIndicatorVisible_; }
    void setNetworkActivityIndicatorVisible(bool visible);
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    long applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(long number);

    // ---- push notifications ------------------------------------------------
    // Recorded; the host (or a test) answers with didRegisterForRemoteNotifications.
    void registerForRemoteNotificationTypes(unsigned types);
    void registerForRemoteNotifications();
    const std::vector<unsigned>& remoteNotificationRegistrations() const { return pushRegistrations_; }
    void didRegisterForRemoteNotifications(const core::Data& deviceToken);
    void didFailToRegisterForRemoteNotifications(const core::ErrorPtr& error);
    void didReceiveRemoteNotification(const core::Dictionary& userInfo);

    Responder* nextResponder() const override;

private:
    friend class Window;
    void windowBecameVisible(Window* window);
    void windowBecameKey(Window* window);
    void windowGone(Window* window);
    void post(const char* name);

    core::Ref<ApplicationDelegate> delegate_;
    std::vector<Window*> windows_;
    Window* keyWindow_ = nullptr;
    ApplicationState state_ = ApplicationState::Inactive;
    bool launched_ = false;
    bool terminated_ = false;
    bool receivingRemoteControl_ = false;
    int ignoringInteraction_ = 0;
    std::vector<std::string> openableSchemes_{"http", "https", "mailto", "tel", "sms"};
    std::vector<core::URL> openedURLs_;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool statusBarHidden_ = false;
    bool networkActivityIndicatorVisible_ = false;
    bool idleTimerDisabled_ = false;
    long badgeNumber_ = 0;
    std::vector<unsigned> pushRegistrations_;
};

}  // namespace ui
