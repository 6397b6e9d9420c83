/*
 * Declares a stored comment whose getters read its attributes by key, plus image URL accessors
 * built from mediaIdentifier and mediaFingerprint on a cached, settable host URL.
 */
#pragma once
// BCComment: a reader's comment on an article, with its author's picture.

#include <optional>
#include <string>

#include "platform/core/formats/URL.h"
#include "platform/store/ManagedObject.h"

class BCArticle;

class BCComment : public store::ManagedObject {
    CORE_OBJECT(BCComment)

public:
    std::string identifier() const { return stringForKey("identifier"); }
    std::string content() const { return stringForKey("content"); }
    std::string login() const { return stringForKey("login"); }
    std::string sexe() const { return stringForKey("sexe"); }
    core::Value age() const { return valueForKey("age"); }
    core::Value authorIdentifier() const { return valueForKey("authorIdentifier"); }
    core::Value publishedDate() const { return valueForKey("publishedDate"); }
    core::Value mediaIdentifier() const { return valueForKey("mediaIdentifier"); }
    core::Value mediaFingerprint() const { return valueForKey("mediaFingerprint"); }
    core::Ref<BCArticle> article() const;

    // Checks only mediaIdentifier, so mediaURL can still be none when no host resolves or the
    // identifier is not a plain word.
    bool hasMediaURL() const { return !mediaIdentifier().isNilOrNull(); }
    std::optional<core::URL> mediaURL();
    std::optional<core::URL> media100x177URL();
    std::optional<core::URL> hostURL();
    // Replaces the cached host; both image URLs use it until the object turns into a fault.
    void setHostURL(std::optional<core::URL> url) { hostURL_ = std::move(url); }

    void didTurnIntoFault() override;

private:
    // Cached result of hostURL(); empty means either not yet resolved or resolved to nothing.
    std::optional<core::URL> hostURL_;
};
