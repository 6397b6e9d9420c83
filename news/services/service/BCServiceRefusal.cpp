/*
 * Returns the localized description of a BCClientAPIErrorDomain error whose code is the given
 * operation; a null error, another domain or code, or a missing or empty text gives none.
 */
#include "news/services/service/BCServiceRefusal.h"

#include "news/services/service/BCClient.h"

std::optional<std::string> BCServiceRefusalText(const core::ErrorPtr& error, long operation) {
    if (!error || !error->is(BCClientAPIErrorDomain, operation)) return std::nullopt;
    const core::Value& text = error->userInfo().get(core::Error::LocalizedDescriptionKey);
    if (!text.isString() || text.string().empty()) return std::nullopt;
    return text.string();
}
