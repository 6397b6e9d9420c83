#pragma once
// Logging: one printf-style function for every diagnostic line. "%@" prints
// any core::Value's description (pass a `const core::Value*` or use
// CORE_LOG, which wraps arguments for you). Lines go to stderr and the
// system log; tests can capture them.
//
//   CORE_LOG("cannot list Radios: %@", error);  // "fetchRadios:042 cannot list Radios: ..."

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Value.h"

namespace core {

class Error;
class Object;

// One argument of a log line. Converts implicitly from the usual types.
class LogArg {
public:
    LogArg(const Value& v) : v_(v) {}
    LogArg(const char* s) : v_(s ? Value(s) : Value()) {}
    LogArg(const std::string& s) : v_(s) {}
    LogArg(std::string_view s) : v_(s) {}
    LogArg(int i) : v_(i) {}
    LogArg(long i) : v_(i) {}
    LogArg(long long i) : v_(i) {}
    LogArg(unsigned i) : v_(i) {}
    LogArg(unsigned long i) : v_(i) {}
    LogArg(unsigned long long i) : v_(i) {}
    LogArg(double d) : v_(d) {}
    LogArg(bool b) : v_(b) {}
    LogArg(const std::shared_ptr<const Error>& e);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    LogArg(const std::shared_ptr<T>& o)
        : v_(o ? Value(std::static_pointer_cast<Object>(std::const_pointer_cast<std::remove_const_t<T>>(o)))
               : Value()) {}
    const Value& value() const { return v_; }

private:
    Value v_;
};

// Formats a printf-style format with %@, %s, %d, %i, %u, %ld, %lu, %lld,
// %llu, %f, %g, %x, %c, %% and field widths ("%03d", "%.2f").
std::string formatString(std::string_view format, std::initializer_list<LogArg> args);

// Writes one line. `function` and `line` make the "%s:%03d " prefix;
// CORE_LOG passes the name of the function that logs, also from a lambda.
void logLine(const char* function, int line, std::string_view message);

// Tests capture log lines: while a capture is installed, lines go to it
// instead of stderr and the system log.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);  // empty restores the default

}  // namespace core

#define CORE_LOG(format, ...) ::core::logLine(CORE_FUNCTION_NAME, __LINE__, ::core::formatString(format, {__VA_ARGS__}))
