#pragma once
// KRRadio: a radio (live stream) of the station, as the radio web service
// lists it. Radios are stored in the radio store and found by identifier.
//
//   auto radios = KRRadio::orderedRadios();  // the enabled radios, by identifier
//   auto radio = KRRadio::radioWithIdentifier(core::Value(3), context);

#include <optional>
#include <string>
#include <vector>

#include "platform/core/formats/URL.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"
#include "radio/core/model/KRMenuItemProtocol.h"

class KRShow;
class KRTrack;

class KRRadio : public store::ManagedObject, public KRMenuItemProtocol {
    CORE_OBJECT(KRRadio)

public:
    core::Value identifier() const { return valueForKey("identifier"); }
    void setIdentifier(const core::Value& identifier) { setValueForKey(identifier, "identifier"); }
    std::string title() const override { return stringForKey("title"); }
    void setTitle(const std::string& title) { setValueForKey(core::Value(title), "title"); }
    std::string sourceURL() const { return stringForKey("sourceURL"); }
    std::string media() const { return stringForKey("media"); }
    std::string currentShowURL() const { return stringForKey("currentShowURL"); }
    void setCurrentShowURL(const std::string& path) { setValueForKey(core::Value(path), "currentShowURL"); }
    std::string currentTrackURL() const { return stringForKey("currentTrackURL"); }
    void setCurrentTrackURL(const std::string& path) { setValueForKey(core::Value(path), "currentTrackURL"); }
    bool enabled() const { return boolForKey("enabled"); }
    void setEnabled(bool enabled) { setValueForKey(core::Value(enabled), "enabled"); }

    core::Ref<KRShow> currentShow() const;
    void setCurrentShow(const core::Ref<KRShow>& show);
    core::Ref<KRTrack> currentTrack() const;
    void setCurrentTrack(const core::Ref<KRTrack>& track);

    // The logo's URL; none when `media` is empty or no URL.
    std::optional<core::URL> mediaURL() const;

    // The radio of that identifier in the context (the last one fetched), or
    // null, also when the fetch fails.
    static core::Ref<KRRadio> radioWithIdentifier(const core::Value& identifier,
                                                  const core::Ref<store::ManagedObjectContext>& context);
    // The enabled radios of the radio store's default document, by
    // identifier; nullopt when the fetch fails.
    static std::optional<std::vector<core::Ref<KRRadio>>> orderedRadios();
    // The first of them (one row read, however many are stored), or null.
    static core::Ref<KRRadio> firstRadio();
    // "enabled == YES" (one shared predicate) and identifier ascending.
    static const store::PredicateRef& predicate();
    static store::SortDescriptor sortDescriptor();
};
