#pragma once
// BCMyArticlesRemoteArrayController: the reader's own feed, the articles of
// the dossiers a user follows, newest first. Each page first lists the
// user's dossiers (a BCUserDossiersRemoteArrayController), then the articles
// of those dossiers from the client's host. No user, or a user who follows
// no dossier, gives an empty list without an article request.

#include "news/services/service/BCClient.h"
#include "news/services/lists/BCLimitOffsetRemoteArrayController.h"
#include "news/services/model/BCUser.h"

class BCMyArticlesRemoteArrayController : public BCLimitOffsetRemoteArrayController {
    CORE_OBJECT(BCMyArticlesRemoteArrayController)

public:
    // initWithUser:
    static core::Ref<BCMyArticlesRemoteArrayController> create(core::Ref<BCUser> user);
    BCMyArticlesRemoteArrayController() = default;

    const core::Ref<BCUser>& user() const { return user_; }
    void setUser(core::Ref<BCUser> user);

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

protected:
    void setUp(core::Ref<BCUser> user);

private:
    core::Ref<BCUser> user_;
    bool userSet_ = false;
};
