#pragma once
// The data set the predicate tests and the predicate fuzz target
// (fuzz/predicate) both check against: tracks 1..8 of the test model with
// holes (nil values) in every column, over two radios, and articles of
// dossiers followed by two users. The tests' expected answers are written
// for exactly these rows.

#include <vector>

#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"

namespace predicatedata {

struct Objects {
    core::Ref<store::ManagedObject> radioOne, radioTwo, ann, bob;
    std::vector<core::Ref<store::ManagedObject>> tracks;  // by identifier, from 1
    std::vector<core::Ref<store::ManagedObject>> dossiers;
    std::vector<core::Ref<store::ManagedObject>> articles;
};

// Inserts the rows into `context`, unsaved.
Objects insert(store::ManagedObjectContext& context);

}  // namespace predicatedata
