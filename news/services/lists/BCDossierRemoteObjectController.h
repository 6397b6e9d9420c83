#pragma once
// BCDossierRemoteObjectController: one dossier, read by its identifier (a
// text) from a news host (the client's own host when none is given). Its
// fetch shows the stored copy before the read answers.

#include <optional>

#include "news/services/lists/BCRemoteObjectController.h"

class BCDossierRemoteObjectController : public BCRemoteObjectController {
    CORE_OBJECT(BCDossierRemoteObjectController)

public:
    // initWithDossier:fromHostURL:
    static core::Ref<BCDossierRemoteObjectController> create(std::string dossierIdentifier,
                                                             std::optional<core::URL> hostURL);
    BCDossierRemoteObjectController() = default;

    const std::string& dossierIdentifier() const { return dossierIdentifier_; }
    void setDossierIdentifier(std::string identifier) {
        CORE_CHECK_THREAD(threadChecker_);
        dossierIdentifier_ = std::move(identifier);
    }

    bool canReadObjectRemotelyWithError(core::ErrorPtr* error) override;
    void readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) override;

private:
    std::string dossierIdentifier_;
};
