#include "radio/core/service/KRMapperWorker.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"

CORE_DEFINE_CLASS(KRMapperWorker, RUDMapperWorker, [](core::ClassBuilder<KRMapperWorker>& c) { c.noFactory(); })

namespace {

// The texts every record repeats, made once and shared by all of them
// rather than made again per record (a listing of 100,000 radios kept
// 100,000 records at once).
const core::Value& krRecordText(int which) {
    static const core::Value texts[] = {core::Value("entity"),     core::Value("keys"),     core::Value("fields"),
                                        core::Value("identifier"), core::Value("existing"), core::Value("relations")};
    return texts[which];
}
enum { kKREntity, kKRKeys, kKRFields, kKRIdentifier, kKRExisting, kKRRelations };

// The entity's name as a text shared by its records (a few names).
core::Value krSharedEntityName(const std::string& name) {
    static std::mutex mutex;
    static auto* names = new std::unordered_map<std::string, core::Value>;  // lives for the process
    std::lock_guard lock(mutex);
    auto found = names->find(name);
    if (found == names->end()) found = names->emplace(name, core::Value(name)).first;
    return found->second;
}

}  // namespace

const store::EntityDescription* KRMapperWorker::radioEntityNamed(const std::string& name) {
    auto document = KRKestrelRadioDocumentController::defaultDocument();
    auto model = document ? document->managedObjectModel() : nullptr;
    return model ? model->entityNamed(name) : nullptr;
}

core::Value KRMapperWorker::mappedEntityNamed(const std::string& entityName, const core::Value& identifier) {
    const store::EntityDescription* entity = radioEntityNamed(entityName);
    const store::AttributeDescription* attribute = entity ? entity->attributeNamed("identifier") : nullptr;
    if (!attribute || identifier.isNilOrNull()) return core::Value();
    // A reference is written into the store as it is: an identifier that is
    // not of the attribute's type would make a second object (or fail the save).
    core::Value key = attribute->coerce(identifier);
    if (!attribute->acceptsValue(key)) return core::Value();
    return core::Value(core::Dictionary{{krRecordText(kKREntity), krSharedEntityName(entityName)},
                                        {krRecordText(kKRKeys), core::Dictionary{{krRecordText(kKRIdentifier), key}}},
                                        {krRecordText(kKRFields), core::Dictionary{{krRecordText(kKRIdentifier), key}}},
                                        {krRecordText(kKRExisting), true}});
}

core::Value KRMapperWorker::mappedResource(const core::Value& value, core::ErrorPtr* error) {
    auto resource = value.objectAs<RUDResource>();
    if (!resource) return core::Value();
    auto worker = RUDMapperWorker::mapperWorkerForResource(resource);
    core::Value record = worker ? worker->mappedResource(error) : core::Value();
    if (record.isNil()) {
        CORE_LOG("failed to map resource %@, error is %@", value, error ? *error : core::ErrorPtr());
    }
    return record;
}

core::Value KRMapperWorker::mappedResource(core::ErrorPtr* error) {
    const core::Ref<RUDResource>& resource = decodedResource();
    if (!resource) return core::Value();
    core::Dictionary fields = resource->fields();
    core::Value identifier = resource->identifier();

    const store::EntityDescription* entity = radioEntityNamed(entityName());
    CORE_ASSERT(entity != nullptr, "the radio model has no entity %s", entityName().c_str());
    HSModelForm form(core::Dictionary{}, *entity, std::nullopt, excludedAttributes());
    for (const auto& [attribute, fieldKey] : mappingTable()) {
        const core::Value& value = fields.get(fieldKey);
        if (!value.isNilOrNull()) form.setValueForFormProperty(value, attribute);
    }
    form.setValueForFormProperty(identifier, "identifier");
    fillForm(form, fields);

    core::Dictionary cleaned = form.cleanedData();
    if (!form.isValid()) {
        if (error) *error = form.loggedValidationError();
        return core::Value();
    }

    core::Dictionary record{
        {krRecordText(kKREntity), krSharedEntityName(entityName())},
        {krRecordText(kKRKeys), core::Dictionary{{krRecordText(kKRIdentifier), cleaned.get("identifier")}}},
        {krRecordText(kKRFields), cleaned}};
    core::Dictionary relations;
    if (buildRelations(fields, relations, error))
        record.set(krRecordText(kKRRelations), core::Value(std::move(relations)));
    return core::Value(std::move(record));
}
