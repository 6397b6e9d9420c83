#pragma once
// BCLinkActivityItemProvider: the link an article's host hands to the share
// sheet beside the text (BCTextActivityItemProvider), left out where the
// text carries it; it reads its article when an activity is chosen.

#include "news/services/model/BCArticle.h"
#include "platform/ui/sheets/ActivityItemProvider.h"

class BCLinkActivityItemProvider : public ui::ActivityItemProvider {
    CORE_OBJECT(BCLinkActivityItemProvider)
public:
    BCLinkActivityItemProvider();

    const core::Ref<BCArticle>& article() const { return article_; }
    void setArticle(core::Ref<BCArticle> article) { article_ = std::move(article); }

    // Nothing for Facebook and Mail (the text holds the link), else the
    // article's link (nothing when it has none).
    core::Value item() override;

private:
    core::Ref<BCArticle> article_;
};
