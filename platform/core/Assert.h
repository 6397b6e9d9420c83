#pragma once
// Assertions: programming errors stop the program, in every build type,
// after logging where and why. Run-time failures are core::Error values.

#include <string_view>

namespace core {
[[noreturn]] void assertionFailed(const char* function, int line, const char* condition, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
}  // namespace core

// CORE_ASSERT(condition, "printf-style message", args...)
#define CORE_ASSERT(condition, ...)                                           \
    do {                                                                      \
        if (!(condition)) [[unlikely]]                                        \
            ::core::assertionFailed(__func__, __LINE__, #condition, __VA_ARGS__); \
    } while (0)

// An abstract hook that a subclass must override.
#define CORE_NOT_IMPLEMENTED() ::core::assertionFailed(__func__, __LINE__, "false", "not implemented")
