/*
 * Base of the paragraph workers, registered with noFactory: it maps "data" to content and
 * "position" to position, names each record "<entityName>_<identifier>", and stores the item's
 * model name as contentType.
 */
#include "news/services/service/BCParagraphMapperWorker.h"

CORE_DEFINE_CLASS(BCParagraphMapperWorker, BCMapperWorker,
                  [](core::ClassBuilder<BCParagraphMapperWorker>& c) { c.noFactory(); })

const BCMapperWorker::MappingTable& BCParagraphMapperWorker::mappingTable() const {
    // Built once and never deleted, so the returned reference stays valid even during static
    // destruction.
    static const MappingTable& table = *new MappingTable{{"content", {"data"}}, {"position", {"position"}}};
    return table;
}

core::Value BCParagraphMapperWorker::formIdentifier(const RUDResource& resource) const {
    return core::Value(entityName() + "_" + resource.identifier().description());
}

void BCParagraphMapperWorker::fillForm(HSModelForm& form, const RUDResource& resource) const {
    form.setValueForFormProperty(resource.modelName(), "contentType");
}
