/*
 * Builds the share texts for tracks, shows and podcasts. forObject picks a private adapter by the
 * object's runtime type and keeps the given radio in it. Each adapter supplies a title, a
 * description, an image and two texts. fullText builds the long text. For shows and podcasts,
 * shortText builds the Twitter text and cuts it to a limit counted in UTF-16 units. The station
 * name falls back to DefaultRadioName. The store link from the main bundle's info dictionary is
 * appended only when set.
 */
#include "radio/core/model/KRShareProtocol.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "platform/core/files/Bundle.h"
#include "radio/core/model/KRMedia.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/model/KRTrack.h"

namespace {

std::optional<core::URL> showImage(const core::Ref<KRShow>& show) {
    auto media = show ? show->media() : nullptr;
    // A null show, or a show without a media object, gives no image.
    return media ? media->media320x213URL() : std::nullopt;
}

class TrackShare : public KRShareProtocol {
public:
    explicit TrackShare(core::Ref<KRTrack> track) : track_(std::move(track)) {}
    std::optional<core::URL> shareImageURL() const override { return track_->coverURL(); }
    std::string shareItemTitle() const override { return track_->title(); }
    std::string shareItemDescription() const override { return track_->artist(); }
    std::string shareTitle() const override { return CORE_LOCALIZED("PARTAGER CE TITRE"); }
    std::string facebookText() const override {
        return fullText("#now playing ", track_->artist(), track_->title(), radioName(), storeURL());
    }
    // A track's Twitter text is its Facebook text, with no length limit applied.
    std::string twitterText() const override { return facebookText(); }

private:
    core::Ref<KRTrack> track_;
};

class ShowShare : public KRShareProtocol {
public:
    explicit ShowShare(core::Ref<KRShow> show) : show_(std::move(show)) {}
    std::optional<core::URL> shareImageURL() const override { return showImage(show_); }
    std::string shareItemTitle() const override { return show_->name(); }
    std::string shareItemDescription() const override { return show_->showDescription(); }
    std::string shareTitle() const override { return CORE_LOCALIZED("PARTAGER CETTE EMISSION"); }
    std::string facebookText() const override {
        return fullText("#now listening ", show_->name(), show_->showDescription(), radioName(), storeURL());
    }
    std::string twitterText() const override {
        // No limit is passed here, so shortText's default limit applies.
        return shortText("#now listening", show_->name(), show_->showDescription(), radioName(), storeURL());
    }

private:
    core::Ref<KRShow> show_;
};

class PodcastShare : public KRShareProtocol {
public:
    explicit PodcastShare(core::Ref<KRPodcast> podcast) : podcast_(std::move(podcast)) {}
    std::optional<core::URL> shareImageURL() const override { return showImage(podcast_->show()); }
    std::string shareItemTitle() const override { return podcast_->name(); }
    std::string shareItemDescription() const override { return podcast_->podcastDescription(); }
    std::string shareTitle() const override { return CORE_LOCALIZED("PARTAGER CE PODCAST"); }
    std::string facebookText() const override {
        return fullText("#now listening podcast", podcast_->name(), podcast_->podcastDescription(), radioName(),
                        storeURL());
    }
    std::string twitterText() const override {
        return shortText("#now listening podcast", podcast_->name(), podcast_->podcastDescription(), radioName(),
                         storeURL());
    }

private:
    core::Ref<KRPodcast> podcast_;
};

}  // namespace

std::unique_ptr<KRShareProtocol> KRShareProtocol::forObject(const core::Ref<store::ManagedObject>& object,
                                                            core::Ref<KRRadio> radio) {
    std::unique_ptr<KRShareProtocol> share;
    // Tracks are tried first, then shows, then podcasts. Any other type, or null, returns null.
    if (auto track = std::dynamic_pointer_cast<KRTrack>(object))
        share = std::make_unique<TrackShare>(track);
    else if (auto show = std::dynamic_pointer_cast<KRShow>(object))
        share = std::make_unique<ShowShare>(show);
    else if (auto podcast = std::dynamic_pointer_cast<KRPodcast>(object))
        share = std::make_unique<PodcastShare>(podcast);
    // The radio is kept only when an adapter was made.
    if (share) share->radio_ = std::move(radio);
    return share;
}

