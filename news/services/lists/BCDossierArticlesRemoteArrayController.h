#pragma once
// BCDossierArticlesRemoteArrayController: the articles of a dossier, newest
// first, page by page from the host of the dossier's instance (the client's
// own host when the data gives none). Without a dossier the list ends with
// BCClientErrorMissingSubject.
#include "news/services/lists/BCLimitOffsetRemoteArrayController.h"
#include "news/services/model/BCDossier.h"

class BCDossierArticlesRemoteArrayController : public BCLimitOffsetRemoteArrayController {
    CORE_OBJECT(BCDossierArticlesRemoteArrayController)

public:
    // initWithDossier
    static core::Ref<BCDossierArticlesRemoteArrayController> create(core::Ref<BCDossier> dossier);
    BCDossierArticlesRemoteArrayController() = default;

    core::Ref<BCDossier> dossier() const { return subjectAs<BCDossier>(); }
    void setDossier(core::Ref<BCDossier> dossier) { setSubject(std::move(dossier), "dossier"); }

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

protected:
    void setUp(core::Ref<BCDossier> dossier);
};
