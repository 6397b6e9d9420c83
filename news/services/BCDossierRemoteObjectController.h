#pragma once
// BCDossierRemoteObjectController: one dossier, read by its identifier (a
// text) from a news host (the client's own host when none is given). Its
// fetch shows the stored copy before the read answers.

#include <optional>

#include "news/services/BCClient.h"
#include "news/services/BCRemoteObjectController.h"

class BCDossierRemoteObjectController : public BCRemoteObjectController {
    CORE_OBJECT(BCDossierRemoteObjectController)

public:
    // initWithDossier:fromHostURL:
    static core::Ref<BCDossierRemoteObjectController> create(std::string dossierIdentifier,
                                                             std::optional<core::URL> hostURL);
    BCDossierRemoteObjectController() = default;

    const std::string& dossierIdentifier() const { return dossierIdentifier_; }
    void setDossierIdentifier(std::string identifier) { dossierIdentifier_ = std::move(identifier); }
    const std::optional<core::URL>& hostURL() const { return hostURL_; }
    void setHostURL(std::optional<core::URL> url) { hostURL_ = std::move(url); }
    const core::Ref<BCClient>& client();
    void setClient(core::Ref<BCClient> client) { client_ = std::move(client); }

    bool canReadObjectRemotelyWithError(core::ErrorPtr* error) override;
    void readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) override;

protected:
    void setUp(std::string dossierIdentifier, std::optional<core::URL> hostURL);

private:
    std::string dossierIdentifier_;
    std::optional<core::URL> hostURL_;
    core::Ref<BCClient> client_;
};
