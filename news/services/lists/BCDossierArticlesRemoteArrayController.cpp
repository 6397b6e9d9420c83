/*
 * Lists a dossier's articles newest first, page by page. create runs setUp, which takes the
 * context from the dossier, sets the "Article" entity sorted by publishedDate descending, and
 * makes the dossier the subject, filtering content and fetch by "dossier == dossier".
 * listObjectsRemotelyWithOptions resolves the host from the dossier's thema and instance and falls
 * back to the client's host. It then asks the client for the articles of this one dossier with the
 * paging options.
 */
#include "news/services/lists/BCDossierArticlesRemoteArrayController.h"

#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"

CORE_DEFINE_CLASS(BCDossierArticlesRemoteArrayController, BCLimitOffsetRemoteArrayController,
                  [](core::ClassBuilder<BCDossierArticlesRemoteArrayController>& c) { c.noFactory(); })

core::Ref<BCDossierArticlesRemoteArrayController> BCDossierArticlesRemoteArrayController::create(
    core::Ref<BCDossier> dossier) {
    auto controller = std::make_shared<BCDossierArticlesRemoteArrayController>();
    controller->setUp(std::move(dossier));
    return controller;
}

void BCDossierArticlesRemoteArrayController::setUp(core::Ref<BCDossier> dossier) {
    CORE_CHECK_THREAD(threadChecker_);
    setUpList(BCRemoteArrayController::contextOfObject(dossier.get()), "Article", "publishedDate", false);
    setPreservesSelection(false);
    setDossier(std::move(dossier));
}

void BCDossierArticlesRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                            RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    auto dossier = this->dossier();
    if (!dossier) {
        // No dossier means no request, and the missing-subject error arrives on a later main-loop
        // turn.
        BCRemoteArrayController::answerLater(std::move(completion),
                                             BCRemoteArrayController::missingSubjectError("dossier"));
        return;
    }
    std::optional<core::URL> host;
    if (auto thema = dossier->thema()) {
        if (auto instance = thema->instance()) host = instance->hostURL();
    }
    // Unlike the comments list, an empty host from the data is replaced by the client's own host
    // before the request.
    if (!host) host = client()->hostURL();
    // The client call takes a list of dossier identifiers; here it always holds exactly one.
    client()->listArticlesFromDossiers(core::Array{core::Value(dossier->identifier())}, host, options,
                                       BCRemoteArrayController::toList(std::move(completion)));
}
