/*
 * Lists a thema's articles, newest first by publishedDate, in the store context of the thema
 * itself. create runs setUp, which stores the thema as the list's subject. Each page request reads
 * that subject back and asks the client for the thema's articles at the host of its instance.
 */
#include "news/services/lists/BCThemaArticlesRemoteArrayController.h"

#include "news/services/model/BCInstance.h"

CORE_DEFINE_CLASS(BCThemaArticlesRemoteArrayController, BCLimitOffsetRemoteArrayController,
                  [](core::ClassBuilder<BCThemaArticlesRemoteArrayController>& c) { c.noFactory(); })

core::Ref<BCThemaArticlesRemoteArrayController> BCThemaArticlesRemoteArrayController::create(core::Ref<BCThema> thema) {
    auto controller = std::make_shared<BCThemaArticlesRemoteArrayController>();
    controller->setUp(std::move(thema));
    return controller;
}

void BCThemaArticlesRemoteArrayController::setUp(core::Ref<BCThema> thema) {
    CORE_CHECK_THREAD(threadChecker_);
    // The context is read from thema before thema is moved into setThema below, so this call must
    // come first.
    setUpList(BCRemoteArrayController::contextOfObject(thema.get()), "Article", "publishedDate", false);
    setPreservesSelection(false);
    setThema(std::move(thema));
}

void BCThemaArticlesRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                          RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    auto thema = this->thema();
    if (!thema) {
        BCRemoteArrayController::answerLater(std::move(completion),
                                             BCRemoteArrayController::missingSubjectError("thema"));
        return;
    }
    auto instance = thema->instance();
    // A thema with no instance still sends the request, with no host.
    client()->listArticlesForThema(core::Value(thema->identifier()), instance ? instance->hostURL() : std::nullopt,
                                   options, BCRemoteArrayController::toList(std::move(completion)));
}
