/*
 * Reads one article by an identifier held as any Value. create stores the identifier before setUp
 * reads it, so the fetch predicate and the "Article" entity match that identifier. A read happens
 * only when canReadObjectRemotelyWithError accepts the identifier. It goes through readIdentified
 * with BCClient::readArticle and the host given to create.
 */
#include "news/services/lists/BCArticleRemoteObjectController.h"

CORE_DEFINE_CLASS(BCArticleRemoteObjectController, BCRemoteObjectController,
                  [](core::ClassBuilder<BCArticleRemoteObjectController>& c) { c.noFactory(); })

core::Ref<BCArticleRemoteObjectController> BCArticleRemoteObjectController::create(core::Value articleIdentifier,
                                                                                   std::optional<core::URL> hostURL) {
    auto controller = std::make_shared<BCArticleRemoteObjectController>();
    controller->articleIdentifier_ = std::move(articleIdentifier);
    // setUp takes the member just stored, not the moved-from parameter.
    controller->setUp("Article", controller->articleIdentifier_, std::move(hostURL));
    return controller;
}

// The error pointer is never filled; false only means the identifier is nil, null or an empty
// text.
bool BCArticleRemoteObjectController::canReadObjectRemotelyWithError(core::ErrorPtr*) {
    CORE_CHECK_THREAD(threadChecker_);
    return isReadableIdentifier(articleIdentifier_);
}

void BCArticleRemoteObjectController::readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // This uses the current identifier, so a setArticleIdentifier after create changes what is
    // read but not the fetch predicate set in setUp.
    readIdentified(&BCClient::readArticle, articleIdentifier_, std::move(completion));
}
