/*
 * Every call becomes one log line and one (kind, value) entry in records_, through record(); start
 * also sets started_, which only resetForTesting clears. The stored values keep what was passed,
 * while the log lines for the conversion key and the e-mail give only their lengths.
 */
#include "radio/screens/account/KRAttributionTracker.h"

#include "platform/core/diagnostics/Log.h"

CORE_DEFINE_CLASS(KRAttributionTracker, core::Object, [](core::ClassBuilder<KRAttributionTracker>& c) {
    c.noFactory();  // a singleton: only sharedTracker() makes it
})

void KRAttributionTracker::record(std::string kind, core::Value value, const std::string& logged) {
    // The log line is built from `logged`, not from the value, so each caller chooses what the log
    // shows.
    CORE_LOG("attribution %s %s", kind.c_str(), logged.c_str());
    records_.push_back({std::move(kind), std::move(value)});
}

void KRAttributionTracker::start(const std::string& advertiserID, const std::string& conversionKey) {
    // Set before recording and not cleared by a second start; each repeated start adds one more
    // record.
    started_ = true;
    record("start", core::Dictionary{{"advertiserID", advertiserID}, {"conversionKey", conversionKey}},
           "advertiser " + advertiserID + ", key of " + std::to_string(conversionKey.size()) + " characters");
}

// Carries no value: the record holds a default core::Value.
void KRAttributionTracker::measureUsage() { record("measure", core::Value(), "one period of use"); }

void KRAttributionTracker::reportOpenedURL(const std::string& absoluteURL, const std::string& sourceApplication) {
    // An empty source is logged as "(none)" but stored as the empty string.
    record("openURL", core::Dictionary{{"url", absoluteURL}, {"sourceApplication", sourceApplication}},
           absoluteURL + " from " + (sourceApplication.empty() ? "(none)" : sourceApplication));
}

void KRAttributionTracker::setUserIdentifier(const std::string& identifier) {
    record("userIdentifier", core::Value(identifier), identifier);
}

void KRAttributionTracker::setUserName(const std::string& name) { record("userName", core::Value(name), name); }

void KRAttributionTracker::setEmail(const std::string& email) {
    // The address is the reader's own: the log names its length only.
    record("email", core::Value(email), "of " + std::to_string(email.size()) + " characters");
}

void KRAttributionTracker::setGender(Gender gender) {
    // Any value but Female is recorded as "male".
    const char* text = gender == Gender::Female ? "female" : "male";
    record("gender", core::Value(text), text);
}

void KRAttributionTracker::recordAction(const std::string& action) { record("action", core::Value(action), action); }

// Copies the values, oldest first; a kind never recorded gives an empty vector.
std::vector<core::Value> KRAttributionTracker::recordsOfKind(const std::string& kind) const {
    std::vector<core::Value> values;
    for (const auto& r : records_)
        if (r.kind == kind) values.push_back(r.value);
    return values;
}

// Back to the launch state: not started and nothing recorded.
void KRAttributionTracker::resetForTesting() {
    started_ = false;
    records_.clear();
}
