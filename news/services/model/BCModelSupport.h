#pragma once
// Small helpers shared by the news model classes (not part of their API).

#include <optional>
#include <string>
#include <vector>

#include "platform/core/formats/URL.h"
#include "platform/core/objects/Value.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/Predicate.h"

namespace bcmodel {

inline core::Value urlValue(const std::optional<core::URL>& url) { return url ? core::Value(*url) : core::Value(); }

// The objects of `entity` matching the predicate; a failed fetch counts as
// finding nothing (the store is a cache).
std::vector<core::Ref<store::ManagedObject>> fetch(store::ManagedObjectContext& context, const std::string& entity,
                                                   const store::PredicateRef& predicate);

// The URL of a stored text, or none when the text is empty or no URL.
std::optional<core::URL> urlOfText(const std::string& text);

}  // namespace bcmodel
