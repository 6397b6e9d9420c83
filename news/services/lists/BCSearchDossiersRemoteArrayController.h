#pragma once
// BCSearchDossiersRemoteArrayController: the dossiers an instance finds for a
// query, heaviest first, page by page (BCSearchRemoteArrayController).
#include <optional>
#include <string>

#include "news/services/lists/BCSearchRemoteArrayController.h"

class BCSearchDossiersRemoteArrayController : public BCSearchRemoteArrayController {
    CORE_OBJECT(BCSearchDossiersRemoteArrayController)

public:
    // initWithInstance:, initWithQuery:fromInstance:
    static core::Ref<BCSearchDossiersRemoteArrayController> create(core::Ref<BCInstance> instance,
                                                                   std::optional<std::string> query = std::nullopt);
    BCSearchDossiersRemoteArrayController() = default;

protected:
    void search(BCClient& client, const std::string& pattern, const std::optional<core::URL>& host,
                const core::Dictionary& options, BCClient::Completion completion) override;
};
