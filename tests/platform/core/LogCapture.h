/*
 * Replaces the process log sink with one that appends each line under a mutex, and clears the sink
 * on destruction; lines() returns a copy taken under the lock.
 */
#pragma once
// Collects the log lines written while it lives, instead of printing them.

#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Log.h"

class LogCapture {
public:
    LogCapture() {
        core::setLogSink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { core::setLogSink({}); }
    // Not copyable: the installed sink holds this object's address.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};
