#pragma once
// BCSearchRemoteArrayController: what an instance finds for a query, page by
// page; the articles and dossiers searches differ only in their entity, their
// order and the client call (`search`). An empty query lists nothing, without
// a request.
#include <optional>
#include <string>

#include "news/services/service/BCClient.h"
#include "news/services/model/BCInstance.h"
#include "news/services/lists/BCLimitOffsetRemoteArrayController.h"

class BCSearchRemoteArrayController : public BCLimitOffsetRemoteArrayController {
    CORE_OBJECT(BCSearchRemoteArrayController)

public:
    const core::Ref<BCInstance>& instance() const { return instance_; }
    void setInstance(core::Ref<BCInstance> instance) {
        CORE_CHECK_THREAD(threadChecker_);
        instance_ = std::move(instance);
    }
    const std::optional<std::string>& query() const { return query_; }
    // Every new query, even the same text again, empties the content.
    void setQuery(std::optional<std::string> query);

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

protected:
    // The entity and the key it is listed by, newest or heaviest first.
    void setUp(core::Ref<BCInstance> instance, std::optional<std::string> query, const char* entityName,
               const char* sortKey);
    // The client's search of this kind.
    virtual void search(BCClient& client, const std::string& pattern, const std::optional<core::URL>& host,
                        const core::Dictionary& options, BCClient::Completion completion) = 0;

private:
    core::Ref<BCInstance> instance_;
    std::optional<std::string> query_;
};
