/*
 * Builds the two module kinds and their descriptions, and carries out the agent's calls.
 * registerApp, setPushDelegate, registerDeviceToken, handleRemoteNotification and startActivity
 * each write one log line and add one record. simulateLaunchMessage only calls the push delegate.
 */
#include "libs/engagement/EngagementAgent.h"

#include "platform/core/diagnostics/Log.h"

namespace engagement {

const char* const AdServerKestrelAds = "kestrel-ads";

CORE_DEFINE_CLASS(engagement::Agent, core::Object)

std::shared_ptr<TrackingModule> TrackingModule::forAdServers(std::vector<std::string> adServers) {
    auto module = std::make_shared<TrackingModule>();
    // The description lists these servers as an array of strings, in the order given.
    module->adServers_ = std::move(adServers);
    return module;
}

core::Dictionary TrackingModule::description() const {
    core::Array servers;
    for (const auto& server : adServers_) servers.push_back(core::Value(server));
    return core::Dictionary{{"module", name()}, {"adServers", core::Value(std::move(servers))}};
}

std::shared_ptr<ReachModule> ReachModule::withNotificationIcon(gfx::ImagePtr icon) {
    auto module = std::make_shared<ReachModule>();
    module->icon_ = std::move(icon);
    return module;
}

core::Dictionary ReachModule::description() const {
    // The width and height keys appear only when there is an icon.
    core::Dictionary out{{"module", name()}, {"hasIcon", core::Value(static_cast<bool>(icon_))}};
    if (icon_) {
        out.set("iconWidth", core::Value(icon_->size().width));
        out.set("iconHeight", core::Value(icon_->size().height));
    }
    return out;
}

void Agent::record(std::string kind, std::string name, core::Value payload) {
    // Records only grow; resetForTesting is the one place that clears them.
    records_.push_back(Record{std::move(kind), std::move(name), std::move(payload)});
}

void Agent::registerApp(const std::string& appID, const std::string& key,
                        const std::vector<std::shared_ptr<Module>>& modules) {
    registered_ = true;
    // The list is kept as given, null entries included, but only the non-null modules are
    // described and named. For example, {tracking, null, reach} logs "tracking, reach".
    modules_ = modules;
    core::Array descriptions;
    std::string names;
    for (const auto& module : modules) {
        if (!module) continue;
        descriptions.push_back(core::Value(module->description()));
        names += (names.empty() ? "" : ", ") + module->name();
    }
    CORE_LOG("engagement: registered %s (key of %zu characters) with modules [%s]", appID.c_str(), key.size(),
             names.c_str());
    record("register", appID, core::Value(core::Dictionary{{"key", key}, {"modules", core::Value(descriptions)}}));
}

void Agent::setPushDelegate(std::weak_ptr<PushDelegate> delegate) {
    pushDelegate_ = std::move(delegate);
    CORE_LOG("engagement: push delegate %s", pushDelegate_.expired() ? "cleared" : "set");
    // The payload is true while the delegate is still alive.
    record("pushDelegate", "", core::Value(!pushDelegate_.expired()));
}

void Agent::registerDeviceToken(const core::Data& token) {
    CORE_LOG("engagement: device token of %zu bytes", token.size());
    record("deviceToken", "", core::Value(token));
}

void Agent::handleRemoteNotification(const core::Dictionary& userInfo) {
    CORE_LOG("engagement: push with %zu entries", userInfo.size());
    record("push", "", core::Value(userInfo));
}

void Agent::startActivity(const std::string& name, const core::Dictionary& extras) {
    CORE_LOG("engagement: activity %s", name.c_str());
    currentActivity_ = name;
    record("activity", name, core::Value(extras));
}

void Agent::simulateLaunchMessage(bool received, const core::Array& messages) {
    // Holds the agent alive while the delegate's callbacks run.
    auto keep = ref();
    // The delegate is locked again before each call, so one released by an earlier callback is
    // skipped.
    if (auto delegate = pushDelegate_.lock()) delegate->willRetrieveLaunchMessage();
    if (auto delegate = pushDelegate_.lock()) delegate->didFinishRetrievingLaunchMessage(received);
    // Messages are handed over only when the fetch succeeded and the array is not empty.
    if (received && !messages.empty())
        if (auto delegate = pushDelegate_.lock()) delegate->didReceiveMessages(messages);
}

void Agent::resetForTesting() {
    registered_ = false;
    modules_.clear();
    pushDelegate_.reset();
    currentActivity_.clear();
    records_.clear();
}

}  // namespace engagement
