/*
 * Gives a thema's media host from its instance. A null thema, a thema without an instance, or an
 * instance without a media host URL all give no value.
 */
#include "news/services/BCMediaHost.h"

#include "news/services/BCInstance.h"
#include "news/services/BCThema.h"

namespace bcmodel {

std::optional<core::URL> instanceMediaHostOfThema(const std::shared_ptr<BCThema>& thema) {
    auto instance = thema ? thema->instance() : nullptr;
    if (!instance || !instance->hasMediaHostURL()) return std::nullopt;
    return instance->mediaHostURL();
}

}  // namespace bcmodel
