#include "libs/pipeline/map/RUDMapperWorker.h"

#include "libs/pipeline/registry/RUDMapperRegistry.h"

CORE_DEFINE_CLASS(RUDMapperWorker, core::Object)
CORE_DEFINE_CLASS(RUDPassThroughMapperWorker, RUDMapperWorker)

core::Ref<RUDMapperWorker> RUDMapperWorker::mapperWorkerForResource(core::Ref<RUDResource> resource) {
    core::Ref<RUDMapperWorker> worker;
    core::Value model = resource->modelName();
    if (model.isString()) {
        const core::Class* cls = RUDMapperRegistry::sharedRegistry()->workerClassForModelName(model.string());
        if (cls && cls->canInstantiate()) worker = std::dynamic_pointer_cast<RUDMapperWorker>(cls->instantiate());
    }
    if (!worker) worker = std::make_shared<RUDPassThroughMapperWorker>();
    worker->setDecodedResource(std::move(resource));
    return worker;
}

core::Value RUDMapperWorker::mappedResource(core::ErrorPtr*) { return core::Value(); }

core::Value RUDMapperWorker::takeFields() { return takeFields(decodedResource_); }

core::Value RUDMapperWorker::takeFields(const core::Ref<RUDResource>& resource) {
    core::Value fields;
    // One reference left means no other reader can see the fields go (weak
    // references do not count, and nothing keeps a resource by one). The
    // value taken holds the only reference to its dictionary, so changing it
    // copies nothing.
    if (resource && resource.use_count() == 1) {
        fields = resource->takeFields();
    } else if (resource) {
        fields = core::Value(resource->fields());
    }
    if (!fields.isDictionary()) fields = core::Value(core::Dictionary{});
    return fields;
}

core::Value RUDMapperWorker::recordForNestedResource(
    const core::Ref<RUDResource>& nested, const std::function<core::Value(const core::Ref<RUDResource>&)>& map) {
    if (!nestedRecords_ || !nested) return map(nested);
    if (auto found = nestedRecords_->find(nested.get()); found != nestedRecords_->end()) return found->second.second;
    // Whether others hold it is read before mapping: a mapper may take the
    // fields of a resource it holds alone.
    bool shared = nested.use_count() > 1;
    core::Value record = map(nested);
    if (shared) nestedRecords_->try_emplace(nested.get(), nested, record);
    return record;
}

namespace {
// The record's keys, made once and shared by every record.
const core::Value kEntityKey("entity");
const core::Value kKeysKey("keys");
const core::Value kFieldsKey("fields");
const core::Value kUUIDKey("uuid");
}  // namespace

core::Value RUDPassThroughMapperWorker::mappedResource(core::ErrorPtr*) {
    core::Dictionary record;
    const RUDResource& resource = *decodedResource();
    core::Value model = resource.modelName();
    if (model.isNil()) return core::Value(std::move(record));
    // A resource without an identifier has no key to be found by, and a
    // record without keys would match any stored object of the entity: it is
    // left out (nil without an error).
    core::Value identifier = resource.identifier();
    if (identifier.isNilOrNull()) return core::Value();
    record.reserve(3);
    record.appendUnchecked(kEntityKey, model);
    core::Dictionary keys;
    keys.appendUnchecked(kUUIDKey, identifier);
    record.appendUnchecked(kKeysKey, core::Value(std::move(keys)));
    // The key is written into the object too, so that the next answer finds
    // it. A uuid is a text; an identifier that the answer gave as a number is
    // written as its text (the lookup reads the key in the attribute's type).
    // A "uuid" of the answer's own fields stands.
    core::Value fields = takeFields();
    if (!fields.dictionary().contains("uuid")) {
        fields.mutableDictionary().appendUnchecked(
            kUUIDKey, identifier.isNumber() ? core::Value(identifier.description()) : identifier);
    }
    record.appendUnchecked(kFieldsKey, std::move(fields));
    return core::Value(std::move(record));
}
