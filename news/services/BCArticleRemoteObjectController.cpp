/*
 * Reads one stored Article and refreshes it from a news host. setUp keeps the identifier and host,
 * binds the default document's context, and fetches the Article whose identifier matches. A remote
 * read is allowed only when the identifier is neither nil, null nor empty text. The read goes
 * through the client, which is the shared one unless setClient gave another. The completion gets
 * the object, or an empty value with the error.
 */
#include "news/services/BCArticleRemoteObjectController.h"

#include "news/services/BCBrivoServicesDocumentController.h"

CORE_DEFINE_CLASS(BCArticleRemoteObjectController, BCRemoteObjectController,
                  [](core::ClassBuilder<BCArticleRemoteObjectController>& c) { c.noFactory(); })

core::Ref<BCArticleRemoteObjectController> BCArticleRemoteObjectController::create(core::Value articleIdentifier,
                                                                                   std::optional<core::URL> hostURL) {
    auto controller = std::make_shared<BCArticleRemoteObjectController>();
    controller->setUp(std::move(articleIdentifier), std::move(hostURL));
    return controller;
}

void BCArticleRemoteObjectController::setUp(core::Value articleIdentifier, std::optional<core::URL> hostURL) {
    articleIdentifier_ = std::move(articleIdentifier);
    hostURL_ = std::move(hostURL);
    setManagedObjectContext(BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext());
    setEntityName("Article");
    // The predicate keeps the identifier given here: a later change of
    // identifier changes what is read, not what a fetch finds.
    setFetchPredicate(store::Predicate::withFormat("identifier == %@", {core::Value(articleIdentifier_)}));
}

const core::Ref<BCClient>& BCArticleRemoteObjectController::client() {
    // The shared client is taken on first use, so a client given earlier through setClient is
    // kept.
    if (!client_) client_ = BCClient::sharedClient();
    return client_;
}

bool BCArticleRemoteObjectController::canReadObjectRemotelyWithError(core::ErrorPtr*) {
    // Wrapping the identifier in a Value lets one check refuse nil, null and "" alike. A numeric
    // identifier such as 42 passes, and "" fails.
    core::Value identifier(articleIdentifier_);
    return !identifier.isNilOrNull() && !(identifier.isString() && identifier.string().empty());
}

void BCArticleRemoteObjectController::readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) {
    client()->readArticle(core::Value(articleIdentifier_), hostURL_,
                          [completion = std::move(completion)](const core::Value& object, core::ErrorPtr error) {
                              // When there is an error, the object the client gave is dropped, so
                              // a failed read never passes an object along with its error.
                              completion(error ? core::Value() : object, error);
                          });
}
