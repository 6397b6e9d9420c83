#pragma once
// Internal to the store: what ManagedObjectContext's files share about its
// work off the calling thread and over turns (ManagedObjectContext.cpp,
// ManagedObjectContextFetchOverTurns.cpp, ManagedObjectContextStoreSave.cpp).

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/WorkOverTurns.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStoreCoordinator.h"

namespace store {

struct ManagedObjectContext::BackgroundSave {
    // Touched only on the context's thread.
    std::vector<core::Ref<ManagedObject>> objects;  // inserted, then updated, then deleted
    std::size_t insertedCount = 0;
    std::size_t updatedCount = 0;
    std::vector<bool> wasInserted;  // by object
    std::unordered_set<const EntityDescription*> entities;
    std::vector<SaveCompletion> completions;
    bool applied = false;
    // What crosses to the save queue: the rows and the outcome, written there
    // and read once it is done (never the objects).
    struct Write {
        StoreChanges changes;
        bool saved = false;
        core::ErrorPtr error;
    };
    std::shared_ptr<Write> write = std::make_shared<Write>();

    bool writes(const EntityDescription& entity) const {
        for (const EntityDescription* e : entities)
            if (e->isKindOfEntity(entity)) return true;
        return false;
    }
};

struct ManagedObjectContext::Preparation {
    std::shared_ptr<BackgroundSave> save;
    std::vector<core::Ref<ManagedObject>> objects;  // the changed objects when the save began
    core::WorkOverTurns shares;                     // over `objects`
    std::uint64_t mutations = 0;                    // the context's count when the save began
    std::vector<core::Ref<ManagedObject>> inserted, updated, deleted;
    std::vector<core::ErrorPtr> errors;
};
// The serial queue on which background saves write their rows (one for the
// process: the rows of one coordinator are written in the order of the saves).
core::DispatchQueue& saveQueue();
// The serial queue on which fetches over turns read their rows.
core::DispatchQueue& fetchQueue();
// Called as a background save or a fetch over turns begins: registers, the
// first time, waitForBackgroundSavesAndReads as a stop of the program's end
// (core::ProgramEnd), which runs it before the queues stop.
void registerBackgroundWorkWaitAtTheProgramsEnd();

// Waits until the writes of every background save begun so far, and the
// reads of the fetches over turns, have ended; called on the main thread, it
// first finishes preparing the saves that main-queue contexts are still
// preparing. For the program's end, so that the rows reach the file and
// exit() never tears down what a write still uses. Not from the save queue
// itself.
void waitForBackgroundSavesAndReads();

// Checks a fetch request and resolves its entity and predicate.
bool checkRequest(const ManagedObjectContext& context, const FetchRequest& request, const EntityDescription*& entity,
                  PredicateRef& predicate, core::ErrorPtr* error);

}  // namespace store
