#pragma once
// BCTextActivityItemProvider: the text an article's host hands to the share
// sheet beside the link (BCLinkActivityItemProvider), shaped per kind of
// sharing; it reads its article when an activity is chosen.
//
//   auto text = std::make_shared<BCTextActivityItemProvider>();
//   text->setArticle(page->article());
//   auto link = std::make_shared<BCLinkActivityItemProvider>();
//   link->setArticle(page->article());
//   auto sheet = std::make_shared<ui::ActivityViewController>(
//       std::vector<core::Value>{core::Value(text), core::Value(link)});
//
// The text, with N the name of the article's site, T its title and L its
// link, each format from the kit's string table:
// - Facebook, Weibo: "Vu sur N", a line break, "T" in double quotes; with a
//   link, two line breaks and "En savoir plus : L"; then a line break.
// - Twitter: "Vu sur N", a space, "T" in quotes, a line break (the link item
//   gives the link).
// - Message: T alone.
// - Mail: "T" in quotes; with a link, two line breaks and "En savoir plus :
//   L"; then two line breaks and "L'application mobile de N à télécharger
//   sur <the site's address>".
// - Any other kind: "Vu sur N".

#include <string>

#include "news/services/model/BCArticle.h"
#include "platform/ui/sheets/ActivityItemProvider.h"

// The one kind of sharing the toolkit does not name.
inline constexpr const char* BCActivityTypePostToWeibo = "UIActivityTypePostToWeibo";

class BCTextActivityItemProvider : public ui::ActivityItemProvider {
    CORE_OBJECT(BCTextActivityItemProvider)
public:
    BCTextActivityItemProvider();

    const core::Ref<BCArticle>& article() const { return article_; }
    void setArticle(core::Ref<BCArticle> article) { article_ = std::move(article); }

    core::Value item() override;
    // The text for one kind of sharing.
    std::string textForActivityType(const std::string& activityType) const;

private:
    core::Ref<BCArticle> article_;
};
