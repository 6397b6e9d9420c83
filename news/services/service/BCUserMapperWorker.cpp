/*
 * Registers the worker for the "membre" model and maps six service fields to User properties:
 * login and email as they are, "nom" to lastName, "prenom" to firstName, "date_insc" to
 * subscriptionDate and "id_galerie_media" to mediaIdentifier.
 */
#include "news/services/service/BCUserMapperWorker.h"

CORE_DEFINE_CLASS(BCUserMapperWorker, BCMapperWorker, [](core::ClassBuilder<BCUserMapperWorker>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("membre"); });
})

const BCMapperWorker::MappingTable& BCUserMapperWorker::mappingTable() const {
    static const MappingTable& table =
        *new MappingTable{{"login", {"login"}},  {"email", {"email"}},      {"mediaIdentifier", {"id_galerie_media"}},
                          {"lastName", {"nom"}}, {"firstName", {"prenom"}}, {"subscriptionDate", {"date_insc"}}};
    return table;
}
