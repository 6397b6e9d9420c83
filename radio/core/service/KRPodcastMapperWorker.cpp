/*
 * Registers the Podcast worker for "podcast" resources.
 */
#include "radio/core/service/KRPodcastMapperWorker.h"

CORE_DEFINE_CLASS(KRPodcastMapperWorker, KRMapperWorker, [](core::ClassBuilder<KRPodcastMapperWorker>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("podcast"); });
})

const KRMapperWorker::MappingTable& KRPodcastMapperWorker::mappingTable() const {
    // Allocated once and never freed, so the table stays valid for the process. Renamed fields:
    // "description", "create_at" and "last_update" feed podcastDescription, creationDate and
    // updateDate.
    static const MappingTable& table = *new MappingTable{{"name", "name"}, {"podcastDescription", "description"},
                                                         {"type", "type"}, {"creationDate", "create_at"},
                                                         {"url", "url"},   {"updateDate", "last_update"}};
    return table;
}
