/*
 * Holds the mapping steps shared by the radio mapper workers and two helpers that build nested
 * records. Entity descriptions come from the managed object model of the default radio document.
 * mappedResource(error) fills a model form from the subclass's table and hooks, cleans and
 * validates it, then wraps the cleaned fields in an entity/keys/fields record, with relations
 * added when buildRelations agrees.
 */
#include "radio/core/service/KRMapperWorker.h"

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"

CORE_DEFINE_CLASS(KRMapperWorker, RUDMapperWorker, [](core::ClassBuilder<KRMapperWorker>& c) { c.noFactory(); })

const store::EntityDescription* KRMapperWorker::radioEntityNamed(const std::string& name) {
    // A missing default document, model or entity each give null instead of failing, so every
    // caller checks the result.
    auto document = KRKestrelRadioDocumentController::defaultDocument();
    auto model = document ? document->managedObjectModel() : nullptr;
    return model ? model->entityNamed(name) : nullptr;
}

core::Value KRMapperWorker::mappedEntityNamed(const std::string& entityName, const core::Value& identifier) {
    const store::EntityDescription* entity = radioEntityNamed(entityName);
    const store::AttributeDescription* attribute = entity ? entity->attributeNamed("identifier") : nullptr;
    // An entity with no "identifier" attribute, or a nil or null identifier, gives nil; the track
    // worker then logs and drops the reference.
    if (!attribute || identifier.isNilOrNull()) return core::Value();
    // A reference is written into the store as it is: an identifier that is
    // not of the attribute's type would make a second object (or fail the save).
    core::Value key = attribute->coerce(identifier);
    // The coerced key is checked again, so a value the attribute's type cannot hold gives nil
    // rather than a reference that would not match.
    if (!attribute->acceptsValue(key)) return core::Value();
    return core::Value(core::Dictionary{{"entity", entityName},
                                        {"keys", core::Dictionary{{"identifier", key}}},
                                        {"fields", core::Dictionary{{"identifier", key}}},
                                        {"existing", true}});
}

core::Value KRMapperWorker::mappedResource(const core::Value& value, core::ErrorPtr* error) {
    auto resource = value.objectAs<RUDResource>();
    if (!resource) return core::Value();
    auto worker = RUDMapperWorker::mapperWorkerForResource(resource);
    core::Value record = worker ? worker->mappedResource(error) : core::Value();
    // Nil covers both an unregistered resource type and a failed map; the error, when the caller
    // passed a pointer, is logged with the value.
    if (record.isNil()) {
        CORE_LOG("failed to map resource %@, error is %@", value, error ? *error : core::ErrorPtr());
    }
    return record;
}

core::Value KRMapperWorker::mappedResource(core::ErrorPtr* error) {
    const core::Ref<RUDResource>& resource = decodedResource();
    // No decoded resource gives nil and leaves the error untouched.
    if (!resource) return core::Value();
    core::Dictionary fields = resource->fields();
    core::Value identifier = resource->identifier();

    const store::EntityDescription* entity = radioEntityNamed(entityName());
    CORE_ASSERT(entity != nullptr, "the radio model has no entity %s", entityName().c_str());
    HSModelForm form(core::Dictionary{}, *entity, std::nullopt, excludedAttributes());
    // Nil or null fields are skipped, so the form gets no value for them.
    for (const auto& [attribute, fieldKey] : mappingTable()) {
        const core::Value& value = fields.get(fieldKey);
        if (!value.isNilOrNull()) form.setValueForFormProperty(value, attribute);
    }
    // The identifier is set after the table and fillForm runs last, so a worker's fixed value (the
    // radio's "enabled") wins over any field.
    form.setValueForFormProperty(identifier, "identifier");
    fillForm(form, fields);

    core::Dictionary cleaned = form.cleanedData();
    if (!form.isValid()) {
        if (error) *error = form.loggedValidationError();
        return core::Value();
    }

    core::Dictionary record{{"entity", entityName()},
                            {"keys", core::Dictionary{{"identifier", cleaned.get("identifier")}}},
                            {"fields", cleaned}};
    core::Dictionary relations;
    // A worker that returns true adds "relations" even when it is empty, as a track without
    // "id_radio" does.
    if (buildRelations(fields, relations, error)) record.set("relations", core::Value(std::move(relations)));
    return core::Value(std::move(record));
}
