#include "radio/core/model/KRFlagCorrection.h"

#include "platform/core/diagnostics/Log.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ManagedObjectModel.h"

namespace {

void setEnabled(const std::string& entityName, const char* format, bool enabled, const core::Array& objects,
                const core::Ref<store::ManagedObjectContext>& context) {
    if (!context) return;
    store::FetchRequest request(entityName);
    request.setPredicate(store::Predicate::withFormat(format, {core::Value(objects)}));
    core::ErrorPtr error;
    auto found = context->executeFetchRequest(request, &error);
    if (!found) {
        CORE_LOG("cannot correct the enabled flags of %@: %@", entityName, error);
        return;
    }
    for (const auto& object : *found) object->setValueForKey(core::Value(enabled), "enabled");
}

}  // namespace

void KRFlagCorrection::disableMissingObjects(const std::string& entityName, const core::Array& objects,
                                             const core::Ref<store::ManagedObjectContext>& context) {
    setEnabled(entityName, "NOT SELF IN %@ AND enabled == YES", false, objects, context);
}

void KRFlagCorrection::enableListedObjects(const std::string& entityName, const core::Array& objects,
                                           const core::Ref<store::ManagedObjectContext>& context) {
    setEnabled(entityName, "SELF IN %@ AND enabled == NO", true, objects, context);
}

void KRFlagCorrection::saveIgnoringFailure(const core::Ref<store::ManagedObjectContext>& context) {
    if (!context || !context->hasChanges()) return;
    core::ErrorPtr error;
    context->save(&error);
}

void KRFlagCorrection::saveDisablingMissingObjects(const std::string& entityName, const core::Array& objects,
                                                   const core::Ref<store::ManagedObjectContext>& context,
                                                   std::function<void()> done) {
    auto onThisThread = [&] {
        disableMissingObjects(entityName, objects, context);
        saveIgnoringFailure(context);
        if (done) done();
    };
    if (!context || context->parentContext() || !context->persistentStoreCoordinator() ||
        context->concurrencyType() == store::ManagedObjectContext::ConcurrencyType::PrivateQueue)
        return onThisThread();
    const store::EntityDescription* entity = context->model() ? context->model()->entityNamed(entityName) : nullptr;
    const store::AttributeDescription* key = entity ? entity->attributeNamed("identifier") : nullptr;
    if (!key) return onThisThread();
    core::Array identifiers;
    identifiers.reserve(objects.size());
    for (const core::Value& value : objects) {
        // The attribute is looked up once, not by name for each object.
        auto* object = value.isObject() ? dynamic_cast<store::ManagedObject*>(value.object().get()) : nullptr;
        if (!object || &object->entity() != entity) return onThisThread();
        const core::Value& identifier = object->attributeValue(*key);
        if (!identifier.isNumber() && !identifier.isString()) return onThisThread();
        identifiers.push_back(identifier);
    }
    store::ManagedObjectContext::BatchUpdate disable;
    disable.entityName = entityName;
    disable.predicate = store::Predicate::withFormat("enabled == YES AND NOT (identifier IN %@)",
                                                     {core::Value(std::move(identifiers))});
    disable.values.set(core::Value("enabled"), core::Value(false));
    context->saveInBackground({std::move(disable)},
                              [entityName, done = std::move(done)](bool saved, core::ErrorPtr error) {
                                  if (!saved) CORE_LOG("cannot save the listed %@ objects: %@", entityName, error);
                                  if (done) done();
                              });
}
