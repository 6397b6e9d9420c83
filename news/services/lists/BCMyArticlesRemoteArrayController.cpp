/*
 * Builds a user's feed: the articles of the dossiers the user follows, newest first, from the news
 * store context. setUser keeps the filter and fetch predicates on "dossier.user". Each page runs
 * two requests in order. A fresh BCUserDossiersRemoteArrayController lists the user's dossiers
 * with this controller's client, and their distinct identifiers then go to the articles request
 * with this page's options. A failure in either step reaches the completion as (no objects,
 * error).
 */
#include "news/services/lists/BCMyArticlesRemoteArrayController.h"

#include "news/services/model/BCDossier.h"
#include "news/services/lists/BCUserDossiersRemoteArrayController.h"

CORE_DEFINE_CLASS(BCMyArticlesRemoteArrayController, BCLimitOffsetRemoteArrayController,
                  [](core::ClassBuilder<BCMyArticlesRemoteArrayController>& c) { c.noFactory(); })

core::Ref<BCMyArticlesRemoteArrayController> BCMyArticlesRemoteArrayController::create(core::Ref<BCUser> user) {
    auto controller = std::make_shared<BCMyArticlesRemoteArrayController>();
    controller->setUp(std::move(user));
    return controller;
}

void BCMyArticlesRemoteArrayController::setUp(core::Ref<BCUser> user) {
    CORE_CHECK_THREAD(threadChecker_);
    setUpList(BCRemoteArrayController::newsStoreContext(), "Article", "publishedDate", false);
    setUser(std::move(user));
}

void BCMyArticlesRemoteArrayController::setUser(core::Ref<BCUser> user) {
    CORE_CHECK_THREAD(threadChecker_);
    // userSet_ makes the first call install a predicate even for a null user; after that, the same
    // user again changes nothing.
    if (userSet_ && user == user_) return;
    userSet_ = true;
    user_ = std::move(user);
    // With no user the predicate keeps articles of any dossier that has a user at all.
    auto predicate = user_ ? store::Predicate::withFormat("dossier.user == %@", {core::Value(user_)})
                           : store::Predicate::withFormat("dossier.user != nil");
    setFilterPredicate(predicate);
    setFetchPredicate(predicate);
}

void BCMyArticlesRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                       RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // No user: an empty answer with no error on a later main-loop turn, and no request.
    if (!user_) {
        BCRemoteArrayController::answerLater(std::move(completion));
        return;
    }
    // A new dossier list is made per page; it is captured in the callback so it stays alive until
    // it answers.
    auto dossiers = BCUserDossiersRemoteArrayController::create(user_);
    dossiers->setClient(client());
    // self is held strongly so the controller survives until both requests have answered.
    auto self = std::static_pointer_cast<BCMyArticlesRemoteArrayController>(ref());
    dossiers->listObjectsWithCompletionBlock([self, dossiers, options, completion = std::move(completion)](
                                                 bool success, core::ErrorPtr error) {
        if (!success || error) {
            completion(core::Value(), error);
            return;
        }
        core::Array identifiers;
        // Duplicate identifiers are dropped by linear search; example: dossiers a, b, a give [a,
        // b]. Content entries that are not dossiers are skipped.
        for (const core::Value& object : dossiers->contentArray()) {
            auto dossier = object.objectAs<BCDossier>();
            if (!dossier) continue;
            core::Value identifier(dossier->identifier());
            bool seen = false;
            for (const core::Value& known : identifiers) seen = seen || known.isEqual(identifier);
            if (!seen) identifiers.push_back(identifier);
        }
        // A user who follows no dossier gets an empty answer with no article request.
        if (identifiers.empty()) {
            completion(core::Value(), nullptr);
            return;
        }
        // The client's own host is used, not a per-dossier host. The paging options of this page
        // apply to the articles request.
        self->client()->listArticlesFromDossiers(identifiers, self->client()->hostURL(), options,
                                                 [completion](const core::Value& objects, core::ErrorPtr articleError) {
                                                     completion(articleError ? core::Value() : objects, articleError);
                                                 });
    });
}
