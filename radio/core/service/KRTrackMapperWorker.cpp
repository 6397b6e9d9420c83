/*
 * Registers the Track worker for "radio_event" resources; a track links to its radio through a
 * reference record built from "id_radio".
 */
#include "radio/core/service/KRTrackMapperWorker.h"

#include "platform/core/diagnostics/Log.h"

CORE_DEFINE_CLASS(KRTrackMapperWorker, KRMapperWorker, [](core::ClassBuilder<KRTrackMapperWorker>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("radio_event"); });
})

const KRMapperWorker::MappingTable& KRTrackMapperWorker::mappingTable() const {
    static const MappingTable& table = *new MappingTable{
        {"duration", "duration"},        {"album", "album"},      {"title", "title"},  {"coverURLString", "cover"},
        {"dateCreated", "date_created"}, {"dateEnd", "date_end"}, {"artist", "artist"}};
    return table;
}

bool KRTrackMapperWorker::buildRelations(const core::Dictionary& fields, core::Dictionary& relations,
                                         core::ErrorPtr*) const {
    const core::Value& radio = fields.get("id_radio");
    if (!radio.isNilOrNull()) {
        // The reference is created with the Radio entity's identifier type; a nil result is logged
        // and the track still maps, just without a radio.
        core::Value reference = mappedEntityNamed("Radio", radio);
        if (reference.isNil())
            CORE_LOG("ignoring the radio reference %@ of a track", radio);
        else
            relations.set("radio", reference);
    }
    // True even without "id_radio", so every track record carries "relations".
    return true;
}
