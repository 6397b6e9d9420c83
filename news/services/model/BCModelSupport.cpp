/*
 * Shared store and URL helpers for the model classes. fetch runs a fetch request and returns a
 * plain vector, logging any failure and returning nothing in its place. urlOfText turns stored
 * text into an optional URL.
 */
#include "news/services/model/BCModelSupport.h"

#include "platform/core/diagnostics/Log.h"
#include "platform/store/FetchRequest.h"

namespace bcmodel {

std::vector<core::Ref<store::ManagedObject>> fetch(store::ManagedObjectContext& context, const std::string& entity,
                                                   const store::PredicateRef& predicate) {
    store::FetchRequest request(entity);
    // A null predicate leaves the request unfiltered, so every object of the entity is returned.
    if (predicate) request.setPredicate(predicate);
    core::ErrorPtr error;
    auto found = context.executeFetchRequest(request, &error);
    if (!found) {
        CORE_LOG("cannot fetch %s: %@", entity.c_str(), error);
        return {};
    }
    return std::move(*found);
}

std::optional<core::URL> urlOfText(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return core::URL::parse(text);
}

}  // namespace bcmodel
