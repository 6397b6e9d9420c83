/*
 * Keeps the audience tagger's settings and a record of its activity: each setter and each tag
 * appends a text line to the call list, and each tag stores its page, level-2 section and the
 * current site and collector values. reset() empties both.
 */
#include "radio/core/tagging/AudienceTagger.h"

#include "platform/core/diagnostics/Log.h"

namespace services {

AudienceTagger& AudienceTagger::sharedTagger() {
    // Created on first use and never destroyed, so it outlives static destruction.
    static auto* tagger = new AudienceTagger();  // kept for the life of the process
    return *tagger;
}

void AudienceTagger::setSiteIdentifier(std::string siteIdentifier) {
    CORE_CHECK_THREAD(threadChecker_);
    // Logged before the value is stored, so the list keeps the order in which settings arrived.
    calls_.push_back("setSiteIdentifier " + siteIdentifier);
    siteIdentifier_ = std::move(siteIdentifier);
}

void AudienceTagger::setCollectorSubdomain(std::string collectorSubdomain) {
    CORE_CHECK_THREAD(threadChecker_);
    calls_.push_back("setCollectorSubdomain " + collectorSubdomain);
    collectorSubdomain_ = std::move(collectorSubdomain);
}

void AudienceTagger::sendTag(const TagParameters& parameters) {
    CORE_CHECK_THREAD(threadChecker_);
    calls_.push_back("sendTag " + parameters.level2 + " " + parameters.page);
    // The tag keeps the site and collector as they are now; a later setter does not change it.
    sentTags_.push_back({parameters.page, parameters.level2, siteIdentifier_, collectorSubdomain_});
    CORE_LOG("page tag \"%@\" level 2 %@ site %@ collector %@", parameters.page, parameters.level2, siteIdentifier_,
             collectorSubdomain_);
}

// Clears settings and records together, leaving the tagger as it was first made.
void AudienceTagger::reset() {
    CORE_CHECK_THREAD(threadChecker_);
    siteIdentifier_.clear();
    collectorSubdomain_.clear();
    sentTags_.clear();
    calls_.clear();
}

}  // namespace services
