/*
 * Registers the worker for the "thema" model and maps the item's "name" and "order" fields to the
 * same-named properties, using a table built once and never freed.
 */
#include "news/services/service/BCThemaMapperWorker.h"

CORE_DEFINE_CLASS(BCThemaMapperWorker, BCMapperWorker, [](core::ClassBuilder<BCThemaMapperWorker>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("thema"); });
})

const BCMapperWorker::MappingTable& BCThemaMapperWorker::mappingTable() const {
    static const MappingTable& table = *new MappingTable{{"name", {"name"}}, {"order", {"order"}}};
    return table;
}