std::optional<std::string> KRShareProtocol::storeURL() {
    core::Value link = core::Bundle::mainBundle()->objectForInfoDictionaryKey("KRStoreApplicationURL");
    // A missing, non-string or empty value gives no link, so no empty parentheses are appended.
    if (!link.isString() || link.string().empty()) return std::nullopt;
    return link.string();
}

std::string KRShareProtocol::radioName(const KRRadio* radio) {
    std::string title = radio ? radio->title() : std::string();
    // A null radio or an untitled radio falls back to DefaultRadioName.
    return title.empty() ? DefaultRadioName : title;
}

std::string KRShareProtocol::fullText(const std::string& head, const std::string& first, const std::string& second,
                                      const std::string& radio, const std::optional<std::string>& storeLink) {
    // For example, head "H", first "A", second "T", radio "R" and link "L" give "H A - T sur R
    // (L)". An empty first or second drops its separator as well.
    std::string text = head;
    if (!first.empty()) text += " " + first;
    if (!second.empty()) text += " - " + second;
    text += " sur " + radio;
    if (storeLink) text += " (" + *storeLink + ")";
    return text;
}

std::size_t KRShareProtocol::utf16Length(const std::string& text) {
    // Counts UTF-16 code units: "é" counts as 1, and a code point outside the Basic Multilingual
    // Plane counts as 2.
    return static_cast<std::size_t>(icu::UnicodeString::fromUTF8(text).length());
}

std::string KRShareProtocol::prefixOfWholeCharacters(const std::string& text, std::size_t units) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    // Text that already fits is returned unchanged.
    if (static_cast<std::size_t>(unicode.length()) <= units) return text;
    UErrorCode status = U_ZERO_ERROR;
    // A character iterator keeps a cut from splitting a character made of several code points.
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::int32_t end = 0;
    if (U_SUCCESS(status)) {
        characters->setText(unicode);
        // The last character boundary that keeps the prefix within `units`.
        std::int32_t boundary = characters->preceding(static_cast<std::int32_t>(units) + 1);
        // No boundary, or an iterator that could not be made, gives an empty prefix; callers read
        // that as nothing fitting.
        end = boundary == icu::BreakIterator::DONE ? 0 : boundary;
    }
    std::string prefix;
    unicode.tempSubString(0, end).toUTF8String(prefix);
    return prefix;
}

std::string KRShareProtocol::shortText(const std::string& head, const std::string& name, const std::string& description,
                                       const std::string& radio, const std::optional<std::string>& storeLink,
                                       std::size_t limit) {
    static const std::string ellipsis = "...";
    static const std::string dash = " - ";
    std::string tail = " sur " + radio;
    if (storeLink) tail += " (" + *storeLink + ")";
    std::string named = name.empty() ? head : head + " " + name;

    // The dash and the ellipsis are ASCII, so their byte sizes equal their UTF-16 lengths.
    const std::size_t fixed = utf16Length(named) + utf16Length(tail);
    if (!description.empty()) {
        std::size_t whole = fixed + dash.size() + utf16Length(description);
        if (whole <= limit) return named + dash + description + tail;
        // Room for the description before its "...": none left means it is
        // dropped whole rather than cut to a negative length.
        std::size_t used = fixed + dash.size() + ellipsis.size();
        if (used < limit) {
            // For example, "#now listening Show" (19 units) plus " sur Radio" (10) gives 29. With
            // a limit of 40 and a 20-unit description, 52 is too long, and 29 + 3 + 3 leaves 5
            // units of the description.
            std::string cut = prefixOfWholeCharacters(description, limit - used);
            // An empty cut, such as a first character wider than the room left, drops the
            // description.
            if (!cut.empty()) return named + dash + cut + ellipsis + tail;
        }
    }
    // With no name there is nothing left to cut, so the text is returned even when it is over the
    // limit.
    if (fixed <= limit || name.empty()) return named + tail;
    // Even without a description the name is too long: it is cut the same
    // way; the head word and the tail (the radio and the link) stay whole.
    std::size_t used = utf16Length(head) + 1 + ellipsis.size() + utf16Length(tail);
    // When even the head, the ellipsis and the tail leave no room, the name is dropped entirely.
    if (used >= limit) return head + tail;
    std::string cut = prefixOfWholeCharacters(name, limit - used);
    return cut.empty() ? head + tail : head + " " + cut + ellipsis + tail;
}
