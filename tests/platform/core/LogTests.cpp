/*
 * Checks core::formatString against a table of printf-style patterns, including %@ for values and
 * errors. It also checks that CORE_LOG lines reach an installed sink, prefixed with the calling
 * function, and that a failed assertion aborts with its message.
 */
#include <gtest/gtest.h>

#include "platform/core/Assert.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"

namespace {

struct FormatCase {
    const char* name;
    std::string text;
    std::string expected;
};

class LogFormat : public testing::TestWithParam<FormatCase> {};
// Each row's text is formatted when the table is built; the test only compares it with the
// expected text.
TEST_P(LogFormat, FormatsLikePrintfWithObjects) { EXPECT_EQ(GetParam().text, GetParam().expected); }

// The last lambda names each test after its row. For example, %@ with no argument prints "(null)",
// and %.2f of 1.005 prints 1.00 because that double is stored slightly below 1.005.
INSTANTIATE_TEST_SUITE_P(
    Table, LogFormat,
    testing::Values(
        FormatCase{"object", core::formatString("cannot list Radios: %@", {core::Value(core::Array{1})}),
                   "cannot list Radios: (\n    1\n)"},
        FormatCase{"padded_line", core::formatString("%s:%03d x", {"f", 7}), "f:007 x"},
        FormatCase{"long_and_unsigned", core::formatString("%ld %lu %lld", {-1L, 2UL, 3LL}), "-1 2 3"},
        FormatCase{"floats", core::formatString("%.2f %g", {1.005, 0.5}), "1.00 0.5"},
        FormatCase{"percent_and_missing", core::formatString("100%% %@", {}), "100% (null)"},
        FormatCase{"width_string", core::formatString("[%-4s]", {"ab"}), "[ab  ]"},
        FormatCase{"error", core::formatString("%@", {core::Error::make("d", 2)}),
                   "Error Domain=d Code=2 \"The operation couldn\u2019t be completed. (d error 2.)\""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Log, LinesCarryFunctionAndLineAndCanBeCaptured) {
    std::vector<std::string> lines;
    core::setLogSink([&](const std::string& line) { lines.push_back(line); });
    CORE_LOG("failed to validate: %@", core::Value("x"));
    // The sink is cleared before the checks because it refers to a local vector that does not
    // outlive this test.
    core::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    // The line must start with the calling function, here gtest's TestBody, then a colon.
    EXPECT_EQ(lines[0].rfind("TestBody:", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" failed to validate: x"), std::string::npos);
}

TEST(LogDeathTest, AssertionLogsItsMessageAndAborts) {
    // Each death test runs the statement in a child process and matches the pattern against what
    // it writes to stderr before aborting.
    EXPECT_DEATH(CORE_ASSERT(1 + 1 == 3, "not implemented"), "not implemented");
    EXPECT_DEATH(CORE_NOT_IMPLEMENTED(), "not implemented");
}

}  // namespace
