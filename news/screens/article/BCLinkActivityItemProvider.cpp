/*
 * Gives the share sheet the article's link; the placeholder is an empty URL. Facebook and Mail get
 * an empty value, and so does a missing article or a missing link.
 */
#include "news/screens/article/BCLinkActivityItemProvider.h"

CORE_DEFINE_CLASS(BCLinkActivityItemProvider, ui::ActivityItemProvider)

BCLinkActivityItemProvider::BCLinkActivityItemProvider() : ui::ActivityItemProvider(core::Value(core::URL())) {}

core::Value BCLinkActivityItemProvider::item() {
    const std::string& type = activityType();
    if (type == ui::ActivityTypePostToFacebook || type == ui::ActivityTypeMail) return core::Value();
    auto link = article_ ? article_->linkURL() : std::nullopt;
    return link ? core::Value(*link) : core::Value();
}
