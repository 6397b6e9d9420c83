/*
 * Registers the worker for the "pmedia" model and extends the paragraph base: its mapping table
 * adds the item's "media" field as mediaIdentifier, and its identifier appends that field when one
 * is present.
 */
#include "news/services/service/BCMediaParagraphMapperWorker.h"

CORE_DEFINE_CLASS(BCMediaParagraphMapperWorker, BCParagraphMapperWorker,
                  [](core::ClassBuilder<BCMediaParagraphMapperWorker>& c) {
                      c.protocols({"RUDMapperRegistration"});
                      c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("pmedia"); });
                  })

const BCMapperWorker::MappingTable& BCMediaParagraphMapperWorker::mappingTable() const {
    static const MappingTable& table =
        *new MappingTable{{"content", {"data"}}, {"position", {"position"}}, {"mediaIdentifier", {"media"}}};
    return table;
}

core::Value BCMediaParagraphMapperWorker::formIdentifier(const RUDResource& resource) const {
    std::string identifier = entityName() + "_" + resource.identifier().description();
    core::Value media = resource.fields().get("media");
    // A nil or null media leaves "MediaParagraph_<article>_<item>"; media 42 on item "7_3" gives
    // "MediaParagraph_7_3_42".
    if (!media.isNilOrNull()) identifier += "_" + media.description();
    return core::Value(identifier);
}
