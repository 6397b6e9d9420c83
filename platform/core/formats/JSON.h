#pragma once
// JSON into core::Value and back. Reading keeps object key order, keeps
// integers as integers and accepts a bare top-level value; invalid JSON,
// invalid UTF-8 and too-deep nesting give an error, never a crash.
//
//   core::ErrorPtr error;
//   core::Value v = core::JSON::parse(R"({"status":0,"items":[{"id":7}]})", &error);
//   v["items"][0]["id"].integerValue();  // 7
//   core::JSON::write(v);                 // {"status":0,"items":[{"id":7}]}
//
// Numbers: integers that fit in 64 bits signed stay integers; larger ones,
// and every number with a fraction or exponent, become doubles. null reads
// as Value::null(). When an object repeats a key, the last value wins and
// keeps the place of the first.

#include <string>
#include <string_view>

#include "platform/core/objects/Error.h"
#include "platform/core/objects/Value.h"

namespace core::JSON {

inline constexpr const char* ErrorDomain = "core.JSON";

// Error codes of ErrorDomain.
enum ErrorCode : long {
    SyntaxError = 1,       // not JSON (also an empty or blank text)
    InvalidUTF8Error = 2,  // bytes that are not UTF-8
    TooDeepError = 3,      // arrays and objects nested deeper than MaxDepth
    TooLargeError = 4,     // a text beyond what the reader can hold (4 GiB)
};

// The deepest nesting of arrays and objects that parse accepts.
inline constexpr std::size_t MaxDepth = 512;

// Nil with *error set on failure.
Value parse(std::string_view text, ErrorPtr* error = nullptr);
// The same; reads the string in place when its spare capacity leaves room for
// the reader's wide loads (strings grown by appending usually do), instead of
// copying it first.
Value parse(const std::string& text, ErrorPtr* error = nullptr);
Value parse(const char* text, ErrorPtr* error = nullptr);
// Bytes (a fetched body): read in place when the vector's spare capacity
// leaves room for the reader's wide loads, as for a string.
Value parse(const Data& bytes, ErrorPtr* error = nullptr);
// The same, taking the bytes: they are freed as soon as they are read, before
// the tree is built, so a large answer's text and tree are not both held. On
// failure the bytes may be left as they were or emptied.
Value parse(Data&& bytes, ErrorPtr* error = nullptr);
// Compact text; dates as seconds since 1970, data as base64, URLs as strings,
// objects as their description; nil, the null marker and non-finite doubles
// as null. Text that is not UTF-8 is written with U+FFFD in place of the
// broken bytes, so the output is always valid JSON.
std::string write(const Value& value);

}  // namespace core::JSON
