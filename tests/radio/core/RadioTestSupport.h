#pragma once
// Helpers shared by the radio core's tests: the default radio store of the
// test's own home, answers in the radio service's envelope, and objects made
// straight in the store.

#include <string>

#include "platform/core/objects/Value.h"
#include "platform/store/ManagedObjectContext.h"

namespace radiotest {

// The main-queue context of the default radio document (a store file in the
// test's own caches directory).
core::Ref<store::ManagedObjectContext> radioContext();

// {"errno_tab": {"sess": {"errno": status}}, "root_tab": {"items": items}} as JSON text.
std::string envelope(const core::Value& items, const core::Value& status = core::Value(1));

// The radio listing's answer with `count` radios (identifiers 1 to count),
// each like the development server's (about 280 bytes of JSON).
std::string radiosAnswer(int count);

// Inserts an object of `entity` with the given values and saves.
core::Ref<store::ManagedObject> insert(const std::string& entity, const core::Dictionary& values);

// The number of stored objects of `entity` matching `predicate` (all when empty).
std::size_t count(const std::string& entity, const std::string& predicate = {});

}  // namespace radiotest
