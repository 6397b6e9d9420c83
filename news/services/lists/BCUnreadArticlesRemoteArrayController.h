#pragma once
// BCUnreadArticlesRemoteArrayController: the unread articles of the dossiers
// a user follows, by identifier, page by page from the client's host. A user
// who follows no dossier (or no user) gives an empty list without a request.
// The predicates keep the user given at initialisation.

#include "news/services/service/BCClient.h"
#include "news/services/lists/BCLimitOffsetRemoteArrayController.h"
#include "news/services/model/BCUser.h"

class BCUnreadArticlesRemoteArrayController : public BCLimitOffsetRemoteArrayController {
    CORE_OBJECT(BCUnreadArticlesRemoteArrayController)

public:
    // initWithUser:
    static core::Ref<BCUnreadArticlesRemoteArrayController> create(core::Ref<BCUser> user);
    BCUnreadArticlesRemoteArrayController() = default;

    const core::Ref<BCUser>& user() const { return user_; }
    void setUser(core::Ref<BCUser> user) {
        CORE_CHECK_THREAD(threadChecker_);
        user_ = std::move(user);
    }

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

protected:
    void setUp(core::Ref<BCUser> user);

private:
    core::Ref<BCUser> user_;
};
