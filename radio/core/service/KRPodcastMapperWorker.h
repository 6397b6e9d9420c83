#pragma once
// KRPodcastMapperWorker: maps a "podcast" resource of the radio service to a Podcast record.
// The podcast's "type" is not stored.

#include "radio/core/service/KRMapperWorker.h"

class KRPodcastMapperWorker : public KRMapperWorker {
    CORE_OBJECT(KRPodcastMapperWorker)

protected:
    std::string entityName() const override { return "Podcast"; }
    const MappingTable& mappingTable() const override;
    std::vector<std::string> excludedAttributes() const override { return {"type"}; }
};
