/*
 * Supplies the base merge worker: a factory that always returns a basic worker bound to the
 * resource, a default merge that yields nothing, the test for errors that end the run, and a cache
 * key that is computed once under a lock unless it was set first.
 */
#include "libs/pipeline/merge/RUDMergerWorker.h"

#include "libs/pipeline/merge/RUDBasicMergerWorker.h"
#include "platform/store/StoreError.h"

CORE_DEFINE_CLASS(RUDMergerWorker, core::Object)

core::Ref<RUDMergerWorker> RUDMergerWorker::workerForMappedResource(const core::Value& mappedResource) {
    auto worker = std::make_shared<RUDBasicMergerWorker>();
    worker->setMappedResource(mappedResource);
    return worker;
}

// The base leaves *created and *error untouched, so callers get null with no error unless a
// subclass merges.
core::Ref<store::ManagedObject> RUDMergerWorker::managedObjectCreated(bool*, core::ErrorPtr*) { return nullptr; }

bool RUDMergerWorker::failsTheRun(const core::ErrorPtr& error) {
    return error && (error->is(store::ErrorDomain, store::ValidationError) ||
                     error->is(store::ErrorDomain, store::UnknownKeyError));
}

std::string RUDMergerWorker::cacheKey() {
    std::lock_guard lock(cacheKeyMutex_);
    // Computed only on the first read; a key given earlier through setCacheKey wins, and later
    // calls return the stored copy.
    if (!cacheKey_) cacheKey_ = RUDManagedObjectCache::cacheKeyForMappedResource(mappedResource_);
    return *cacheKey_;
}

void RUDMergerWorker::setCacheKey(std::string key) {
    std::lock_guard lock(cacheKeyMutex_);
    cacheKey_ = std::move(key);
}
