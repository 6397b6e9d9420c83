#pragma once
// BCSearchArticlesRemoteArrayController: the articles an instance finds for a
// query, newest first, page by page. An empty query lists nothing, without a
// request.
#include <optional>
#include <string>

#include "news/services/BCClient.h"
#include "news/services/BCInstance.h"
#include "news/services/BCLimitOffsetRemoteArrayController.h"

class BCSearchArticlesRemoteArrayController : public BCLimitOffsetRemoteArrayController {
    CORE_OBJECT(BCSearchArticlesRemoteArrayController)

public:
    // initWithInstance:, initWithQuery:fromInstance:
    static core::Ref<BCSearchArticlesRemoteArrayController> create(core::Ref<BCInstance> instance,
                                                                   std::optional<std::string> query = std::nullopt);
    BCSearchArticlesRemoteArrayController() = default;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    void setInstance(core::Ref<BCInstance> instance) { instance_ = std::move(instance); }
    const std::optional<std::string>& query() const { return query_; }
    // Every new query, even the same text again, empties the content.
    void setQuery(std::optional<std::string> query);
    const core::Ref<BCClient>& client();
    void setClient(core::Ref<BCClient> client) { client_ = std::move(client); }

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

protected:
    void setUp(core::Ref<BCInstance> instance, std::optional<std::string> query);

private:
    core::Ref<BCInstance> instance_;
    std::optional<std::string> query_;
    core::Ref<BCClient> client_;
};
