/*
 * Holds what the paged news lists share: a client, the entity and order of the list, and a subject
 * that filters it. setUpList configures the store side. setSubject turns the subject into matching
 * filter and fetch predicates when it gets a key.
 */
#include "news/services/lists/BCLimitOffsetRemoteArrayController.h"

#include "platform/store/Predicate.h"

CORE_DEFINE_CLASS(BCLimitOffsetRemoteArrayController, HSLimitOffsetRemoteArrayController)

const core::Ref<BCClient>& BCLimitOffsetRemoteArrayController::client() {
    CORE_CHECK_THREAD(threadChecker_);
    // The shared client is fetched lazily on first use and kept, unless setClient replaced it.
    if (!client_) client_ = BCClient::sharedClient();
    return client_;
}

void BCLimitOffsetRemoteArrayController::setClient(core::Ref<BCClient> client) {
    CORE_CHECK_THREAD(threadChecker_);
    client_ = std::move(client);
}

void BCLimitOffsetRemoteArrayController::setUpList(core::Ref<store::ManagedObjectContext> context, const char* entity,
                                                   const char* sortKey, bool ascending) {
    CORE_CHECK_THREAD(threadChecker_);
    setManagedObjectContext(std::move(context));
    setEntityName(entity);
    setSortDescriptors({store::SortDescriptor(sortKey, ascending)});
    setAutomaticallyRearrangesObjects(true);
}

void BCLimitOffsetRemoteArrayController::setSubject(core::Ref<store::ManagedObject> subject, const char* key) {
    CORE_CHECK_THREAD(threadChecker_);
    // An identical subject returns early, so the predicates are not rebuilt.
    if (subject == subject_) return;
    subject_ = std::move(subject);
    // Without a key only the subject is stored; the existing predicates stay as they were.
    if (!key) return;
    // Example: with key "dossier" the format is "dossier == %@" bound to the subject; a null
    // subject gives a null predicate, which removes the filter.
    auto predicate =
        subject_ ? store::Predicate::withFormat(std::string(key) + " == %@", {core::Value(subject_)}) : nullptr;
    setFilterPredicate(predicate);
    setFetchPredicate(predicate);
}
