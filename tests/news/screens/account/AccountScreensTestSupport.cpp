/*
 * Checks, for the account screens' tests, that a secret appears nowhere the fixture watches: the
 * collected log lines, the recorded client notifications and the saved user defaults file.
 */
#include "tests/news/screens/account/AccountScreensTestSupport.h"

#include <fstream>
#include <sstream>

#include "platform/core/files/UserDefaults.h"

namespace accounttest {

::testing::AssertionResult AccountScreenTest::secretKept(const std::string& secret) {
    for (const auto& line : logLines)
        if (line.find(secret) != std::string::npos) return ::testing::AssertionFailure() << "logged: " << line;
    for (const auto& line : notifications)
        if (line.find(secret) != std::string::npos)
            return ::testing::AssertionFailure() << "in a notification: " << line;
    // The defaults are synchronized first so that the file read below holds what was set in
    // memory. The first place with a match yields a failure that names it.
    auto defaults = core::UserDefaults::standardUserDefaults();
    defaults->synchronize();
    std::ifstream in(defaults->filePath());
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find(secret) != std::string::npos)
        return ::testing::AssertionFailure() << "in the user defaults: " << defaults->filePath();
    return ::testing::AssertionSuccess();
}

}  // namespace accounttest
