// What the scenarios share of the article family: the kit's article page,
// and the check of an article's page laid out by the web engine.
#include "news/screens/scenarios/BCScenarioSupport.h"

#include "news/screens/article/BCBrivoDetailsArticleViewController.h"
#include "news/screens/article/BCDetailsArticleViewController.h"

namespace bcscenarios {

core::Ref<ui::ViewController> kitArticlePage(const core::Ref<BCArticle>& article) {
    return BCBrivoDetailsArticleViewController::initWithArticle(article);
}

bool ArticlePageCheck::operator()(const core::Ref<BCDetailsArticleViewController>& page) {
    bool loaded = page && page->isViewLoaded() && page->dataState() == ui::ContentStateData && page->isPageLoaded();
    if (!loaded) return false;
    if (measured_.lock() != page) {
        measured_ = page;
        answered_ = std::make_shared<bool>(false);
        page->webView()->evaluateScript(
            "document.body.getBoundingClientRect().height",
            [answered = answered_](std::optional<std::string>, core::ErrorPtr) { *answered = true; });
    }
    return *answered_;
}

}  // namespace bcscenarios
