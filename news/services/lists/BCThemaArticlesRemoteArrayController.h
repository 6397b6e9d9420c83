#pragma once
// BCThemaArticlesRemoteArrayController: the articles of a thema, newest
// first, page by page from the host of the thema's instance. Without a thema
// the list ends with BCClientErrorMissingSubject.
#include "news/services/service/BCClient.h"
#include "news/services/lists/BCLimitOffsetRemoteArrayController.h"
#include "news/services/model/BCThema.h"

class BCThemaArticlesRemoteArrayController : public BCLimitOffsetRemoteArrayController {
    CORE_OBJECT(BCThemaArticlesRemoteArrayController)

public:
    // initWithThema
    static core::Ref<BCThemaArticlesRemoteArrayController> create(core::Ref<BCThema> thema);
    BCThemaArticlesRemoteArrayController() = default;

    const core::Ref<BCThema>& thema() const { return thema_; }
    void setThema(core::Ref<BCThema> thema);
    const core::Ref<BCClient>& client();
    void setClient(core::Ref<BCClient> client) {
        CORE_CHECK_THREAD(threadChecker_);
        client_ = std::move(client);
    }

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

protected:
    void setUp(core::Ref<BCThema> thema);

private:
    core::Ref<BCThema> thema_;
    core::Ref<BCClient> client_;
};
