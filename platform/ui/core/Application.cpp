/*
 * Holds the process's one application and reacts to what the host and the windows tell it. Window
 * reports visibility, key status and removal through the private window methods, which keep
 * windows_ and keyWindow_ up to date. Each life-cycle call checks its state or flag, updates the
 * state, calls the delegate and then posts the notification. Actions and remote-control events go
 * along responder chains that start at the key window's first responder. The presenter and the two
 * status-bar inputs are file-level variables, so they survive resetSharedApplication. Every method
 * must run on the main thread.
 */
#include "platform/ui/core/Application.h"

#include "platform/ui/core/Host.h"

#include <algorithm>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/core/MainThread.h"
#include "platform/ui/core/StatusBarPreference.h"

namespace ui {

const char* const ApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const ApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const ApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const ApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const ApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const ApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const ApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
const char* const ApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";

namespace {

core::Ref<Application>& sharedSlot() {
    // The slot is allocated once and never destroyed, so static destructors that run at exit can
    // still reach the application it holds.
    static core::Ref<Application>* slot = new core::Ref<Application>();
    return *slot;
}

// Every controller on screen in `window`: the root, its children and what
// they present, depth first.
void collectControllers(ViewController* controller, std::vector<core::Ref<ViewController>>& out) {
    if (controller == nullptr) return;
    // Strong references keep each controller alive while receiveMemoryWarning calls them, even if
    // one of them releases another.
    out.push_back(std::static_pointer_cast<ViewController>(controller->ref()));
    // Each controller comes before its children, and its presented controller follows them. If the
    // root has children A and B, and A presents P, the order is root, A, P, B.
    for (const auto& child : controller->childViewControllers()) collectControllers(child.get(), out);
    collectControllers(controller->presentedViewController(), out);
}

}  // namespace

Application::Application() = default;
Application::~Application() = default;

// The application is created on first use. Callers get a reference to the slot, so they see any
// later replacement, while a copied Ref keeps the older application.
const core::Ref<Application>& Application::sharedApplication() {
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<Application>();
    return slot;
}

// The slot is replaced even when it is empty; the old application dies when its last Ref goes.
void Application::resetSharedApplication() { sharedSlot() = std::make_shared<Application>(); }

void Application::setDelegate(core::Ref<ApplicationDelegate> delegate) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    delegate_ = std::move(delegate);
}

std::vector<Window*> Application::windows() const {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // A copy is returned, so callers can iterate it while windows come and go.
    return windows_;
}

Window* Application::keyWindow() const {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    return keyWindow_;
}

void Application::windowBecameVisible(Window* window) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // There are no duplicates; windows keep the order in which they first became visible.
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

void Application::windowBecameKey(Window* window) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // A window that becomes key joins windows_ if it is not already there.
    windowBecameVisible(window);
    keyWindow_ = window;
}

void Application::windowGone(Window* window) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    // When the key window goes, the most recently listed remaining window becomes key, or null if
    // none remain.
    if (keyWindow_ == window) keyWindow_ = windows_.empty() ? nullptr : windows_.back();
}

void Application::post(const char* name) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    core::NotificationCenter::defaultCenter().post(name, this);
}

// ---- life cycle ----------------------------------------------------------------

bool Application::didFinishLaunching(const core::Dictionary& options) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Only the first call asks the delegate; later calls answer true even if the delegate first
    // answered false.
    if (launched_) return true;
    launched_ = true;
    // This holds the application alive while the delegate and observers run, in case one of them
    // replaces the shared application.
    auto keep = std::static_pointer_cast<Application>(ref());
    // With no delegate, launching counts as accepted.
    bool answer = delegate_ ? delegate_->didFinishLaunchingWithOptions(*this, options) : true;
    post(ApplicationDidFinishLaunchingNotification);
    return answer;
}

