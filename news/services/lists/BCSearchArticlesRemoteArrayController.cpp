/*
 * Lists the articles an instance's search finds, newest first by publishedDate. create sets the
 * shared search base up for the Article entity, and search passes each page request straight on to
 * the client's article search.
 */
#include "news/services/lists/BCSearchArticlesRemoteArrayController.h"

CORE_DEFINE_CLASS(BCSearchArticlesRemoteArrayController, BCSearchRemoteArrayController,
                  [](core::ClassBuilder<BCSearchArticlesRemoteArrayController>& c) { c.noFactory(); })

core::Ref<BCSearchArticlesRemoteArrayController> BCSearchArticlesRemoteArrayController::create(
    core::Ref<BCInstance> instance, std::optional<std::string> query) {
    auto controller = std::make_shared<BCSearchArticlesRemoteArrayController>();
    // Files the list under entity "Article" ordered by "publishedDate". With no query, setUp skips
    // setQuery and the content is left as it is.
    controller->setUp(std::move(instance), std::move(query), "Article", "publishedDate");
    return controller;
}

void BCSearchArticlesRemoteArrayController::search(BCClient& client, const std::string& pattern,
                                                   const std::optional<core::URL>& host,
                                                   const core::Dictionary& options, BCClient::Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    client.searchArticlesWithSearchPattern(pattern, host, options, std::move(completion));
}
