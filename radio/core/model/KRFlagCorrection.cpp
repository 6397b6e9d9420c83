#include "radio/core/model/KRFlagCorrection.h"

#include "platform/core/diagnostics/Log.h"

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
