#include "radio/core/model/KRFlagCorrection.h"

#include "platform/core/diagnostics/Log.h"
#include "platform/core/threads/DispatchQueue.h"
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

namespace {

// How many listed objects' identifiers are read in one turn of the main loop.
constexpr std::size_t kIdentifiersReadPerTurn = 16384;

// The identifiers of a large listing, read a share per turn of the main
// loop before the save.
struct ListedIdentifiers {
    std::string entityName;
    core::Array objects;
    core::Ref<store::ManagedObjectContext> context;
    std::function<void()> done;
    const store::EntityDescription* entity = nullptr;
    const store::AttributeDescription* key = nullptr;
    core::Array identifiers;
    std::size_t next = 0;         // the first object not yet read
    std::uint64_t mutations = 0;  // the context's count of changes after the last share
};

void saveDisabling(const std::shared_ptr<ListedIdentifiers>& listed) {
    store::ManagedObjectContext::BatchUpdate disable;
    disable.entityName = listed->entityName;
    disable.predicate = store::Predicate::withFormat("enabled == YES AND NOT (identifier IN %@)",
                                                     {core::Value(std::move(listed->identifiers))});
    disable.values.set(core::Value("enabled"), core::Value(false));
    listed->context->saveInBackground(
        {std::move(disable)},
        [entityName = listed->entityName, done = std::move(listed->done)](bool saved, core::ErrorPtr error) {
            if (!saved) CORE_LOG("cannot save the listed %@ objects: %@", entityName, error);
            if (done) done();
        });
}

// Reads the next share of identifiers (all of them when `all`), then goes
// on in the next turn or saves. An object of the context that changed since
// the last share may have another identifier now: all are read again, at
// once. An object that is not of the entity or has no identifier to name
// it takes the fetch and the save on this thread instead.
void readIdentifiers(const std::shared_ptr<ListedIdentifiers>& listed, bool all) {
    ListedIdentifiers& l = *listed;
    if (l.next > 0 && l.context->mutationCount() != l.mutations) {
        l.identifiers.clear();
        l.next = 0;
        all = true;
    }
    std::size_t end = all || l.objects.size() - l.next <= kIdentifiersReadPerTurn ? l.objects.size()
                                                                                  : l.next + kIdentifiersReadPerTurn;
    for (; l.next < end; ++l.next) {
        // The attribute is looked up once, not by name for each object.
        const core::Value& value = l.objects[l.next];
        auto* object = value.isObject() ? dynamic_cast<store::ManagedObject*>(value.object().get()) : nullptr;
        const core::Value* identifier =
            object && &object->entity() == l.entity ? &object->attributeValue(*l.key) : nullptr;
        if (!identifier || (!identifier->isNumber() && !identifier->isString())) {
            KRFlagCorrection::disableMissingObjects(l.entityName, l.objects, l.context);
            KRFlagCorrection::saveIgnoringFailure(l.context);
            if (l.done) l.done();
            return;
        }
        l.identifiers.push_back(*identifier);
    }
    if (l.next < l.objects.size()) {
        l.mutations = l.context->mutationCount();
        core::DispatchQueue::main().async([listed] { readIdentifiers(listed, false); });
        return;
    }
    saveDisabling(listed);
}

}  // namespace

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
    // A large listing's identifiers are read over several turns of the main
    // loop (a main-queue context's), a share per turn.
    auto listed = std::make_shared<ListedIdentifiers>();
    listed->entityName = entityName;
    listed->objects = objects;
    listed->context = context;
    listed->done = std::move(done);
    listed->entity = entity;
    listed->key = key;
    listed->identifiers.reserve(objects.size());
    bool overTurns = context->concurrencyType() == store::ManagedObjectContext::ConcurrencyType::MainQueue;
    readIdentifiers(listed, !overTurns);
}
