#pragma once
// BCArticle: a news article, with its body of ordered paragraphs (BCParagraph)
// and its image in the sizes the screens show. The image URLs are built on
// the article's media host: its instance's, else the setting
// "brivo.media.hostname" (cached until the object turns into a fault).

#include <optional>
#include <string>
#include <vector>

#include "news/services/model/BCHtmlComponent.h"
#include "platform/core/formats/URL.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"

class BCDossier;
class BCParagraph;
class BCThema;

class BCArticle : public store::ManagedObject, public BCHtmlComponent {
    CORE_OBJECT(BCArticle)

public:
    // The stored article of that identifier (the last one found), or null.
    static core::Ref<BCArticle> articleWithIdentifier(const core::Value& identifier,
                                                      const core::Ref<store::ManagedObjectContext>& context);

    core::Value identifier() const { return valueForKey("identifier"); }
    std::string title() const { return stringForKey("title"); }
    std::string abstract() const { return stringForKey("abstract"); }
    std::string publishedBy() const { return stringForKey("publishedBy"); }
    core::Value publishedDate() const { return valueForKey("publishedDate"); }
    std::string linkURLString() const { return stringForKey("linkURLString"); }
    std::string tinyURLString() const { return stringForKey("tinyURLString"); }
    std::string dossierName() const { return stringForKey("dossierName"); }
    core::Value shareCount() const { return valueForKey("shareCount"); }
    core::Value isLiked() const { return valueForKey("isLiked"); }
    core::Value mediaIdentifier() const { return valueForKey("mediaIdentifier"); }
    core::Value mediaFingerprint() const { return valueForKey("mediaFingerprint"); }
    core::Value notificationCount() const { return valueForKey("notificationCount"); }
    bool read() const { return boolForKey("read"); }
    void setRead(bool read) { setValueForKey(core::Value(read), "read"); }
    core::Ref<BCThema> thema() const;
    core::Ref<BCDossier> dossier() const;
    // The paragraphs in ascending position.
    std::vector<core::Ref<BCParagraph>> orderedParagraphs() const;

    // YES when mediaIdentifier is set (0 included).
    bool hasMediaURL() const;
    std::optional<core::URL> mediaURL();
    std::optional<core::URL> media320x213URL();
    std::optional<core::URL> media100x177URL();
    std::optional<core::URL> media640x2URL();
    std::optional<core::URL> media320x2URL();
    std::optional<core::URL> media768x139URL();
    std::optional<core::URL> media320x139URL();
    std::optional<core::URL> media320x276URL();
    std::optional<core::URL> media768x276URL();
    std::optional<core::URL> media160x1URL();
    std::optional<core::URL> media384x1URL();
    std::optional<core::URL> hostURL();
    void setHostURL(std::optional<core::URL> url) { hostURL_ = std::move(url); }

    std::optional<core::URL> linkURL() const;
    std::optional<core::URL> tinyURL() const;
    // tinyURL, else linkURL.
    std::optional<core::URL> shareURL() const;
    // The decimal share count, empty for 0 or none.
    std::string shareCountDescription() const;

    std::string htmlComponent() const override { return {}; }
    bool supportAutoGeneration() const override { return false; }

    void didTurnIntoFault() override;

private:
    std::optional<core::URL> imageURL(double width, const core::Value& ratio);

    std::optional<core::URL> hostURL_;
};
