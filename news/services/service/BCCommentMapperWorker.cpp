/*
 * Registers the comment worker for the "diz" model name and gives BCMapperWorker its table for the
 * Comment entity. Each attribute here reads exactly one server key, such as "texte" for the
 * content or "id_membre" for the author.
 */
#include "news/services/service/BCCommentMapperWorker.h"

CORE_DEFINE_CLASS(BCCommentMapperWorker, BCMapperWorker, [](core::ClassBuilder<BCCommentMapperWorker>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("diz"); });
})

const BCMapperWorker::MappingTable& BCCommentMapperWorker::mappingTable() const {
    // The table is built once, on first call, and is never destroyed, so the returned reference
    // stays valid for every worker on any thread and even during exit.
    static const MappingTable& table = *new MappingTable{{"sexe", {"sexe"}},
                                                         {"age", {"age"}},
                                                         {"authorIdentifier", {"id_membre"}},
                                                         {"content", {"texte"}},
                                                         {"publishedDate", {"date"}},
                                                         {"login", {"login"}},
                                                         {"mediaIdentifier", {"id_galerie_media"}},
                                                         {"mediaFingerprint", {"fingerprint_media"}}};
    return table;
}
