#pragma once
// KRShareProtocol: what the share sheets need of a track, a show or a
// podcast: an image, a title and a description of the item, the sheet's
// title and two ready-made texts that name the radio given (the one the
// screen's radio player holds; "Kestrel Radio" for none) and the
// application's store link.
//
//   auto share = KRShareProtocol::forObject(track, radioPlayerController_->radio());  // null for other objects
//   std::string text = share->twitterText();
//
// The model classes declare the protocol (KRShareProtocolName); its
// operations live here, on a small adapter per kind, so that the model
// classes stay plain stored objects.
//
// The short texts of shows and podcasts are held to ShareTextLimit UTF-16
// code units: a longer description is cut on a whole character (never inside
// a surrogate pair or a combining sequence) and ends in "...".

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/formats/URL.h"
#include "platform/store/ManagedObject.h"
#include "radio/core/model/KRMenuItemProtocol.h"

class KRRadio;

class KRShareProtocol {
public:
    // The longest short share text, in UTF-16 code units (a message with a link).
    static constexpr std::size_t ShareTextLimit = 117;
    // The radio name for no radio (or one without a title).
    static constexpr const char* DefaultRadioName = "Kestrel Radio";

    virtual ~KRShareProtocol() = default;

    // The adapter of a KRTrack, KRShow or KRPodcast; null for anything else.
    // `radio`: the one the texts name, its title read when a text is made
    // (none: DefaultRadioName).
    static std::unique_ptr<KRShareProtocol> forObject(const core::Ref<store::ManagedObject>& object,
                                                      core::Ref<KRRadio> radio);

    virtual std::optional<core::URL> shareImageURL() const = 0;
    virtual std::string shareItemTitle() const = 0;
    virtual std::string shareItemDescription() const = 0;
    virtual std::string shareTitle() const = 0;
    virtual std::string facebookText() const = 0;
    virtual std::string twitterText() const = 0;

    // storeURL: the Info dictionary's "KRStoreApplicationURL", or none.
    static std::optional<std::string> storeURL();
    // The title of `radio`, else DefaultRadioName.
    static std::string radioName(const KRRadio* radio);

    // The full text: head, " <first>", " - <second>" (each only when not
    // empty), " sur <radio>" and " (<store link>)" when there is one.
    static std::string fullText(const std::string& head, const std::string& first, const std::string& second,
                                const std::string& radio, const std::optional<std::string>& storeLink);
    // The short text: head, " <name>", " - <description>", " sur <radio>",
    // " (<store link>)", held to `limit` by cutting the description (then
    // the name) on whole characters; the head word and the tail are never cut.
    static std::string shortText(const std::string& head, const std::string& name, const std::string& description,
                                 const std::string& radio, const std::optional<std::string>& storeLink,
                                 std::size_t limit = ShareTextLimit);

    // Text lengths and cuts in UTF-16 code units.
    static std::size_t utf16Length(const std::string& text);
    // The longest prefix of whole characters (extended grapheme clusters)
    // of at most `units` UTF-16 code units.
    static std::string prefixOfWholeCharacters(const std::string& text, std::size_t units);

protected:
    std::string radioName() const { return radioName(radio_.get()); }

private:
    core::Ref<KRRadio> radio_;
};
