/*
 * Records, in posting order, the notifications one audio controller sends. The constructor adds
 * one observer per notification name, each one filtered to that controller as sender, and the
 * destructor removes them all. Each observer captures this, so copying is deleted. Tests compare
 * names() with an expected sequence, or ask contains() about one name.
 */
#pragma once
// Records the notifications of one KRAudioController by short name
// ("will-prepare", "did-prepare", "did-start", "did-stop", "did-pause",
// "did-fail", "did-stall"), in the order they were posted.

#include <string>
#include <utility>
#include <vector>

#include "platform/core/objects/NotificationCenter.h"
#include "radio/core/audio/KRAudioController.h"

class AudioNotificationRecorder {
public:
    explicit AudioNotificationRecorder(const KRAudioController& controller) {
        const std::pair<const char*, const char*> names[] = {
            {KRAudioControllerWillPrepareNotificationName, "will-prepare"},
            {KRAudioControllerDidPrepareNotificationName, "did-prepare"},
            {KRAudioControllerDidStartNotificationName, "did-start"},
            {KRAudioControllerDidStopNotificationName, "did-stop"},
            {KRAudioControllerDidPauseNotificationName, "did-pause"},
            {KRAudioControllerDidFailNotificationName, "did-fail"},
            {KRAudioControllerDidStallNotificationName, "did-stall"},
        };
        for (const auto& [name, shortName] : names) {
            // A notification that carries user info is stored with a suffix. An exact comparison
            // of the whole sequence then fails and shows that name.
            tokens_.push_back(core::NotificationCenter::defaultCenter().addObserver(
                name, &controller, [this, shortName = std::string(shortName)](const core::Notification& n) {
                    // No user info on any of them.
                    if (n.userInfo.empty())
                        names_.push_back(shortName);
                    else
                        names_.push_back(shortName + " with user info");
                }));
        }
    }
    ~AudioNotificationRecorder() {
        // Removing every token ends the callbacks, which would otherwise write into names_ after
        // the recorder is gone.
        for (auto token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
    }
    AudioNotificationRecorder(const AudioNotificationRecorder&) = delete;
    AudioNotificationRecorder& operator=(const AudioNotificationRecorder&) = delete;

    const std::vector<std::string>& names() const { return names_; }
    bool contains(const std::string& name) const {
        return std::find(names_.begin(), names_.end(), name) != names_.end();
    }

private:
    std::vector<core::NotificationCenter::Token> tokens_;
    std::vector<std::string> names_;
};
