#include "radio/core/service/KRShowMapperWorker.h"

CORE_DEFINE_CLASS(KRShowMapperWorker, KRMapperWorker, [](core::ClassBuilder<KRShowMapperWorker>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("emission"); });
})

const KRMapperWorker::MappingTable& KRShowMapperWorker::mappingTable() const {
    static const MappingTable& table = *new MappingTable{{"name", "name"}, {"showDescription", "resum"}};
    return table;
}

bool KRShowMapperWorker::buildRelations(const core::Dictionary& fields, core::Dictionary& relations,
                                        core::ErrorPtr* error) const {
    // The decoder makes a list of podcast resources from the show's map of
    // podcasts, but keeps the raw value when that map held no item: such a
    // value says nothing about the podcasts, so the stored ones stay.
    const core::Value& podcasts = fields.get("podcasts");
    bool hasResources = false;
    if (podcasts.isArray()) {
        for (const core::Value& element : podcasts.array()) hasResources |= element.objectAs<RUDResource>() != nullptr;
    }
    if (hasResources) {
        core::Array records;
        for (const core::Value& element : podcasts.array()) {
            core::Value record = KRMapperWorker::mappedResource(element, error);
            if (!record.isNil()) records.push_back(std::move(record));
        }
        relations.set("podcastSet", core::Value(std::move(records)));
    }
    const core::Value& media = fields.get("media");
    if (media.objectAs<RUDResource>()) {
        core::Value record = KRMapperWorker::mappedResource(media, error);
        if (!record.isNil()) relations.set("media", record);
    }
    return true;
}
