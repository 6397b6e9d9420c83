#pragma once
// BCDossierArticlesRemoteArrayController: the articles of a dossier, newest
// first, page by page from the host of the dossier's instance (the client's
// own host when the data gives none). Without a dossier the list ends with
// BCClientErrorMissingSubject.
#include "news/services/service/BCClient.h"
#include "news/services/model/BCDossier.h"
#include "news/services/lists/BCLimitOffsetRemoteArrayController.h"

class BCDossierArticlesRemoteArrayController : public BCLimitOffsetRemoteArrayController {
    CORE_OBJECT(BCDossierArticlesRemoteArrayController)

public:
    // initWithDossier
    static core::Ref<BCDossierArticlesRemoteArrayController> create(core::Ref<BCDossier> dossier);
    BCDossierArticlesRemoteArrayController() = default;

    const core::Ref<BCDossier>& dossier() const { return dossier_; }
    void setDossier(core::Ref<BCDossier> dossier);
    const core::Ref<BCClient>& client();
    void setClient(core::Ref<BCClient> client) {
        CORE_CHECK_THREAD(threadChecker_);
        client_ = std::move(client);
    }

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

protected:
    void setUp(core::Ref<BCDossier> dossier);

private:
    core::Ref<BCDossier> dossier_;
    core::Ref<BCClient> client_;
};
