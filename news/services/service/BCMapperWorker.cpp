/*
 * Carries out the mapping steps shared by the news workers. mappedResource reads the decoded
 * resource, fills an HSModelForm of the worker's entity from the mapping table and fillForm, then
 * drops values of the wrong kind and builds the record and its relations. The static helpers serve
 * the subclasses' buildRelations: they build bare reference resources and map nested resources
 * through the worker registered for their model name. Nested errors are kept local to those
 * helpers.
 */
#include "news/services/service/BCMapperWorker.h"

#include "libs/forms/HSField.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"

// Defined without a factory: entityName and mappingTable are pure virtual, so only the subclasses
// are made.
CORE_DEFINE_CLASS(BCMapperWorker, RUDMapperWorker, [](core::ClassBuilder<BCMapperWorker>& c) { c.noFactory(); })

const store::EntityDescription* BCMapperWorker::newsEntityNamed(const std::string& name) {
    auto document = BCBrivoServicesDocumentController::defaultDocument();
    // Null at the first missing link, whether the default document or its managed object model.
    auto model = document ? document->managedObjectModel() : nullptr;
    return model ? model->entityNamed(name) : nullptr;
}

core::Value BCMapperWorker::bc_mappedEntityNamed(const std::string& entityName, const core::Value& identifier) {
    // The identifier is written as given, not cleaned by a form, under both "keys" and "fields".
    return core::Value(core::Dictionary{{"entity", entityName},
                                        {"keys", core::Dictionary{{"identifier", identifier}}},
                                        {"fields", core::Dictionary{{"identifier", identifier}}}});
}

core::Value BCMapperWorker::bc_mappedResource(const core::Value& value, core::ErrorPtr* error) {
    auto resource = value.objectAs<RUDResource>();
    auto worker = resource ? RUDMapperWorker::mapperWorkerForResource(resource) : nullptr;
    core::Value record = worker ? worker->mappedResource(error) : core::Value();
    // Nil when the value is not a resource, no worker is registered for its model name, or the
    // worker fails; only a nil result is logged.
    if (record.isNil()) CORE_LOG("failed to map resource %@, error is %@", value, error ? *error : core::ErrorPtr());
    return record;
}

core::Ref<RUDResource> BCMapperWorker::referenceResource(const std::string& modelName, const core::Value& identifier) {
    auto resource = std::make_shared<RUDResource>();
    resource->setModelName(core::Value(modelName));
    // The identifier is always stored as its text, so the number 12 becomes "12"; the target
    // worker's form cleans it back to the attribute's type.
    resource->setIdentifier(core::Value(identifier.description()));
    return resource;
}

core::Value BCMapperWorker::mappedNested(const core::Ref<RUDResource>& resource) {
    // A nested failure is the nested item's alone: its error stays here.
    core::ErrorPtr nestedError;
    return bc_mappedResource(core::Value(resource), &nestedError);
}

core::Array BCMapperWorker::mappedElements(const core::Array& elements) {
    core::Array records;
    for (const core::Value& element : elements) {
        auto resource = element.objectAs<RUDResource>();
        if (!resource) continue;  // a raw value among the items says nothing
        core::Value record = mappedNested(resource);
        if (!record.isNil()) records.push_back(std::move(record));
    }
    return records;
}

// By default the resource's raw identifier; the form cleans it later.
core::Value BCMapperWorker::formIdentifier(const RUDResource& resource) const { return resource.identifier(); }

namespace {

// A zero number or a false value is present; only nil, null and the empty text count as missing.
bool isMissing(const core::Value& value) { return value.isNilOrNull() || (value.isString() && value.string().empty()); }

}  // namespace

core::Value BCMapperWorker::mappedResource(core::ErrorPtr* error) {
    const core::Ref<RUDResource>& resource = decodedResource();
    if (!resource) return core::Value();
    if (isMissing(resource->identifier())) {
        CORE_LOG("skipping a %@ item without identifier", resource->modelName());
        return core::Value();
    }
    core::Dictionary fields = resource->fields();
    core::Value identifier = formIdentifier(*resource);

    const store::EntityDescription* entity = newsEntityNamed(entityName());
    CORE_ASSERT(entity != nullptr, "the news model has no entity %s", entityName().c_str());
    // A bare reference needs both the worker's opt-in and an empty fields dictionary. The form is
    // then limited to "identifier", so the stored attributes stay as they are.
    bool reference = isReferenceWhenEmpty() && fields.empty();
    std::optional<std::vector<std::string>> only;
    if (reference) only = std::vector<std::string>{"identifier"};
    HSModelForm form(core::Dictionary{}, *entity, only, excludedAttributes());
    if (!reference) {
        // Keys are tried in order and the first non-null one wins. For keys {"a", "b"} with a null
        // and b "x", the attribute gets "x". An attribute with no present key is not set at all.
        for (const Mapping& mapping : mappingTable()) {
            for (const std::string& key : mapping.keys) {
                const core::Value& value = fields.get(key);
                if (value.isNilOrNull()) continue;
                form.setValueForFormProperty(value, mapping.attribute);
                break;
            }
        }
    }
    // Set after the table, so the identifier always comes from formIdentifier, even if a table
    // entry also names "identifier".
    form.setValueForFormProperty(identifier, "identifier");
    if (!reference) fillForm(form, *resource);

    // Values of the wrong kind are left out, so that one odd field of the
    // server neither loses the item nor clears what the store holds.
    std::vector<std::string> leftOut;
    if (!form.isValid()) {
        for (const auto& [property, propertyError] : form.errors()) {
            // Only invalid-kind errors are handled here; every other error is left for the check
            // after cleanedData.
            if (!propertyError || !propertyError->is(HSFieldValidationErrorDomain, HSFieldInvalidKindError)) continue;
            if (property == "identifier") {
                CORE_LOG("skipping a %@ item whose identifier %@ is not of its kind", resource->modelName(),
                         identifier);
                return core::Value();
            }
            CORE_LOG("ignoring \"%s\" of %@ %@: %@", property.c_str(), resource->modelName(), identifier,
                     form.data().get(property));
            leftOut.push_back(property);
        }
        // Each rejected property is reset to nil so that the form can validate again without it.
        for (const std::string& property : leftOut) form.setValueForFormProperty(core::Value(), property);
    }

    core::Dictionary cleaned = form.cleanedData();
    // This check runs on the form after the reset, so it fails only on errors other than a wrong
    // kind, such as a missing required value.
    if (!form.isValid()) {
        if (error) *error = form.loggedValidationError();
        return core::Value();
    }
    // The rejected properties are removed rather than written as nil, so the store keeps its value
    // for them.
    for (const std::string& property : leftOut) cleaned.remove(property);

    // The key is the cleaned identifier, so "12" and 12 give the same key.
    core::Value key = cleaned.get("identifier");
    core::Dictionary record{
        {"entity", entityName()}, {"keys", core::Dictionary{{"identifier", key}}}, {"fields", cleaned}};
    core::Dictionary relations;
    // Relations are added only when the worker reports it has some; the base returns false, so the
    // record then has no "relations" entry.
    if (buildRelations(fields, key, relations)) record.set("relations", core::Value(std::move(relations)));
    return core::Value(std::move(record));
}
