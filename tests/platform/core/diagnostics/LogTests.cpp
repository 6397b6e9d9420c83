/*
 * Tests the logging helpers: formatString's printf-style formatting, with %@ for objects, the sink
 * that receives each CORE_LOG line, the function name that heads every line (also when logged from
 * a lambda, which functionName finds by parsing the compiler's pretty function name), and
 * assertions that log their message and abort. The tests that install a capturing sink clear it
 * with setLogSink(nullptr) before their first ASSERT. The sink lambda holds `lines` by reference,
 * so a sink left installed would be writing into a vector that no longer exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Error.h"
#include "platform/core/diagnostics/Log.h"

namespace {

// The name becomes the case's suffix in the test name. The text is formatted when gtest evaluates
// the value table at registration, before any test body runs.
struct FormatCase {
    const char* name;
    std::string text;
    std::string expected;
};

class LogFormat : public testing::TestWithParam<FormatCase> {};
TEST_P(LogFormat, FormatsLikePrintfWithObjects) { EXPECT_EQ(GetParam().text, GetParam().expected); }

// Worked cases: "%03d" with 7 gives "007". "%.2f" of 1.005 gives "1.00" because the double lies
// just below 1.005. "%@" with no argument left gives "(null)". "%-4s" pads "ab" on the right to
// "ab  ". An Array{1} prints as a parenthesised list, one item per line indented four spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, LogFormat,
    testing::Values(FormatCase{"object", core::formatString("cannot list Radios: %@", {core::Value(core::Array{1})}),
                               "cannot list Radios: (\n    1\n)"},
                    FormatCase{"padded_line", core::formatString("%s:%03d x", {"f", 7}), "f:007 x"},
                    FormatCase{"long_and_unsigned", core::formatString("%ld %lu %lld", {-1L, 2UL, 3LL}), "-1 2 3"},
                    FormatCase{"floats", core::formatString("%.2f %g", {1.005, 0.5}), "1.00 0.5"},
                    FormatCase{"percent_and_missing", core::formatString("100%% %@", {}), "100% (null)"},
                    FormatCase{"width_string", core::formatString("[%-4s]", {"ab"}), "[ab  ]"},
                    FormatCase{"error", core::formatString("%@", {core::Error::make("d", 2)}),
                               "Error Domain=d Code=2 \"L\u2019opération n\u2019a pas pu aboutir.\""}),
    [](const auto& p) { return std::string(p.param.name); });

// The sink sees whole formatted lines. Each line starts with the enclosing function and a colon,
// and inside a gtest TEST that function is TestBody. rfind(prefix, 0) == 0 is a starts-with check.
TEST(Log, LinesCarryFunctionAndLineAndCanBeCaptured) {
    std::vector<std::string> lines;
    core::setLogSink([&](const std::string& line) { lines.push_back(line); });
    CORE_LOG("failed to validate: %@", core::Value("x"));
    core::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("TestBody:", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" failed to validate: x"), std::string::npos);
}

// Logs from a lambda inside a member function, from a lambda in that
// lambda, and from a function object's own call operator.
struct LogSite {
    void fromLambdas() const {
        auto outer = [] {
            CORE_LOG("outer");
            [] { CORE_LOG("inner"); }();
        };
        outer();
    }
    void operator()() const { CORE_LOG("call operator"); }
};

// The outer and inner lambdas both report fromLambdas, the member that holds them. A real call
// operator reports operator(). A lambda written in the test reports TestBody.
TEST(Log, LinesBeginWithTheFunctionThatLogsAlsoFromALambda) {
    std::vector<std::string> lines;
    core::setLogSink([&](const std::string& line) { lines.push_back(line); });
    LogSite().fromLambdas();
    LogSite()();
    [] { CORE_LOG("test lambda"); }();
    core::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("fromLambdas:", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("fromLambdas:", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("operator():", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("TestBody:", 0), 0u) << lines[3];
}

// The names that the two compilers' pretty function names give.
struct NameCase {
    // function is the bare name the compiler gives (operator() inside any lambda), pretty is its
    // full decorated signature, and expected is what functionName should return.
    const char* name;
    const char* function;
    const char* pretty;
    const char* expected;
};

class LogFunctionName : public testing::TestWithParam<NameCase> {};
// functionName falls back to the bare name when the pretty name holds no enclosing function, as in
// gcc_no_function and clang_member_initializer.
TEST_P(LogFunctionName, IsTheEnclosingFunction) {
    EXPECT_STREQ(core::functionName(GetParam().function, GetParam().pretty), GetParam().expected);
}

// For "ns::S::m(int) const::<lambda(bool)>::<lambda()>" the result is m, the outermost function
// around the nested lambdas. Clang instead writes "(anonymous class)::operator()" for each lambda
// level. Operator and destructor names such as operator== and ~S are kept whole. Both spellings of
// an anonymous namespace are skipped.
INSTANTIATE_TEST_SUITE_P(
    Table, LogFunctionName,
    testing::Values(
        NameCase{"plain", "saveAccount", "void HSAccountStore::saveAccount(int)", "saveAccount"},
        NameCase{"gcc_member", "operator()", "ns::S::m(int, std::function<void(bool)>) const::<lambda(bool)>", "m"},
        NameCase{"gcc_nested", "operator()", "ns::S::m(int) const::<lambda(bool)>::<lambda()>", "m"},
        NameCase{"gcc_template", "operator()", "ns::S::t<int>(int)::<lambda()>", "t"},
        NameCase{"gcc_operator", "operator()", "ns::S::operator==(const ns::S&) const::<lambda()>", "operator=="},
        NameCase{"gcc_destructor", "operator()", "ns::S::~S()::<lambda()>", "~S"},
        NameCase{"gcc_anonymous_namespace", "operator()", "{anonymous}::f()::<lambda()>", "f"},
        NameCase{"gcc_no_function", "operator()", "<lambda()>", "operator()"},
        NameCase{"clang_member", "operator()",
                 "auto ns::S::m(int, std::function<void (bool)>)::(anonymous class)::operator()(bool) const", "m"},
        NameCase{"clang_nested", "operator()",
                 "auto ns::S::m(int)::(anonymous class)::operator()(bool)::(anonymous class)::operator()() const", "m"},
        NameCase{"clang_anonymous_namespace", "operator()",
                 "auto (anonymous namespace)::f()::(anonymous class)::operator()() const", "f"},
        NameCase{"clang_member_initializer", "operator()", "auto ns::S::(anonymous class)::operator()() const",
                 "operator()"},
        NameCase{"call_operator", "operator()", "void ns::S::operator()() const", "operator()"}),
    [](const auto& p) { return std::string(p.param.name); });

// Each statement runs in a child process, and its stderr is matched against the regex. The third
// case checks that an assertion inside a lambda still names TestBody and a line number before
// "Assertion failure".
TEST(LogDeathTest, AssertionLogsItsMessageAndAborts) {
    EXPECT_DEATH(CORE_ASSERT(1 + 1 == 3, "not implemented"), "not implemented");
    EXPECT_DEATH(CORE_NOT_IMPLEMENTED(), "not implemented");
    EXPECT_DEATH([] { CORE_ASSERT(false, "inside a lambda"); }(), "TestBody:[0-9]+ Assertion failure.*inside a lambda");
}

}  // namespace
