#pragma once
// BCSearchArticlesRemoteArrayController: the articles an instance finds for a
// query, newest first, page by page (BCSearchRemoteArrayController).
#include <optional>
#include <string>

#include "news/services/lists/BCSearchRemoteArrayController.h"

class BCSearchArticlesRemoteArrayController : public BCSearchRemoteArrayController {
    CORE_OBJECT(BCSearchArticlesRemoteArrayController)

public:
    // initWithInstance:, initWithQuery:fromInstance:
    static core::Ref<BCSearchArticlesRemoteArrayController> create(core::Ref<BCInstance> instance,
                                                                   std::optional<std::string> query = std::nullopt);
    BCSearchArticlesRemoteArrayController() = default;

protected:
    void search(BCClient& client, const std::string& pattern, const std::optional<core::URL>& host,
                const core::Dictionary& options, BCClient::Completion completion) override;
};
