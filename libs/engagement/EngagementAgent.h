#pragma once
// engagement::Agent: the engagement agent, shared process-wide. The
// application registers it once per launch, feeds it the device token and
// the pushes unchanged, and the screens report their activities through
// engagement::AgentViewController. Nothing leaves the process: every call is
// one log line and one entry of `records()`, which tests read.
//
//   auto agent = engagement::Agent::sharedAgent();
//   agent->registerApp(appID, key, {engagement::TrackingModule::forAdServers({engagement::AdServerKestrelAds}),
//                                   engagement::ReachModule::withNotificationIcon(gfx::Image::named("icon.png"))});
//   agent->setPushDelegate(bootstrapController);          // weak
//   agent->registerDeviceToken(token);                     // as the system gave it
//   agent->handleRemoteNotification(userInfo);             // as it was received
//   agent->startActivity("RadioPlayer", {});
//
// The key and the device token are secrets: log lines name their length
// only; the in-memory records keep them unchanged. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"
#include "platform/core/objects/Value.h"
#include "platform/gfx/Image.h"

namespace engagement {

// The agent's name of the ad-server client of libs/ads.
extern const char* const AdServerKestrelAds;

// A module the agent is registered with.
class Module {
public:
    virtual ~Module() = default;
    virtual std::string name() const = 0;
    // What the records show of the module.
    virtual core::Dictionary description() const = 0;
};

// Tracking of installs and ads for a list of ad servers.
class TrackingModule : public Module {
public:
    static std::shared_ptr<TrackingModule> forAdServers(std::vector<std::string> adServers);
    std::string name() const override { return "tracking"; }
    core::Dictionary description() const override;
    const std::vector<std::string>& adServers() const { return adServers_; }

private:
    std::vector<std::string> adServers_;
};

// In-application reach content and notifications, with the notification icon.
class ReachModule : public Module {
public:
    static std::shared_ptr<ReachModule> withNotificationIcon(gfx::ImagePtr icon);
    std::string name() const override { return "reach"; }
    core::Dictionary description() const override;
    const gfx::ImagePtr& notificationIcon() const { return icon_; }

private:
    gfx::ImagePtr icon_;
};

// The push delegate: told when the agent starts fetching a launch message,
// when it got one or failed to, and given the messages it received.
class PushDelegate {
public:
    virtual ~PushDelegate() = default;
    virtual void willRetrieveLaunchMessage() {}
    virtual void didFinishRetrievingLaunchMessage(bool received) {}
    virtual void didReceiveMessages(const core::Array& messages) {}
};

class Agent : public core::Object, public core::Singleton<Agent> {
    CORE_OBJECT(Agent)
public:
    // One call the agent was given. `kind` is "register", "pushDelegate",
    // "deviceToken", "push" or "activity"; `name` the application identifier
    // or the activity's name; `payload` what came with it (the key and the
    // modules' descriptions, the token as data, the push, the extras).
    struct Record {
        std::string kind;
        std::string name;
        core::Value payload;
    };

    static const core::Ref<Agent>& sharedAgent() { return sharedInstance(); }

    void registerApp(const std::string& appID, const std::string& key,
                     const std::vector<std::shared_ptr<Module>>& modules);
    bool isRegistered() const { return registered_; }
    const std::vector<std::shared_ptr<Module>>& modules() const { return modules_; }

    void setPushDelegate(std::weak_ptr<PushDelegate> delegate);
    std::shared_ptr<PushDelegate> pushDelegate() const { return pushDelegate_.lock(); }

    void registerDeviceToken(const core::Data& token);
    void handleRemoteNotification(const core::Dictionary& userInfo);
    void startActivity(const std::string& name, const core::Dictionary& extras);
    // The name of the activity last started (empty before the first).
    const std::string& currentActivity() const { return currentActivity_; }

    // The launch-message fetch, played as the agent would (nothing is
    // fetched): tells the push delegate it starts, then that it ended with
    // `received`, then hands it `messages` when some were received.
    void simulateLaunchMessage(bool received, const core::Array& messages = {});

    const std::vector<Record>& records() const { return records_; }
    // Forgets the records, the registration and the delegate (tests).
    void resetForTesting();

private:
    friend class core::Singleton<Agent>;
    Agent() = default;
    void record(std::string kind, std::string name, core::Value payload);

    bool registered_ = false;
    std::vector<std::shared_ptr<Module>> modules_;
    std::weak_ptr<PushDelegate> pushDelegate_;
    std::string currentActivity_;
    std::vector<Record> records_;
};

}  // namespace engagement
