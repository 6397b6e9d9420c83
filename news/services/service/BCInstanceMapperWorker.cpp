/*
 * Registers the instance worker for the "instance" model name and maps an instance in three parts.
 * The table copies the plain attributes, fillForm reads the style sheet address out of the nested
 * "modules" object, and buildRelations maps the themas found under "items". Nested themas go
 * through the workers registered for their own model names.
 */
#include "news/services/service/BCInstanceMapperWorker.h"

CORE_DEFINE_CLASS(BCInstanceMapperWorker, BCMapperWorker, [](core::ClassBuilder<BCInstanceMapperWorker>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("instance"); });
})

const BCMapperWorker::MappingTable& BCInstanceMapperWorker::mappingTable() const {
    static const MappingTable& table = *new MappingTable{{"name", {"name"}},
                                                         {"domain", {"domain"}},
                                                         {"subDomain", {"sub_domain"}},
                                                         {"mediaDomain", {"media_domain"}},
                                                         {"mediaSubDomain", {"media_sub_domain"}},
                                                         {"ambientColor", {"ambient_color"}},
                                                         {"mediaURLString", {"media"}}};
    return table;
}

void BCInstanceMapperWorker::fillForm(HSModelForm& form, const RUDResource& resource) const {
    // Each step checks the kind before reading deeper, so a "modules" or "article" that is not an
    // object gives no style sheet and leaves the stored one alone.
    core::Value modules = resource.fields().get("modules");
    if (modules.isNilOrNull()) return;
    const core::Value& article = modules.isDictionary() ? modules["article"] : core::Value();
    const core::Value& css = article.isDictionary() ? article["css_url"] : core::Value();
    if (!css.isNilOrNull()) form.setValueForFormProperty(css, "cssURLString");
}

bool BCInstanceMapperWorker::buildRelations(const core::Dictionary& fields, const core::Value&,
                                            core::Dictionary& relations) const {
    const core::Value& items = fields.get("items");
    // Without an "items" array the instance still carries an empty relations dictionary, so its
    // themas are not touched.
    if (!items.isArray()) return true;
    // A list that holds values but no theme item says nothing about the
    // themas: the stored ones stay. An empty list empties them.
    bool hasResources = items.array().empty();
    for (const core::Value& element : items.array()) hasResources |= element.objectAs<RUDResource>() != nullptr;
    // mappedElements drops themas that fail to map, so themaSet can be shorter than the list of
    // resources.
    if (hasResources) relations.set("themaSet", core::Value(mappedElements(items.array())));
    return true;
}
