#pragma once
// Collects the log lines (core::logLine, CORE_LOG) written while it lives,
// from any thread, instead of printing them. Assertions still reach stderr,
// so death tests see their messages.
//
//   testsupport::LogCapture log;
//   controller->list();
//   EXPECT_TRUE(log.contains("cannot list Radios"));

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();  // puts the default sink back
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Whether a line contains `text`; how many do.
    bool contains(std::string_view text) const;
    std::size_t count(std::string_view text) const;
    // All lines, each followed by a newline (for failure messages).
    std::string text() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace testsupport
