/*
 * Registers the Media worker for "media" resources; its table copies "fingerprint" and "type"
 * under the same names into the form.
 */
#include "radio/core/service/KRMediaMapperWorker.h"

CORE_DEFINE_CLASS(KRMediaMapperWorker, KRMapperWorker, [](core::ClassBuilder<KRMediaMapperWorker>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("media"); });
})

const KRMapperWorker::MappingTable& KRMediaMapperWorker::mappingTable() const {
    static const MappingTable& table = *new MappingTable{{"fingerprint", "fingerprint"}, {"type", "type"}};
    return table;
}
