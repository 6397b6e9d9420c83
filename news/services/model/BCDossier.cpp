/*
 * Registers five image-URL properties and builds each from the stored media identifier,
 * fingerprint and type on a cached host URL. dossierImageProperty wires each getter together with
 * the stored keys that notify its observers. Every getter goes through imageURL, which hands the
 * host from hostURL to BCMediaURL::URLWithMediaType. The host is looked up once: the media host of
 * the dossier's own thema's instance, else that of the first BCArticle in articleSet, else the
 * media-host setting; didTurnIntoFault drops it.
 */
#include "news/services/model/BCDossier.h"

#include "news/services/model/BCArticle.h"
#include "news/services/model/BCMediaHost.h"
#include "news/services/model/BCMediaURL.h"
#include "news/services/model/BCModelSupport.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"

namespace {

using DossierGetter = std::optional<core::URL> (BCDossier::*)();

// A member-function pointer lets one helper register each image property, and followsType adds
// mediaType to the keys that notify its observers.
void dossierImageProperty(core::ClassBuilder<BCDossier>& c, const char* name, DossierGetter getter, bool followsType) {
    c.property(name, "NSURL", [getter](const core::Object& o) {
        // The const_cast is needed because the getters fill the host cache and so are not const.
        return bcmodel::urlValue((const_cast<BCDossier&>(static_cast<const BCDossier&>(o)).*getter)());
    });
    if (followsType)
        c.keyPathsAffecting(name, {"mediaIdentifier", "mediaFingerprint", "mediaType"});
    else
        c.keyPathsAffecting(name, {"mediaIdentifier", "mediaFingerprint"});
}

// Converts a width in points to pixels, e.g. 320 at screen scale 2 gives 640.
double dossierScaled(double width) { return BCMediaURL::screenScale() * width; }

}  // namespace

CORE_DEFINE_CLASS(BCDossier, store::ManagedObject, [](core::ClassBuilder<BCDossier>& c) {
    c.protocols({BCHtmlComponent::ProtocolName});
    dossierImageProperty(c, "mediaURL", &BCDossier::mediaURL, true);
    dossierImageProperty(c, "media320x213URL", &BCDossier::media320x213URL, true);
    dossierImageProperty(c, "media152x177URL", &BCDossier::media152x177URL, true);
    dossierImageProperty(c, "media768x139URL", &BCDossier::media768x139URL, false);
    dossierImageProperty(c, "media320x139URL", &BCDossier::media320x139URL, false);
})

core::Ref<BCDossier> BCDossier::dossierWithIdentifier(const core::Value& identifier,
                                                      const core::Ref<store::ManagedObjectContext>& context) {
    // A missing context or a nil or null identifier returns null without fetching.
    if (!context || identifier.isNilOrNull()) return nullptr;
    auto found = bcmodel::fetch(*context, "Dossier", store::Predicate::withFormat("identifier = %@", {identifier}));
    // When several objects share the identifier, the last one fetched is returned; an object that
    // is not a BCDossier gives null.
    return found.empty() ? nullptr : std::dynamic_pointer_cast<BCDossier>(found.back());
}

core::Ref<BCUser> BCDossier::user() const { return objectForKey<BCUser>("user"); }

core::Ref<BCThema> BCDossier::thema() const { return objectForKey<BCThema>("thema"); }

bool BCDossier::hasMediaURL() const {
    core::Value media = mediaIdentifier();
    // Requires a numeric, non-zero identifier, so a string identifier or 0 reports no media even
    // when a fingerprint is set.
    return media.isNumber() && media.integerValue() != 0 && !mediaFingerprint().isNilOrNull();
}

std::optional<core::URL> BCDossier::hostURL() {
    if (!hostURL_) {
        hostURL_ = bcmodel::instanceMediaHostOfThema(thema());
        if (!hostURL_) {
            // Runs only when the dossier's own thema gives no media host; related objects that are
            // not articles are skipped.
            for (const auto& object : relatedObjects("articleSet")) {
                auto article = std::dynamic_pointer_cast<BCArticle>(object);
                if (!article) continue;
                hostURL_ = bcmodel::instanceMediaHostOfThema(article->thema());
                break;  // one article of the set decides, as any would
            }
        }
        // The setting is the last fallback; when it is missing too, the cache stays empty and the
        // whole lookup repeats on the next call.
        if (!hostURL_) hostURL_ = BCMediaURL::settingURL("brivo.media.hostname");
    }
    return hostURL_;
}

core::Value BCDossier::storedType() const {
    core::Value type = valueForKey("mediaType");
    // An empty or non-string mediaType becomes nil, which mediaPath treats as no type, so the
    // resulting URL is none.
    return type.isString() && !type.string().empty() ? type : core::Value();
}

std::optional<core::URL> BCDossier::imageURL(const core::Value& type, double width, const core::Value& ratio) {
    return BCMediaURL::URLWithMediaType(type, mediaIdentifier(), mediaFingerprint(), width, ratio, hostURL());
}

std::optional<core::URL> BCDossier::mediaURL() {
    core::Value type = storedType();
    // Only the full-size image falls back to the type "world"; the smaller images give none when
    // no type is stored.
    return imageURL(type.isNil() ? core::Value("world") : type, 800, core::Value(2));
}
std::optional<core::URL> BCDossier::media320x213URL() {
    return imageURL(storedType(), dossierScaled(320), core::Value(213));
}
std::optional<core::URL> BCDossier::media152x177URL() {
    // A nil ratio writes the bare "ratio" part, e.g. "ratio_304" at scale 2.
    return imageURL(storedType(), dossierScaled(152), core::Value());
}
std::optional<core::URL> BCDossier::media768x139URL() {
    return imageURL(storedType(), dossierScaled(768), core::Value(128));
}
std::optional<core::URL> BCDossier::media320x139URL() {
    return imageURL(storedType(), dossierScaled(320), core::Value(128));
}

void BCDossier::didTurnIntoFault() {
    // Dropping the host forces a fresh lookup after the object is refetched, since its thema or
    // articles may then differ.
    hostURL_.reset();
    store::ManagedObject::didTurnIntoFault();
}
