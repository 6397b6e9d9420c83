#pragma once
// The media host of an object of the news model: the media host of the
// instance reached through `thema`, when it has one.

#include <memory>
#include <optional>

#include "platform/core/formats/URL.h"

class BCThema;

namespace bcmodel {

std::optional<core::URL> instanceMediaHostOfThema(const std::shared_ptr<BCThema>& thema);

}  // namespace bcmodel
