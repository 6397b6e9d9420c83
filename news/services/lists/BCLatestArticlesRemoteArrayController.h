#pragma once
// BCLatestArticlesRemoteArrayController: the latest articles of an instance,
// oldest first, page by page from the instance's host. Without an instance
// the list ends with BCClientErrorMissingSubject; an instance whose host the
// data leaves empty, with BCClientErrorMissingHost.
#include "news/services/service/BCClient.h"
#include "news/services/model/BCInstance.h"
#include "news/services/lists/BCLimitOffsetRemoteArrayController.h"

class BCLatestArticlesRemoteArrayController : public BCLimitOffsetRemoteArrayController {
    CORE_OBJECT(BCLatestArticlesRemoteArrayController)

public:
    // initWithInstance
    static core::Ref<BCLatestArticlesRemoteArrayController> create(core::Ref<BCInstance> instance);
    BCLatestArticlesRemoteArrayController() = default;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    void setInstance(core::Ref<BCInstance> instance);
    const core::Ref<BCClient>& client();
    void setClient(core::Ref<BCClient> client) {
        CORE_CHECK_THREAD(threadChecker_);
        client_ = std::move(client);
    }

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

protected:
    void setUp(core::Ref<BCInstance> instance);

private:
    core::Ref<BCInstance> instance_;
    core::Ref<BCClient> client_;
};
