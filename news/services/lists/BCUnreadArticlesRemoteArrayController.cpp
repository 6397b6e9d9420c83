/*
 * Lists the unread articles of the dossiers a user follows, by identifier ascending. setUp uses
 * one predicate for both filtering and fetching. Each page request first gathers the identifiers
 * of the user's dossiers from the local store, then sends them in one call to the client's own
 * host.
 */
#include "news/services/lists/BCUnreadArticlesRemoteArrayController.h"

#include "news/services/model/BCDossier.h"
#include "news/services/model/BCModelSupport.h"

CORE_DEFINE_CLASS(BCUnreadArticlesRemoteArrayController, BCLimitOffsetRemoteArrayController,
                  [](core::ClassBuilder<BCUnreadArticlesRemoteArrayController>& c) { c.noFactory(); })

core::Ref<BCUnreadArticlesRemoteArrayController> BCUnreadArticlesRemoteArrayController::create(core::Ref<BCUser> user) {
    auto controller = std::make_shared<BCUnreadArticlesRemoteArrayController>();
    controller->setUp(std::move(user));
    return controller;
}

void BCUnreadArticlesRemoteArrayController::setUp(core::Ref<BCUser> user) {
    CORE_CHECK_THREAD(threadChecker_);
    user_ = std::move(user);
    setUpList(BCRemoteArrayController::contextOfObject(user_.get()), "Article", "identifier", true);
    auto predicate = store::Predicate::withFormat("read == NO AND dossier.user == %@", {core::Value(user_)});
    setFilterPredicate(predicate);
    setFetchPredicate(predicate);
}

void BCUnreadArticlesRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                           RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    core::Array identifiers;
    if (user_ && user_->managedObjectContext()) {
        // Identifiers are deduplicated by a linear scan over those already kept, and nil or null
        // identifiers are dropped. For example, dossiers with identifiers 7, 7 and null give [7].
        auto dossiers = bcmodel::fetch(*user_->managedObjectContext(), "Dossier",
                                       store::Predicate::withFormat("user == %@", {core::Value(user_)}));
        for (const auto& object : dossiers) {
            core::Value identifier = object->valueForKey("identifier");
            bool seen = false;
            for (const core::Value& known : identifiers) seen = seen || known.isEqual(identifier);
            if (!seen && !identifier.isNilOrNull()) identifiers.push_back(identifier);
        }
    }
    // No user, no context, or no usable identifier answers with no error and no request.
    if (identifiers.empty()) {
        BCRemoteArrayController::answerLater(std::move(completion));
        return;
    }
    // The host here is the client's own, not that of an instance.
    client()->listUnreadArticlesFromDossiers(identifiers, client()->hostURL(), options,
                                             BCRemoteArrayController::toList(std::move(completion)));
}
