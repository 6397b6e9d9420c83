#pragma once
// services::AudienceTagger: the client of the audience-measurement service,
// which counts the pages that the application shows. The service is an
// outside one whose client library is ours to choose; until a real client is
// wired in, this stand-in keeps every tag it is asked to send, logs it, and
// lets tests read what it was asked, in order.
//
//   auto& tagger = services::AudienceTagger::sharedTagger();
//   tagger.setSiteIdentifier("484038");
//   tagger.setCollectorSubdomain("kestrel");
//   tagger.sendTag({.level2 = "3", .page = "Kestrel Jazz"});
//
// Main thread only.

#include <string>
#include <vector>

#include "platform/core/threads/ThreadChecker.h"

namespace services {

class AudienceTagger {
public:
    // A new set of tag parameters: the level-2 section and the page name.
    struct TagParameters {
        std::string level2;
        std::string page;
    };

    // A tag as it was sent, with the tagger's settings at that moment.
    struct SentTag {
        std::string page;
        std::string level2;
        std::string siteIdentifier;
        std::string collectorSubdomain;
    };

    static AudienceTagger& sharedTagger();

    void setSiteIdentifier(std::string siteIdentifier);
    void setCollectorSubdomain(std::string collectorSubdomain);
    void sendTag(const TagParameters& parameters);

    // What the tagger was asked, for tests: the tags sent, oldest first,
    // and every call in order ("setSiteIdentifier 484038",
    // "setCollectorSubdomain kestrel", "sendTag 3 Kestrel Jazz").
    const std::vector<SentTag>& sentTags() const noexcept { return sentTags_; }
    const std::vector<std::string>& calls() const noexcept { return calls_; }
    // Forgets the settings and everything recorded.
    void reset();

private:
    AudienceTagger() = default;

    std::string siteIdentifier_;
    std::string collectorSubdomain_;
    std::vector<SentTag> sentTags_;
    std::vector<std::string> calls_;
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};

}  // namespace services
