/*
 * Follows a thema to its instance and returns that instance's media host URL. The result is none
 * when the thema, its instance or either of the instance's media host parts is missing.
 */
#include "news/services/model/BCMediaHost.h"

#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"

namespace bcmodel {

std::optional<core::URL> instanceMediaHostOfThema(const std::shared_ptr<BCThema>& thema) {
    auto instance = thema ? thema->instance() : nullptr;
    if (!instance || !instance->hasMediaHostURL()) return std::nullopt;
    return instance->mediaHostURL();
}

}  // namespace bcmodel
