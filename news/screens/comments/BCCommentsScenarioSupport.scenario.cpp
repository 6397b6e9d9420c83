// What the scenarios share of the comments family: an article's comment list.
#include "news/screens/scenarios/BCScenarioSupport.h"

#include "news/screens/comments/BCListCommentsViewController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCThema.h"

namespace bcscenarios {

core::Ref<BCListCommentsViewController> commentsOf(const core::Ref<BCArticle>& article) {
    auto thema = article->thema();
    auto list = BCListCommentsViewController::initWithArticle(article, thema ? thema->instance() : nullptr);
    list->setTitle("Commentaires");
    return list;
}

}  // namespace bcscenarios
