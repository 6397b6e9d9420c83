#pragma once
// RUDUnchangedRecords: finds the records of a merge run that would change
// nothing, by comparing them with the objects that the caller's context (the
// merge's parent) already holds, so that the merge neither fetches nor makes
// an object of its child context for them.
//
// A record is unchanged when its object, and the object of every record
// nested in its relations, is registered in the parent with its values
// loaded and no unsaved change, and the record's fields equal those values
// and its relations name the objects already linked. Writing such a record
// would write nothing: the merge's writes skip equal values. Any other
// record (a new one, a changed one, one of an entity with unsaved changes in
// the parent, a to-many relation, a value of an unexpected kind) is left to
// the ordinary merge.
//
// The parent's objects are read only while the parent's own queue (the main
// thread for the caller's context) runs a block of this comparison, a block
// of records at a time, so that the caller's thread is never held for long.
// With a main-queue parent the merge's thread compares half of each block
// meanwhile (both threads only read; the block ends once the merge's thread
// is done). Only object IDs outlive a block: nothing here keeps a parent
// object or a pointer into one.
//
// A record keeps its verdict only while the child has not changed one of its
// objects: an earlier record of the same run may have, and then the record
// must be merged for the child to end with its values
// (`stillUnchanged`). Its objects are then entered in the cache under their
// keys (`enterObjects`), so that the ordinary merge finds them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/objects/Value.h"
#include "platform/store/ManagedObjectContext.h"

class RUDManagedObjectCache;

class RUDUnchangedRecords {
public:
    // The entity names and key names that the run's records use, as the
    // merge's prefetch gathers them: an entity is compared only when all its
    // records name it by one key, and that key is an attribute.
    struct KeyedEntity {
        std::string entity;
        std::string keyName;
    };

    // Compares every record of `records` with `parent`'s objects. Reads the
    // parent on its queue; `cache` is used for entity lookups while this
    // thread waits.
    void find(const core::Array& records, const std::vector<KeyedEntity>& entities, store::ManagedObjectContext& parent,
              RUDManagedObjectCache& cache);

    // Whether any record was found unchanged.
    bool any() const noexcept { return unchangedCount_ != 0; }
    std::size_t count() const noexcept { return unchangedCount_; }
    bool isUnchanged(std::size_t record) const { return record < spans_.size() && spans_[record].count != 0; }
    // The object ID of an unchanged record (its object is the parent's).
    const store::ManagedObjectID& objectID(std::size_t record) const { return touched_[spans_[record].first]; }
    // False once `child` holds a change of one of the record's objects.
    bool stillUnchanged(std::size_t record, const store::ManagedObjectContext& child) const;
    // Enters the record's objects, its own and its nested records', in
    // `cache` under their keys.
    void enterObjects(std::size_t record, const core::Value& resource, RUDManagedObjectCache& cache) const;

private:
    struct Comparer;
    std::size_t enterTree(const core::Value& resource, std::size_t at, RUDManagedObjectCache& cache,
                          std::string& key) const;

    // The objects of each unchanged record, its own first, then those of its
    // nested records depth first, in touched_; a record's span is where they
    // are (count 0: the record is to be merged).
    struct Span {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    std::vector<Span> spans_;
    std::vector<store::ManagedObjectID> touched_;
    std::size_t unchangedCount_ = 0;
};
