/*
 * Implements the radio's relationships, its logo URL and its fetch helpers. orderedRadios and
 * firstRadio both use the default document's context with the same predicate and sort descriptor.
 * They therefore see the same enabled radios in the same identifier order. radioWithIdentifier
 * takes any context.
 */
#include "radio/core/model/KRRadio.h"

#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/model/KRTrack.h"

CORE_DEFINE_CLASS(KRRadio, store::ManagedObject, [](core::ClassBuilder<KRRadio>& c) {
    c.protocols({KRMenuItemProtocol::ProtocolName});
    c.property("mediaURL", "NSURL", [](const core::Object& o) {
        auto url = static_cast<const KRRadio&>(o).mediaURL();
        return url ? core::Value(*url) : core::Value();
    });
    // Observers of mediaURL are notified when the stored "media" string changes.
    c.keyPathsAffecting("mediaURL", {"media"});
})

core::Ref<KRShow> KRRadio::currentShow() const { return objectForKey<KRShow>("currentShow"); }

void KRRadio::setCurrentShow(const core::Ref<KRShow>& show) { setValueForKey(core::Value(show), "currentShow"); }

core::Ref<KRTrack> KRRadio::currentTrack() const { return objectForKey<KRTrack>("currentTrack"); }

void KRRadio::setCurrentTrack(const core::Ref<KRTrack>& track) { setValueForKey(core::Value(track), "currentTrack"); }

std::optional<core::URL> KRRadio::mediaURL() const {
    std::string text = media();
    // An empty media string gives no URL instead of being parsed.
    if (text.empty()) return std::nullopt;
    return core::URL::parse(text);
}

core::Ref<KRRadio> KRRadio::radioWithIdentifier(const core::Value& identifier,
                                                const core::Ref<store::ManagedObjectContext>& context) {
    // A null context gives null without a fetch.
    if (!context) return nullptr;
    store::FetchRequest request("Radio");
    request.setPredicate(store::Predicate::withFormat("identifier == %@", {identifier}));
    // With a limit of 1, at most one row is read, so back() and front() return the same radio.
    request.setFetchLimit(1);
    core::ErrorPtr error;
    auto radios = context->executeFetchRequest(request, &error);
    // A failed fetch and a missing match both give null; the error is not reported.
    if (!radios || radios->empty()) return nullptr;
    return std::dynamic_pointer_cast<KRRadio>(radios->back());
}

std::optional<std::vector<core::Ref<KRRadio>>> KRRadio::orderedRadios() {
    auto context = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
    store::FetchRequest request("Radio");
    request.setPredicate(predicate());
    request.setSortDescriptors({sortDescriptor()});
    core::ErrorPtr error;
    auto objects = context->executeFetchRequest(request, &error);
    // A failed fetch gives nullopt, while no enabled radios gives an empty vector.
    if (!objects) return std::nullopt;
    std::vector<core::Ref<KRRadio>> radios;
    radios.reserve(objects->size());
    for (const auto& object : *objects) {
        // Fetched objects that are not KRRadio are skipped, so the result can be shorter than the
        // fetch.
        if (auto radio = std::dynamic_pointer_cast<KRRadio>(object)) radios.push_back(std::move(radio));
    }
    return radios;
}

core::Ref<KRRadio> KRRadio::firstRadio() {
    auto context = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
    store::FetchRequest request("Radio");
    request.setPredicate(predicate());
    request.setSortDescriptors({sortDescriptor()});
    // The same predicate and sort with a limit of 1 make this the front of orderedRadios.
    request.setFetchLimit(1);
    core::ErrorPtr error;
    auto objects = context->executeFetchRequest(request, &error);
    if (!objects || objects->empty()) return nullptr;
    return std::dynamic_pointer_cast<KRRadio>(objects->front());
}

const store::PredicateRef& KRRadio::predicate() {
    // Built once, on the first call; every caller then shares this one predicate.
    static const store::PredicateRef enabled = store::Predicate::withFormat("enabled == YES");
    return enabled;
}

// Identifier ascending: radio 1 comes before radio 3.
store::SortDescriptor KRRadio::sortDescriptor() { return store::SortDescriptor("identifier", true); }
