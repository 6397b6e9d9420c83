/*
 * Diverts the core log sink into a mutex-guarded list of lines for as long as the object lives.
 * Each reader copies or scans that list under the same mutex. The destructor hands the sink an
 * empty function.
 */
#include "tests/support/LogCapture.h"

#include "platform/core/diagnostics/Log.h"

namespace testsupport {

LogCapture::LogCapture() {
    // The sink can be called from other threads, so each append takes the lock.
    core::setLogSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    });
}

LogCapture::~LogCapture() { core::setLogSink({}); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

std::size_t LogCapture::count(std::string_view text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    // Counts matching lines, not occurrences: a line holding the text twice adds one.
    for (const auto& line : lines_) {
        if (line.find(text) != std::string::npos) ++n;
    }
    return n;
}

std::string LogCapture::text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string all;
    for (const auto& line : lines_) {
        all += line;
        all += '\n';
    }
    return all;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

}  // namespace testsupport
