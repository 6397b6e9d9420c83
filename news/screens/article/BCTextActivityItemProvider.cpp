/*
 * Builds the share text for each kind of sharing from four things: the article's title and link,
 * and the name and host address of the instance reached through its thema. Formats come from the
 * kit bundle's string table. The item method rebuilds the text for the chosen activity on each
 * call.
 */
#include "news/screens/article/BCTextActivityItemProvider.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "platform/core/diagnostics/Log.h"

CORE_DEFINE_CLASS(BCTextActivityItemProvider, ui::ActivityItemProvider)

namespace {

// Goes from article to thema to instance. A missing step anywhere gives null, and the name is then
// formatted as an empty string.
core::Ref<BCInstance> instanceOf(const core::Ref<BCArticle>& article) {
    auto thema = article ? article->thema() : nullptr;
    return thema ? thema->instance() : nullptr;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// The placeholder item is an empty string.
BCTextActivityItemProvider::BCTextActivityItemProvider() : ui::ActivityItemProvider(core::Value(std::string())) {}

std::string BCTextActivityItemProvider::textForActivityType(const std::string& type) const {
    auto instance = instanceOf(article_);
    std::string name = instance ? instance->name() : std::string();
    std::string title = article_ ? article_->title() : std::string();
    auto link = article_ ? article_->linkURL() : std::nullopt;
    // Called only after the link has been checked, because it dereferences the optional.
    auto moreAt = [&] {
        return core::formatString(BCKitLocalizedString("En savoir plus : %@"), {link->absoluteString()});
    };

    // This line is the whole text for every type not matched below.
    std::string text = core::formatString(BCKitLocalizedString("Vu sur %@"), {name});
    if (type == ui::ActivityTypePostToFacebook || type == BCActivityTypePostToWeibo) {
        text += "\n" + quoted(title);
        if (link) text += "\n\n" + moreAt();
        text += "\n";
    } else if (type == ui::ActivityTypePostToTwitter) {
        text += " " + quoted(title) + "\n";
    } else if (type == ui::ActivityTypeMessage) {
        // Message drops the "Vu sur" line and keeps only the bare title.
        text = title;
    } else if (type == ui::ActivityTypeMail) {
        text = quoted(title);
        if (link) text += "\n\n" + moreAt();
        // A missing host leaves the second slot of the sentence empty; the sentence itself is
        // still added.
        auto host = instance ? instance->hostURL() : std::nullopt;
        text += "\n\n" + core::formatString(BCKitLocalizedString("L'application mobile de %@ à télécharger sur %@"),
                                            {name, host ? host->absoluteString() : std::string()});
    }
    return text;
}

core::Value BCTextActivityItemProvider::item() { return core::Value(textForActivityType(activityType())); }
