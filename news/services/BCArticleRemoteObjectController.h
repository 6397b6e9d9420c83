#pragma once
// BCArticleRemoteObjectController: one article, read by its identifier (a
// number) from a news host (the client's own host when none is given). Its
// fetch shows the stored copy before the read answers.

#include <optional>

#include "news/services/BCClient.h"
#include "news/services/BCRemoteObjectController.h"

class BCArticleRemoteObjectController : public BCRemoteObjectController {
    CORE_OBJECT(BCArticleRemoteObjectController)

public:
    // initWithArticle:fromHostURL:
    static core::Ref<BCArticleRemoteObjectController> create(core::Value articleIdentifier,
                                                             std::optional<core::URL> hostURL);
    BCArticleRemoteObjectController() = default;

    const core::Value& articleIdentifier() const { return articleIdentifier_; }
    void setArticleIdentifier(core::Value identifier) { articleIdentifier_ = std::move(identifier); }
    const std::optional<core::URL>& hostURL() const { return hostURL_; }
    void setHostURL(std::optional<core::URL> url) { hostURL_ = std::move(url); }
    const core::Ref<BCClient>& client();
    void setClient(core::Ref<BCClient> client) { client_ = std::move(client); }

    bool canReadObjectRemotelyWithError(core::ErrorPtr* error) override;
    void readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) override;

protected:
    void setUp(core::Value articleIdentifier, std::optional<core::URL> hostURL);

private:
    core::Value articleIdentifier_;
    std::optional<core::URL> hostURL_;
    core::Ref<BCClient> client_;
};
