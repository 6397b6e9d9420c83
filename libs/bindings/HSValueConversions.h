#pragma once
// The platform's number conversions as the transformers read them: nothing
// and the null marker are 0 and NO, numbers convert, texts are read by their
// leading number; any other kind of value is 0 and NO rather than a failure,
// since a bound value may be anything a model holds.

#include <cstdint>

#include "platform/core/objects/Value.h"

std::int64_t hsIntegerValueOf(const core::Value& value);
bool hsBoolValueOf(const core::Value& value);
