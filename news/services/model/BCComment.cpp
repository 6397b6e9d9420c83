/*
 * Registers two derived image URLs as observable properties and builds them from the comment's
 * media identifier and fingerprint on a host URL. The host is resolved once and cached: first the
 * media host of the instance reached through the comment's article and its thema, else the
 * media-host setting. didTurnIntoFault clears the cache so a refetched object resolves it again.
 */
#include "news/services/model/BCComment.h"

#include "news/services/model/BCArticle.h"
#include "news/services/model/BCMediaHost.h"
#include "news/services/model/BCMediaURL.h"
#include "news/services/model/BCModelSupport.h"

CORE_DEFINE_CLASS(BCComment, store::ManagedObject, [](core::ClassBuilder<BCComment>& c) {
    c.property("mediaURL", "NSURL", [](const core::Object& o) {
        return bcmodel::urlValue(const_cast<BCComment&>(static_cast<const BCComment&>(o)).mediaURL());
    });
    c.property("media100x177URL", "NSURL", [](const core::Object& o) {
        return bcmodel::urlValue(const_cast<BCComment&>(static_cast<const BCComment&>(o)).media100x177URL());
    });
    // Observers of each URL are notified when either stored media key changes, because both URLs
    // are rebuilt from those keys on every read.
    c.keyPathsAffecting("mediaURL", {"mediaIdentifier", "mediaFingerprint"});
    c.keyPathsAffecting("media100x177URL", {"mediaIdentifier", "mediaFingerprint"});
})

core::Ref<BCArticle> BCComment::article() const { return objectForKey<BCArticle>("article"); }

std::optional<core::URL> BCComment::hostURL() {
    // An empty cache, including one left empty after a lookup that found nothing, makes the lookup
    // run again on the next call.
    if (!hostURL_) {
        auto owner = article();
        hostURL_ = bcmodel::instanceMediaHostOfThema(owner ? owner->thema() : nullptr);
        if (!hostURL_) hostURL_ = BCMediaURL::settingURL("brivo.media.hostname");
    }
    return hostURL_;
}

std::optional<core::URL> BCComment::mediaURL() {
    return BCMediaURL::URLWithMediaType(core::Value("article"), mediaIdentifier(), mediaFingerprint(), 800,
                                        core::Value(2), hostURL());
}

std::optional<core::URL> BCComment::media100x177URL() {
    // The width is 100 points times the screen scale, e.g. 200 pixels at scale 2, and 177 goes in
    // as the ratio part of the path.
    return BCMediaURL::URLWithMediaType(core::Value("article"), mediaIdentifier(), mediaFingerprint(),
                                        BCMediaURL::screenScale() * 100, core::Value(177), hostURL());
}

void BCComment::didTurnIntoFault() {
    hostURL_.reset();
    store::ManagedObject::didTurnIntoFault();
}
