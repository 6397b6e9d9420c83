/*
 * Model of a stored news article. It registers as an HTML component, exposes its image in fixed
 * sizes as key-value properties, and derives links, ordered paragraphs and a share count label
 * from stored fields. Each image URL comes from imageURL, which combines media type "article",
 * mediaIdentifier, mediaFingerprint, a width and a ratio code with hostURL. The host is looked up
 * lazily and cached in hostURL_ until didTurnIntoFault clears it.
 */
#include "news/services/model/BCArticle.h"

#include <algorithm>

#include "news/services/model/BCDossier.h"
#include "news/services/model/BCMediaHost.h"
#include "news/services/model/BCMediaURL.h"
#include "news/services/model/BCModelSupport.h"
#include "news/services/model/BCParagraph.h"
#include "news/services/model/BCThema.h"

namespace {

using Getter = std::optional<core::URL> (BCArticle::*)();

// Registers a computed URL property that calls getter on the object. The const_cast is needed
// because the getters are non-const: they fill the host cache. Listing mediaIdentifier and
// mediaFingerprint as affecting keys makes observers of the property hear when either of them
// changes.
void imageProperty(core::ClassBuilder<BCArticle>& c, const char* name, Getter getter) {
    c.property(name, "NSURL", [getter](const core::Object& o) {
        return bcmodel::urlValue((const_cast<BCArticle&>(static_cast<const BCArticle&>(o)).*getter)());
    });
    c.keyPathsAffecting(name, {"mediaIdentifier", "mediaFingerprint"});
}

}  // namespace

CORE_DEFINE_CLASS(BCArticle, store::ManagedObject, [](core::ClassBuilder<BCArticle>& c) {
    c.protocols({BCHtmlComponent::ProtocolName});
    imageProperty(c, "mediaURL", &BCArticle::mediaURL);
    imageProperty(c, "media320x213URL", &BCArticle::media320x213URL);
    imageProperty(c, "media100x177URL", &BCArticle::media100x177URL);
    imageProperty(c, "media640x2URL", &BCArticle::media640x2URL);
    imageProperty(c, "media320x2URL", &BCArticle::media320x2URL);
    imageProperty(c, "media768x139URL", &BCArticle::media768x139URL);
    imageProperty(c, "media320x139URL", &BCArticle::media320x139URL);
    imageProperty(c, "media320x276URL", &BCArticle::media320x276URL);
    imageProperty(c, "media768x276URL", &BCArticle::media768x276URL);
    imageProperty(c, "media160x1URL", &BCArticle::media160x1URL);
    imageProperty(c, "media384x1URL", &BCArticle::media384x1URL);
    c.property("shareCountDescription", &BCArticle::shareCountDescription);
    // Observers of shareCountDescription are likewise told whenever shareCount changes.
    c.keyPathsAffecting("shareCountDescription", {"shareCount"});
})

core::Ref<BCArticle> BCArticle::articleWithIdentifier(const core::Value& identifier,
                                                      const core::Ref<store::ManagedObjectContext>& context) {
    // A null context or a nil identifier returns null without a fetch.
    if (!context || identifier.isNilOrNull()) return nullptr;
    auto found = bcmodel::fetch(*context, "Article", store::Predicate::withFormat("identifier = %@", {identifier}));
    // If the last object found is not a BCArticle, the cast yields null.
    return found.empty() ? nullptr : std::dynamic_pointer_cast<BCArticle>(found.back());
}

core::Ref<BCThema> BCArticle::thema() const { return objectForKey<BCThema>("thema"); }

core::Ref<BCDossier> BCArticle::dossier() const { return objectForKey<BCDossier>("dossier"); }

std::vector<core::Ref<BCParagraph>> BCArticle::orderedParagraphs() const {
    std::vector<core::Ref<BCParagraph>> paragraphs;
    // Objects that are not BCParagraph are skipped. stable_sort keeps paragraphs of equal position
    // in the order relatedObjects returned them.
    for (const auto& object : relatedObjects("paragraphSet"))
        if (auto paragraph = std::dynamic_pointer_cast<BCParagraph>(object)) paragraphs.push_back(std::move(paragraph));
    std::stable_sort(paragraphs.begin(), paragraphs.end(),
                     [](const auto& a, const auto& b) { return a->position() < b->position(); });
    return paragraphs;
}

bool BCArticle::hasMediaURL() const { return !mediaIdentifier().isNilOrNull(); }

std::optional<core::URL> BCArticle::hostURL() {
    // When both lookups fail, the cache stays empty and the next call tries again, so a host that
    // appears later is still found.
    if (!hostURL_) {
        hostURL_ = bcmodel::instanceMediaHostOfThema(thema());
        if (!hostURL_) hostURL_ = BCMediaURL::settingURL("brivo.media.hostname");
    }
    return hostURL_;
}

std::optional<core::URL> BCArticle::imageURL(double width, const core::Value& ratio) {
    return BCMediaURL::URLWithMediaType(core::Value("article"), mediaIdentifier(), mediaFingerprint(), width, ratio,
                                        hostURL());
}

namespace {
// Widths are multiplied by the screen scale; at scale 2, scaled(320) gives 640.
double scaled(double width) { return BCMediaURL::screenScale() * width; }
}  // namespace

// The plain media URL is 800 wide and is not scaled, unlike the sizes below.
std::optional<core::URL> BCArticle::mediaURL() { return imageURL(800, core::Value(2)); }
std::optional<core::URL> BCArticle::media320x213URL() { return imageURL(scaled(320), core::Value(213)); }
std::optional<core::URL> BCArticle::media100x177URL() { return imageURL(scaled(100), core::Value(177)); }
std::optional<core::URL> BCArticle::media640x2URL() { return imageURL(scaled(640), core::Value(2)); }
std::optional<core::URL> BCArticle::media320x2URL() { return imageURL(scaled(320), core::Value(2)); }
// The 139- and 276-point-high images use the ratio codes of the media host's
// nearest crops (128 and 265).
std::optional<core::URL> BCArticle::media768x139URL() { return imageURL(scaled(768), core::Value(128)); }
std::optional<core::URL> BCArticle::media320x139URL() { return imageURL(scaled(320), core::Value(128)); }
std::optional<core::URL> BCArticle::media320x276URL() { return imageURL(scaled(320), core::Value(265)); }
std::optional<core::URL> BCArticle::media768x276URL() { return imageURL(scaled(768), core::Value(265)); }
std::optional<core::URL> BCArticle::media160x1URL() { return imageURL(scaled(160), core::Value(1)); }
std::optional<core::URL> BCArticle::media384x1URL() { return imageURL(scaled(384), core::Value(1)); }

std::optional<core::URL> BCArticle::linkURL() const { return bcmodel::urlOfText(linkURLString()); }

std::optional<core::URL> BCArticle::tinyURL() const { return bcmodel::urlOfText(tinyURLString()); }

std::optional<core::URL> BCArticle::shareURL() const {
    if (auto tiny = tinyURL()) return tiny;
    return linkURL();
}

std::string BCArticle::shareCountDescription() const {
    core::Value count = shareCount();
    // A value that is not a number counts as no count, the same as zero.
    if (!count.isNumber() || count.integerValue() == 0) return {};
    return std::to_string(count.integerValue());
}

void BCArticle::didTurnIntoFault() {
    // Clearing the cache before the base call means the host is looked up again once the object is
    // refetched, so a changed thema or setting is picked up.
    hostURL_.reset();
    store::ManagedObject::didTurnIntoFault();
}
