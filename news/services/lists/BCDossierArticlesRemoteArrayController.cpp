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
    setManagedObjectContext(BCRemoteArrayController::contextOfObject(dossier.get()));
    setEntityName("Article");
    setSortDescriptors({store::SortDescriptor("publishedDate", false)});
    setAutomaticallyRearrangesObjects(true);
    setPreservesSelection(false);
    setDossier(std::move(dossier));
}

void BCDossierArticlesRemoteArrayController::setDossier(core::Ref<BCDossier> dossier) {
    CORE_CHECK_THREAD(threadChecker_);
    if (dossier == dossier_) return;
    dossier_ = std::move(dossier);
    auto predicate = dossier_ ? store::Predicate::withFormat("dossier == %@", {core::Value(dossier_)}) : nullptr;
    setFilterPredicate(predicate);
    setFetchPredicate(predicate);
}

const core::Ref<BCClient>& BCDossierArticlesRemoteArrayController::client() {
    CORE_CHECK_THREAD(threadChecker_);
    if (!client_) client_ = BCClient::sharedClient();
    return client_;
}

void BCDossierArticlesRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                            RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    if (!dossier_) {
        BCRemoteArrayController::answerLater(std::move(completion),
                                             BCRemoteArrayController::missingSubjectError("dossier"));
        return;
    }
    std::optional<core::URL> host;
    if (auto thema = dossier_->thema()) {
        if (auto instance = thema->instance()) host = instance->hostURL();
    }
    if (!host) host = client()->hostURL();
    client()->listArticlesFromDossiers(
        core::Array{core::Value(dossier_->identifier())}, host, options,
        [completion = std::move(completion)](const core::Value& objects, core::ErrorPtr error) {
            completion(error ? core::Value() : objects, error);
        });
}
