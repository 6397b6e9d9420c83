#pragma once
// BCUserDossiersRemoteArrayController: the dossiers a user follows, by
// identifier, in one request to the client's host. Without a user the list
// ends with BCClientErrorMissingSubject (and its predicates show the
// dossiers nobody follows).

#include "news/services/service/BCClient.h"
#include "news/services/lists/BCRemoteArrayController.h"
#include "news/services/model/BCUser.h"

class BCUserDossiersRemoteArrayController : public BCRemoteArrayController {
    CORE_OBJECT(BCUserDossiersRemoteArrayController)

public:
    // initWithUser:
    static core::Ref<BCUserDossiersRemoteArrayController> create(core::Ref<BCUser> user);
    BCUserDossiersRemoteArrayController() = default;

    const core::Ref<BCUser>& user() const { return user_; }
    void setUser(core::Ref<BCUser> user);

    void listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) override;

protected:
    void setUp(core::Ref<BCUser> user);

private:
    core::Ref<BCUser> user_;
    bool userSet_ = false;
};
