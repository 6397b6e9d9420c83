#pragma once
// Assertions: programming errors stop the program, in every build type,
// after logging where and why. Run-time failures are core::Error values.

#include <string_view>

namespace core {
// The name that begins a log line: `function` (the compiler's __func__),
// except inside a lambda, whose __func__ is "operator()": there the name of
// the enclosing function, read from `prettyFunction` (__PRETTY_FUNCTION__).
// The answer lives as long as the process.
const char* functionName(const char* function, const char* prettyFunction) noexcept;

[[noreturn]] void assertionFailed(const char* function, int line, const char* condition, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
}  // namespace core

// The name of the function that logs, for the "%s:%03d " prefix of a line.
#define CORE_FUNCTION_NAME ::core::functionName(__func__, __PRETTY_FUNCTION__)

// CORE_ASSERT(condition, "printf-style message", args...)
#define CORE_ASSERT(condition, ...)                                                         \
    do {                                                                                    \
        if (!(condition)) [[unlikely]]                                                      \
            ::core::assertionFailed(CORE_FUNCTION_NAME, __LINE__, #condition, __VA_ARGS__); \
    } while (0)

// An abstract hook that a subclass must override.
#define CORE_NOT_IMPLEMENTED() ::core::assertionFailed(CORE_FUNCTION_NAME, __LINE__, "false", "not implemented")
