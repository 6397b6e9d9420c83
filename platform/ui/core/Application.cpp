#include "platform/ui/core/Application.h"

#include <algorithm>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controls/Action.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"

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
    static core::Ref<Application>* slot = new core::Ref<Application>();
    return *slot;
}

// Every controller on screen in `window`: the root, its children and what
// they present, depth first.
void collectControllers(ViewController* controller, std::vector<core::Ref<ViewController>>& out) {
    if (controller == nullptr) return;
    out.push_back(std::static_pointer_cast<ViewController>(controller->ref()));
    for (const auto& child : controller->childViewControllers()) collectControllers(child.get(), out);
    collectControllers(controller->presentedViewController(), out);
}

}  // namespace

Application::Application() = default;
Application::~Application() = default;

const core::Ref<Application>& Application::sharedApplication() {
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<Application>();
    return slot;
}

void Application::resetSharedApplication() { sharedSlot() = std::make_shared<Application>(); }

void Application::setDelegate(core::Ref<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

std::vector<Window*> Application::windows() const { return windows_; }

Window* Application::keyWindow() const { return keyWindow_; }

void Application::windowBecameVisible(Window* window) {
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

void Application::windowBecameKey(Window* window) {
    windowBecameVisible(window);
    keyWindow_ = window;
}

void Application::windowGone(Window* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    if (keyWindow_ == window) keyWindow_ = windows_.empty() ? nullptr : windows_.back();
}

void Application::post(const char* name) { core::NotificationCenter::defaultCenter().post(name, this); }

// ---- life cycle ----------------------------------------------------------------

bool Application::didFinishLaunching(const core::Dictionary& options) {
    if (launched_) return true;
    launched_ = true;
    auto keep = std::static_pointer_cast<Application>(ref());
    bool answer = delegate_ ? delegate_->didFinishLaunchingWithOptions(*this, options) : true;
    post(ApplicationDidFinishLaunchingNotification);
    return answer;
}

void Application::becomeActive() {
    if (state_ == ApplicationState::Active) return;
    auto keep = std::static_pointer_cast<Application>(ref());
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post(ApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    auto keep = std::static_pointer_cast<Application>(ref());
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillResignActive(*this);
    post(ApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
    if (state_ == ApplicationState::Background) return;
    resignActive();
    auto keep = std::static_pointer_cast<Application>(ref());
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    post(ApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    auto keep = std::static_pointer_cast<Application>(ref());
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    post(ApplicationWillEnterForegroundNotification);
}

void Application::terminate() {
    if (terminated_) return;
    terminated_ = true;
    auto keep = std::static_pointer_cast<Application>(ref());
    if (delegate_) delegate_->applicationWillTerminate(*this);
    post(ApplicationWillTerminateNotification);
}

void Application::receiveMemoryWarning() {
    auto keep = std::static_pointer_cast<Application>(ref());
    if (delegate_) delegate_->applicationDidReceiveMemoryWarning(*this);
    post(ApplicationDidReceiveMemoryWarningNotification);
    std::vector<core::Ref<ViewController>> controllers;
    for (Window* window : windows_) collectControllers(window->rootViewController().get(), controllers);
    for (const auto& controller : controllers) controller->didReceiveMemoryWarning();
}

// ---- actions and events ----------------------------------------------------------

bool Application::sendAction(std::string_view action, core::Object* target, core::Object* sender) {
    if (target != nullptr) return sendActionToTarget(action, *target, sender);
    Responder* start = keyWindow_ != nullptr ? keyWindow_->firstResponder() : nullptr;
    if (start == nullptr) start = dynamic_cast<Responder*>(sender);
    if (start == nullptr) return false;
    return start->tryToPerform(action, sender);
}

void Application::sendRemoteControlEvent(EventSubtype subtype) {
    if (!receivingRemoteControl_) return;
    Event event = Event::remoteControl(subtype);
    Responder* responder = keyWindow_ != nullptr ? keyWindow_->firstResponder() : nullptr;
    if (responder == nullptr) responder = keyWindow_;
    if (responder == nullptr) responder = this;
    auto keep = responder->ref();
    responder->remoteControlReceivedWithEvent(event);
}

void Application::beginReceivingRemoteControlEvents() {
    setProperty("receivingRemoteControlEvents", receivingRemoteControl_, true);
}

void Application::endReceivingRemoteControlEvents() {
    setProperty("receivingRemoteControlEvents", receivingRemoteControl_, false);
}

void Application::beginIgnoringInteractionEvents() { ++ignoringInteraction_; }

void Application::endIgnoringInteractionEvents() {
    if (ignoringInteraction_ > 0) --ignoringInteraction_;
}

// ---- URLs ----------------------------------------------------------------------

bool Application::openURL(const core::URL& url) {
    openedURLs_.push_back(url);
    return canOpenURL(url);
}

bool Application::canOpenURL(const core::URL& url) const {
    return std::find(openableSchemes_.begin(), openableSchemes_.end(), url.scheme()) != openableSchemes_.end();
}

void Application::addOpenableScheme(std::string scheme) {
    if (std::find(openableSchemes_.begin(), openableSchemes_.end(), scheme) == openableSchemes_.end())
        openableSchemes_.push_back(std::move(scheme));
}

bool Application::handleOpenURL(const core::URL& url, const std::string& sourceApplication,
                                const core::Value& annotation) {
    auto keep = std::static_pointer_cast<Application>(ref());
    return delegate_ ? delegate_->openURL(*this, url, sourceApplication, annotation) : false;
}

// ---- status bar and indicators -------------------------------------------------

void Application::setStatusBarStyle(StatusBarStyle style, bool animated) {
    if (style == statusBarStyle_) return;
    setProperty("statusBarStyle", statusBarStyle_, style);
}

void Application::setStatusBarHidden(bool hidden, bool animated) {
    if (hidden == statusBarHidden_) return;
    setProperty("statusBarHidden", statusBarHidden_, hidden);
}

void Application::setNetworkActivityIndicatorVisible(bool visible) {
    if (visible == networkActivityIndicatorVisible_) return;
    setProperty("networkActivityIndicatorVisible", networkActivityIndicatorVisible_, visible);
}

void Application::setApplicationIconBadgeNumber(long number) {
    setProperty("applicationIconBadgeNumber", badgeNumber_, number);
}

// ---- push notifications ----------------------------------------------------------

void Application::registerForRemoteNotificationTypes(unsigned types) { pushRegistrations_.push_back(types); }

void Application::registerForRemoteNotifications() {
    pushRegistrations_.push_back(RemoteNotificationTypeBadge | RemoteNotificationTypeSound |
                                 RemoteNotificationTypeAlert);
}

void Application::didRegisterForRemoteNotifications(const core::Data& deviceToken) {
    auto keep = std::static_pointer_cast<Application>(ref());
    if (delegate_) delegate_->didRegisterForRemoteNotificationsWithDeviceToken(*this, deviceToken);
}

void Application::didFailToRegisterForRemoteNotifications(const core::ErrorPtr& error) {
    auto keep = std::static_pointer_cast<Application>(ref());
    if (delegate_) delegate_->didFailToRegisterForRemoteNotificationsWithError(*this, error);
}

void Application::didReceiveRemoteNotification(const core::Dictionary& userInfo) {
    auto keep = std::static_pointer_cast<Application>(ref());
    if (delegate_) delegate_->didReceiveRemoteNotification(*this, userInfo);
}

Responder* Application::nextResponder() const { return delegate_.get(); }

}  // namespace ui

CORE_DEFINE_CLASS(ui::ApplicationDelegate, ui::Responder)
CORE_DEFINE_CLASS(ui::Application, ui::Responder, [](core::ClassBuilder<ui::Application>& c) {
    using ui::Application;
    c.property("networkActivityIndicatorVisible", &Application::isNetworkActivityIndicatorVisible,
               &Application::setNetworkActivityIndicatorVisible);
    c.property("statusBarHidden", &Application::isStatusBarHidden);
    c.property("receivingRemoteControlEvents", &Application::isReceivingRemoteControlEvents);
    c.property("applicationIconBadgeNumber", &Application::applicationIconBadgeNumber,
               &Application::setApplicationIconBadgeNumber);
})
