/*
 * Searches one instance's articles page by page. setUp binds the news store context, sorts
 * Articles with the newest publishedDate first, turns on automatic rearranging, and applies any
 * first query. Listing answers later with a missing-instance error when there is no instance. It
 * answers later with nothing when the query is missing or empty. Otherwise the client searches the
 * query on the instance's host with the paging options.
 */
#include "news/services/BCSearchArticlesRemoteArrayController.h"

CORE_DEFINE_CLASS(BCSearchArticlesRemoteArrayController, BCLimitOffsetRemoteArrayController,
                  [](core::ClassBuilder<BCSearchArticlesRemoteArrayController>& c) { c.noFactory(); })

core::Ref<BCSearchArticlesRemoteArrayController> BCSearchArticlesRemoteArrayController::create(
    core::Ref<BCInstance> instance, std::optional<std::string> query) {
    auto controller = std::make_shared<BCSearchArticlesRemoteArrayController>();
    controller->setUp(std::move(instance), std::move(query));
    return controller;
}

void BCSearchArticlesRemoteArrayController::setUp(core::Ref<BCInstance> instance, std::optional<std::string> query) {
    instance_ = std::move(instance);
    setManagedObjectContext(newsStoreContext());
    setEntityName("Article");
    setSortDescriptors({store::SortDescriptor("publishedDate", false)});
    setAutomaticallyRearrangesObjects(true);
    // Only a given query goes through setQuery, so creating without one leaves the content as it
    // was.
    if (query) setQuery(std::move(query));
}

void BCSearchArticlesRemoteArrayController::setQuery(std::optional<std::string> query) {
    query_ = std::move(query);
    // Emptying here drops the last query's articles at once, before any listing for the new query
    // answers.
    setContent(core::Value(core::Array{}));
}

const core::Ref<BCClient>& BCSearchArticlesRemoteArrayController::client() {
    if (!client_) client_ = BCClient::sharedClient();
    return client_;
}

void BCSearchArticlesRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                           RemoteCompletion completion) {
    if (!instance_) {
        answerLater(std::move(completion), missingSubjectError("instance"));
        return;
    }
    if (!query_ || query_->empty()) {
        answerLater(std::move(completion));
        return;
    }
    client()->searchArticlesWithSearchPattern(
        *query_, instance_->hostURL(), options,
        [completion = std::move(completion)](const core::Value& objects, core::ErrorPtr error) {
            // On error the completion gets an empty value with the error, never the client's
            // objects.
            completion(error ? core::Value() : objects, error);
        });
}
