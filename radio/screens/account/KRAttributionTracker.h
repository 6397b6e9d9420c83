#pragma once
// KRAttributionTracker: the install-attribution tracker. The application
// starts it once at launch, asks it to measure one period of use at each
// activation and reports the URLs opened from outside; the account screens
// tell it the signed-in or registered reader and the action ("login",
// "registration"). Nothing leaves the process: every call is one log line
// and one entry of records(), which tests read. The conversion key is a
// secret: log lines name its length only.
//
//   auto tracker = KRAttributionTracker::sharedTracker();
//   tracker->start(advertiserID, conversionKey);
//   tracker->setUserIdentifier("lea"); tracker->setUserName("lea"); tracker->recordAction("login");
//
// Main thread only.

#include <string>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"
#include "platform/core/objects/Value.h"

class KRAttributionTracker : public core::Object, public core::Singleton<KRAttributionTracker> {
    CORE_OBJECT(KRAttributionTracker)
public:
    enum class Gender { Male, Female };

    // One call: `kind` is "start", "measure", "openURL", "userIdentifier",
    // "userName", "email", "gender" or "action"; `value` what came with it.
    struct Record {
        std::string kind;
        core::Value value;
    };

    static const core::Ref<KRAttributionTracker>& sharedTracker() { return sharedInstance(); }

    void start(const std::string& advertiserID, const std::string& conversionKey);
    bool isStarted() const { return started_; }
    void measureUsage();
    void reportOpenedURL(const std::string& absoluteURL, const std::string& sourceApplication);
    void setUserIdentifier(const std::string& identifier);
    void setUserName(const std::string& name);
    void setEmail(const std::string& email);
    void setGender(Gender gender);
    void recordAction(const std::string& action);

    const std::vector<Record>& records() const { return records_; }
    // The values of the records of one kind, oldest first.
    std::vector<core::Value> recordsOfKind(const std::string& kind) const;
    void resetForTesting();

private:
    friend class core::Singleton<KRAttributionTracker>;
    KRAttributionTracker() = default;
    void record(std::string kind, core::Value value, const std::string& logged);

    bool started_ = false;
    std::vector<Record> records_;
};
