/*
 * Keeps the dossiers a user follows, sorted by identifier ascending, in the news store context. It
 * fetches them in a single request, not page by page. setUser sets both the filter and the fetch
 * predicate, and the remote listing checks the user and its identifier before it asks the client.
 */
#include "news/services/lists/BCUserDossiersRemoteArrayController.h"

CORE_DEFINE_CLASS(BCUserDossiersRemoteArrayController, BCRemoteArrayController,
                  [](core::ClassBuilder<BCUserDossiersRemoteArrayController>& c) { c.noFactory(); })

core::Ref<BCUserDossiersRemoteArrayController> BCUserDossiersRemoteArrayController::create(core::Ref<BCUser> user) {
    auto controller = std::make_shared<BCUserDossiersRemoteArrayController>();
    controller->setUp(std::move(user));
    return controller;
}

void BCUserDossiersRemoteArrayController::setUp(core::Ref<BCUser> user) {
    CORE_CHECK_THREAD(threadChecker_);
    setManagedObjectContext(newsStoreContext());
    setEntityName("Dossier");
    setSortDescriptors({store::SortDescriptor("identifier", true)});
    setAutomaticallyRearrangesObjects(true);
    setUser(std::move(user));
}

void BCUserDossiersRemoteArrayController::setUser(core::Ref<BCUser> user) {
    CORE_CHECK_THREAD(threadChecker_);
    // userSet_ makes the first call always set the predicates, even for a null user that equals
    // the initial null user_. Later calls with the same user do nothing.
    if (userSet_ && user == user_) return;
    userSet_ = true;
    user_ = std::move(user);
    auto predicate = user_ ? store::Predicate::withFormat("user == %@", {core::Value(user_)})
                           : store::Predicate::withFormat("user == nil");
    setFilterPredicate(predicate);
    setFetchPredicate(predicate);
}

void BCUserDossiersRemoteArrayController::listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // A user whose identifier is nil or null also counts as missing.
    if (!user_ || user_->identifier().isNilOrNull()) {
        answerLater(std::move(completion), missingSubjectError("user"));
        return;
    }
    client()->listDossiersForUser(user_->identifier(), client()->hostURL(),
                                  BCRemoteArrayController::toList(std::move(completion)));
}
