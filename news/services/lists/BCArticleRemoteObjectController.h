#pragma once
// BCArticleRemoteObjectController: one article, read by its identifier (a
// number) from a news host (the client's own host when none is given). Its
// fetch shows the stored copy before the read answers.

#include <optional>

#include "news/services/lists/BCRemoteObjectController.h"

class BCArticleRemoteObjectController : public BCRemoteObjectController {
    CORE_OBJECT(BCArticleRemoteObjectController)

public:
    // initWithArticle:fromHostURL:
    static core::Ref<BCArticleRemoteObjectController> create(core::Value articleIdentifier,
                                                             std::optional<core::URL> hostURL);
    BCArticleRemoteObjectController() = default;

    const core::Value& articleIdentifier() const { return articleIdentifier_; }
    void setArticleIdentifier(core::Value identifier) {
        CORE_CHECK_THREAD(threadChecker_);
        articleIdentifier_ = std::move(identifier);
    }

    bool canReadObjectRemotelyWithError(core::ErrorPtr* error) override;
    void readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) override;

private:
    core::Value articleIdentifier_;
};