void Application::becomeActive() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (state_ == ApplicationState::Active) return;
    auto keep = std::static_pointer_cast<Application>(ref());
    // The state is set before the delegate runs, so the delegate reads Active from
    // applicationState().
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post(ApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Only Active can resign; from Inactive or Background nothing happens.
    if (state_ != ApplicationState::Active) return;
    auto keep = std::static_pointer_cast<Application>(ref());
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillResignActive(*this);
    post(ApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (state_ == ApplicationState::Background) return;
    // From Active, the delegate hears willResignActive and then didEnterBackground. From Inactive,
    // resignActive returns at once.
    resignActive();
    auto keep = std::static_pointer_cast<Application>(ref());
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    post(ApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Only Background can come forward, and it lands on Inactive; becomeActive must follow to
    // reach Active.
    if (state_ != ApplicationState::Background) return;
    auto keep = std::static_pointer_cast<Application>(ref());
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    post(ApplicationWillEnterForegroundNotification);
}

void Application::terminate() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (terminated_) return;
    terminated_ = true;
    auto keep = std::static_pointer_cast<Application>(ref());
    if (delegate_) delegate_->applicationWillTerminate(*this);
    post(ApplicationWillTerminateNotification);
}

void Application::receiveMemoryWarning() {
    // This has no guard, so every warning runs in full: the delegate, then the notification, then
    // the controllers.
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto keep = std::static_pointer_cast<Application>(ref());
    if (delegate_) delegate_->applicationDidReceiveMemoryWarning(*this);
    post(ApplicationDidReceiveMemoryWarningNotification);
    std::vector<core::Ref<ViewController>> controllers;
    // Controllers are collected before any is told, so changes made by their handlers do not alter
    // this pass. A null root adds nothing.
    for (Window* window : windows_) collectControllers(window->rootViewController().get(), controllers);
    for (const auto& controller : controllers) controller->didReceiveMemoryWarning();
}

// ---- actions and events ----------------------------------------------------------

bool Application::sendAction(std::string_view action, core::Object* target, core::Object* sender) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // With a target, the responder chain is skipped and that target's answer is returned.
    if (target != nullptr) return sendActionToTarget(action, *target, sender);
    Responder* first = keyWindow_ != nullptr ? keyWindow_->firstResponder() : nullptr;
    if (first != nullptr && first->tryToPerform(action, sender)) return true;
    // A control's action that the focus's chain does not take goes up the
    // control's own chain: a button in a list reaches the screen it sits
    // in while another part of the window (a player, a field) has the focus.
    auto* from = dynamic_cast<Responder*>(sender);
    // A sender that is no responder gets no second try. Neither does the first responder itself,
    // whose chain was already tried.
    if (from == nullptr || from == first) return false;
    return from->tryToPerform(action, sender);
}

void Application::sendRemoteControlEvent(EventSubtype subtype) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // The event is dropped unless beginReceivingRemoteControlEvents was called and not ended.
    if (!receivingRemoteControl_) return;
    Event event = Event::remoteControl(subtype);
    Responder* responder = keyWindow_ != nullptr ? keyWindow_->firstResponder() : nullptr;
    if (responder == nullptr) responder = keyWindow_;
    // The fallbacks are the key window, then the application itself, whose next responder is the
    // delegate.
    if (responder == nullptr) responder = this;
    // The responder is kept alive while it handles the event.
    auto keep = responder->ref();
    responder->remoteControlReceivedWithEvent(event);
}

void Application::beginReceivingRemoteControlEvents() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // This goes through setProperty under the same name as the read-only property registered
    // below.
    setProperty("receivingRemoteControlEvents", receivingRemoteControl_, true);
}

void Application::endReceivingRemoteControlEvents() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    setProperty("receivingRemoteControlEvents", receivingRemoteControl_, false);
}

void Application::beginIgnoringInteractionEvents() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // The counter lets nested begin and end pairs balance.
    ++ignoringInteraction_;
}

void Application::endIgnoringInteractionEvents() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Extra ends stop at zero instead of going negative.
    if (ignoringInteraction_ > 0) --ignoringInteraction_;
}

// ---- URLs ----------------------------------------------------------------------

namespace {
// Set by the alert sheet (platform/ui/sheets/AlertView.cpp) as the toolkit
// starts: the core shows no sheet of its own.
Application::CannotOpenURLPresenter cannotOpenURLPresenter = nullptr;
}  // namespace

bool Application::openURL(const core::URL& url) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Every request is recorded, including URLs whose scheme is refused.
    openedURLs_.push_back(url);
    if (!canOpenURL(url)) return false;
    Host* host = Host::current();
    // With no host, as in tests, the URL counts as opened.
    if (!host || host->openURL(url)) return true;
    // Nothing opened it (no browser, no mail program on the desktop): the
    // person would otherwise see nothing happen at all.
    if (keyWindow() != nullptr && cannotOpenURLPresenter) {
        cannotOpenURLPresenter(CannotOpenURLTitle, cannotOpenURLMessage(url));
    }
    return false;
}

void Application::setCannotOpenURLPresenter(CannotOpenURLPresenter presenter) { cannotOpenURLPresenter = presenter; }

std::string Application::cannotOpenURLMessage(const core::URL& url) {
    return "Aucune application de cet ordinateur n'a pu ouvrir cette adresse :\n" + url.absoluteString();
}

bool Application::canOpenURL(const core::URL& url) const {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // The URL's scheme is compared with == against each listed scheme.
    return std::find(openableSchemes_.begin(), openableSchemes_.end(), url.scheme()) != openableSchemes_.end();
}

