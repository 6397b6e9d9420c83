/*
 * Lists the dossiers an instance's search finds, heaviest first by weight. create sets the shared
 * search base up for the Dossier entity, and search passes each page request straight on to the
 * client's dossier search.
 */
#include "news/services/lists/BCSearchDossiersRemoteArrayController.h"

CORE_DEFINE_CLASS(BCSearchDossiersRemoteArrayController, BCSearchRemoteArrayController,
                  [](core::ClassBuilder<BCSearchDossiersRemoteArrayController>& c) { c.noFactory(); })

core::Ref<BCSearchDossiersRemoteArrayController> BCSearchDossiersRemoteArrayController::create(
    core::Ref<BCInstance> instance, std::optional<std::string> query) {
    auto controller = std::make_shared<BCSearchDossiersRemoteArrayController>();
    // Files the list under entity "Dossier" ordered by "weight". With no query, setUp skips
    // setQuery and the content is left as it is.
    controller->setUp(std::move(instance), std::move(query), "Dossier", "weight");
    return controller;
}

void BCSearchDossiersRemoteArrayController::search(BCClient& client, const std::string& pattern,
                                                   const std::optional<core::URL>& host,
                                                   const core::Dictionary& options, BCClient::Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    client.searchDossiersWithSearchPattern(pattern, host, options, std::move(completion));
}
