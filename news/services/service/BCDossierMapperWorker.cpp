/*
 * Registers the dossier worker for the "world" model name, gives it the table of its Dossier
 * attributes and ties each dossier to its thema. The thema is mapped through the worker registered
 * for "thema", so its own rules (a bare reference when it has no fields) decide what is written.
 */
#include "news/services/service/BCDossierMapperWorker.h"

CORE_DEFINE_CLASS(BCDossierMapperWorker, BCMapperWorker, [](core::ClassBuilder<BCDossierMapperWorker>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("world"); });
})

const BCMapperWorker::MappingTable& BCDossierMapperWorker::mappingTable() const {
    static const MappingTable& table = *new MappingTable{{"name", {"nom"}},
                                                         {"weight", {"weight"}},
                                                         {"summary", {"resum"}},
                                                         {"mediaIdentifier", {"id_galerie_media"}},
                                                         {"mediaFingerprint", {"fingerprint_media"}},
                                                         {"mediaType", {"type_media"}},
                                                         {"notificationCount", {"notification_count"}}};
    return table;
}

bool BCDossierMapperWorker::buildRelations(const core::Dictionary& fields, const core::Value&,
                                           core::Dictionary& relations) const {
    // "id_thema" may be a number or a text; referenceResource turns it into its text, so 7 and "7"
    // both give a thema resource with identifier "7".
    const core::Value& thema = fields.get("id_thema");
    if (!thema.isNilOrNull()) {
        core::Value record = mappedNested(referenceResource("thema", thema));
        // When the thema cannot be mapped (no worker, or its read fails), the relation is left out
        // and the dossier is still stored.
        if (!record.isNil()) relations.set("thema", record);
    }
    // True even when no thema was set, so the record always carries a "relations" entry, which may
    // be empty.
    return true;
}
