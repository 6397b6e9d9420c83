#pragma once
// BCLatestArticlesRemoteArrayController: the latest articles of an instance,
// oldest first, page by page from the instance's host. Without an instance
// the list ends with BCClientErrorMissingSubject; an instance whose host the
// data leaves empty, with BCClientErrorMissingHost.
#include "news/services/lists/BCLimitOffsetRemoteArrayController.h"
#include "news/services/model/BCInstance.h"

class BCLatestArticlesRemoteArrayController : public BCLimitOffsetRemoteArrayController {
    CORE_OBJECT(BCLatestArticlesRemoteArrayController)

public:
    // initWithInstance
    static core::Ref<BCLatestArticlesRemoteArrayController> create(core::Ref<BCInstance> instance);
    BCLatestArticlesRemoteArrayController() = default;

    core::Ref<BCInstance> instance() const { return subjectAs<BCInstance>(); }
    void setInstance(core::Ref<BCInstance> instance) { setSubject(std::move(instance), nullptr); }

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

protected:
    void setUp(core::Ref<BCInstance> instance);
};