void Application::addOpenableScheme(std::string scheme) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // A scheme already listed is not added again.
    if (std::find(openableSchemes_.begin(), openableSchemes_.end(), scheme) == openableSchemes_.end())
        openableSchemes_.push_back(std::move(scheme));
}

bool Application::handleOpenURL(const core::URL& url, const std::string& sourceApplication,
                                const core::Value& annotation) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto keep = std::static_pointer_cast<Application>(ref());
    // Only the delegate's openURL with source and annotation is called; with no delegate the
    // answer is false.
    return delegate_ ? delegate_->openURL(*this, url, sourceApplication, annotation) : false;
}

// ---- status bar and indicators -------------------------------------------------

void Application::setStatusBarStyle(StatusBarStyle style, bool animated) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (style == statusBarStyle_) return;
    setProperty("statusBarStyle", statusBarStyle_, style);
}

namespace {

// The two inputs of the status bar's hidden state (see StatusBarPreference.h).
bool explicitStatusBarHidden = false;
// These are shared by every application instance, and each call recomputes the shown state from
// both.
bool preferredStatusBarHidden = false;

}  // namespace

void detail::setPreferredStatusBarHidden(bool hidden) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    preferredStatusBarHidden = hidden;
    auto& app = Application::sharedApplication();
    // The last explicit value is applied again, so the outcome is recomputed from the new
    // preference. With explicit false, a preference of true hides the bar and a preference of
    // false shows it.
    app->setStatusBarHidden(explicitStatusBarHidden);
}

void Application::setStatusBarHidden(bool hidden, bool animated) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Hidden by code, or by the preference of the screen that decides.
    explicitStatusBarHidden = hidden;
    // Either input hides the bar. With the preference true, setStatusBarHidden(false) still leaves
    // the bar hidden.
    bool outcome = hidden || preferredStatusBarHidden;
    // An unchanged outcome sets no property.
    if (outcome == statusBarHidden_) return;
    setProperty("statusBarHidden", statusBarHidden_, outcome);
}

void Application::setNetworkActivityIndicatorVisible(bool visible) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (visible == networkActivityIndicatorVisible_) return;
    setProperty("networkActivityIndicatorVisible", networkActivityIndicatorVisible_, visible);
}

void Application::setApplicationIconBadgeNumber(long number) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // There is no equality check, so the property is set on every call.
    setProperty("applicationIconBadgeNumber", badgeNumber_, number);
}

// ---- push notifications ----------------------------------------------------------

void Application::registerForRemoteNotificationTypes(unsigned types) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Each call is appended, repeats included, so the list is a history of requests.
    pushRegistrations_.push_back(types);
}

void Application::registerForRemoteNotifications() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Badge, sound and alert combine to 1 | 2 | 4 = 7.
    pushRegistrations_.push_back(RemoteNotificationTypeBadge | RemoteNotificationTypeSound |
                                 RemoteNotificationTypeAlert);
}

void Application::didRegisterForRemoteNotifications(const core::Data& deviceToken) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto keep = std::static_pointer_cast<Application>(ref());
    if (delegate_) delegate_->didRegisterForRemoteNotificationsWithDeviceToken(*this, deviceToken);
}

void Application::didFailToRegisterForRemoteNotifications(const core::ErrorPtr& error) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto keep = std::static_pointer_cast<Application>(ref());
    if (delegate_) delegate_->didFailToRegisterForRemoteNotificationsWithError(*this, error);
}

void Application::didReceiveRemoteNotification(const core::Dictionary& userInfo) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto keep = std::static_pointer_cast<Application>(ref());
    if (delegate_) delegate_->didReceiveRemoteNotification(*this, userInfo);
}

// The responder chain continues from the application to its delegate; the result is null when
// there is no delegate.
Responder* Application::nextResponder() const { return delegate_.get(); }

}  // namespace ui

CORE_DEFINE_CLASS(ui::ApplicationDelegate, ui::Responder)
CORE_DEFINE_CLASS(ui::Application, ui::Responder, [](core::ClassBuilder<ui::Application>& c) {
    using ui::Application;
    c.property("networkActivityIndicatorVisible", &Application::isNetworkActivityIndicatorVisible,
               &Application::setNetworkActivityIndicatorVisible);
    // statusBarHidden and receivingRemoteControlEvents are registered with getters only; their
    // values change through the methods above.
    c.property("statusBarHidden", &Application::isStatusBarHidden);
    c.property("receivingRemoteControlEvents", &Application::isReceivingRemoteControlEvents);
    c.property("applicationIconBadgeNumber", &Application::applicationIconBadgeNumber,
               &Application::setApplicationIconBadgeNumber);
})
