/*
 * Keeps a string "uuid" attribute unique among stored objects of the base entity and its
 * sub-entities. The static functions turn a class into its entity through its "entityName" class
 * function, then fetch, insert, or get-or-insert by uuid; get-or-insert relies on the lookup's
 * error so that a failed or ambiguous lookup inserts nothing. At save, validateValue sends "uuid"
 * to validateUuid, which queries the store only while requiresUUIDValidation_ is set. That flag is
 * set on insert, cleared on fetch, and set again by the object's own observation of "uuid", which
 * the awake hooks start and willTurnIntoFault ends.
 */
#include "libs/pipeline/model/CDWUUIDManagedObject.h"

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/formats/Hash.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/Predicate.h"

// The base answers "entityName" with BaseEntityName, so entityName(staticClass()) gives
// "UUIDEntity"; requiresUUIDValidation is exposed as a property with its setter.
CORE_DEFINE_CLASS(CDWUUIDManagedObject, store::ManagedObject, [](core::ClassBuilder<CDWUUIDManagedObject>& c) {
    c.classFunction("entityName", [](const core::Value&) { return core::Value(CDWUUIDManagedObject::BaseEntityName); });
    c.property("requiresUUIDValidation", &CDWUUIDManagedObject::requiresUUIDValidation,
               &CDWUUIDManagedObject::setRequiresUUIDValidation);
})

namespace {

// Tells this class's own observation of "uuid" from any a subclass adds.
const char kUUIDObservationContext[] = "rez.azivizivuvuzav.CDWUUIDManagedObjectUUIDContext";

// The description reads "duplicate uuid <uuid>, <objects>"; only the underlying error's
// description text is stored, not the error itself.
core::ErrorPtr duplicateError(const std::string& uuid, const std::string& objects,
                              core::ErrorPtr underlying = nullptr) {
    core::Dictionary info{{core::Error::LocalizedDescriptionKey, "duplicate uuid " + uuid + ", " + objects}};
    if (underlying) info.set(core::Error::UnderlyingErrorKey, core::Value(underlying->description()));
    return core::Error::make(UUIDDuplicateErrorDomain, UUIDDuplicateErrorCode, std::move(info));
}

}  // namespace

// When the call yields no string, stringOr falls back to BaseEntityName.
std::string CDWUUIDManagedObject::entityName(const core::Class& cls) {
    return cls.callClassFunction("entityName").stringOr(BaseEntityName);
}

std::string CDWUUIDManagedObject::makeUUID() { return core::uuidString(); }

core::Ref<store::ManagedObject> CDWUUIDManagedObject::entityWithUUID(const core::Class& cls, const std::string& uuid,
                                                                     store::ManagedObjectContext& context,
                                                                     core::ErrorPtr* error) {
    store::FetchRequest request(entityName(cls));
    request.setPredicate(store::Predicate::withFormat("uuid == %@", {core::Value(uuid)}));
    core::ErrorPtr fetchError;
    auto found = context.executeFetchRequest(request, &fetchError);
    if (!found) {
        CORE_LOG("fetch error %@", fetchError);
        if (error) *error = fetchError;
        return nullptr;
    }
    // Two or more matches give null even though objects exist; the error lists each object's URI,
    // space-separated, e.g. "uriA uriB".
    if (found->size() > 1) {
        // Stored data that breaks the rule comes from outside (another
        // program, an older version): reported, never fatal.
        std::string objects;
        for (const auto& object : *found)
            objects += (objects.empty() ? "" : " ") + object->objectID().URIRepresentation();
        core::ErrorPtr duplicate = duplicateError(uuid, objects);
        CORE_LOG("found too many entities with uuid %@ : at least: %@", uuid, objects);
        if (error) *error = duplicate;
        return nullptr;
    }
    // No match gives null with *error untouched, so callers tell "none" from "failed" only by the
    // error.
    return found->empty() ? nullptr : found->back();
}

core::Ref<store::ManagedObject> CDWUUIDManagedObject::insertedManagedObjectWithUUID(
    const core::Class& cls, const std::string& uuid, store::ManagedObjectContext& context, core::ErrorPtr* error) {
    std::string entity = entityName(cls);
    // A class that only inherits the base answer would insert a bare "UUIDEntity", which the
    // assertion refuses.
    CORE_ASSERT(entity != BaseEntityName,
                "please provide a +entityName method in your managed object model, or override this method");
    auto object = context.insertNewObject(entity, error);
    // The uuid is written only once the insert has succeeded.
    if (object) object->setValueForKey(core::Value(uuid), "uuid");
    return object;
}

core::Ref<store::ManagedObject> CDWUUIDManagedObject::getOrInsertManagedObjectWithUUID(
    const core::Class& cls, const std::string& uuid, store::ManagedObjectContext& context, core::ErrorPtr* error,
    bool* created) {
    // The lookup's own error decides, whether or not the caller asked for
    // it: a failed lookup must not insert a further object.
    core::ErrorPtr lookupError;
    auto object = entityWithUUID(cls, uuid, context, &lookupError);
    // lookupError covers both a failed fetch and the duplicate case.
    if (!object && lookupError) {
        if (error) *error = lookupError;
        return nullptr;
    }
    bool inserted = false;
    if (!object) {
        object = insertedManagedObjectWithUUID(cls, uuid, context, error);
        if (!object) return nullptr;
        inserted = true;
    }
    // On the failure paths *created is left as the caller set it.
    if (created) *created = inserted;
    return object;
}

std::optional<std::size_t> CDWUUIDManagedObject::sanityCheckInManagedObjectContext(store::ManagedObjectContext& context,
                                                                                   core::ErrorPtr* error) {
    core::ErrorPtr fetchError;
    // Fetches every object of the base entity, whatever class asks.
    auto objects = context.executeFetchRequest(store::FetchRequest(BaseEntityName), &fetchError);
    if (!objects) {
        CORE_LOG("fetch error %@", fetchError);
        if (error) *error = fetchError;
        return std::nullopt;
    }
    for (const auto& object : *objects) {
        core::Value uuid = object->valueForKey("uuid");
        // Objects with no string uuid (nil) are skipped but still counted in the result.
        if (!uuid.isString()) continue;
        core::ErrorPtr lookupError;
        // The lookup goes through the base class, so it searches "UUIDEntity" as a whole and a
        // uuid held by objects of two different sub-entities surfaces as the duplicate error.
        auto found = entityWithUUID(staticClass(), uuid.string(), context, &lookupError);
        if (lookupError) {
            if (error) *error = lookupError;
            return std::nullopt;
        }
        // The single match for an object's own uuid must be that object.
        CORE_ASSERT(found == object, "mismatch %s != %s", object->description().c_str(),
                    found ? found->description().c_str() : "(null)");
    }
    return objects->size();
}

void CDWUUIDManagedObject::mergeValue(const core::Value& value, std::string_view propertyName) {
    if (value.isNull()) {
        setValueForKey(core::Value(), propertyName);
        return;
    }
    // Equality is tested against the converted value: a decimal 2.50 becomes the double 2.5 and is
    // compared as such, so an unchanged value causes no write.
    core::Value written = value.isDecimal() ? core::Value(value.doubleValue()) : value;
    if (valueForKey(propertyName).isEqual(written)) return;
    setValueForKey(written, propertyName);
}

bool CDWUUIDManagedObject::validateUuid(core::Value& value, core::ErrorPtr* error) {
    // A nil uuid, or an object not due for a check, passes without querying the store.
    if (value.isNil() || !requiresUUIDValidation_) return true;
    store::ManagedObjectContext* context = managedObjectContext();
    // An object outside any context has nothing to compare against.
    if (!context) return true;
    std::string name = entityName(objectClass());
    CORE_ASSERT(store::EntityDescription::entityForName(name, *context),
                "Unable to find entity named '%s' for class implementation '%s'", name.c_str(), className().c_str());
    store::FetchRequest request(name);
    // SELF != excludes the object itself; the fetch limit of 1 keeps the count at 0 or 1.
    request.setPredicate(store::Predicate::withFormat("SELF != %@ AND uuid == %@", {core::Value(ref()), value}));
    request.setFetchLimit(1);
    core::ErrorPtr countError;
    std::optional<std::size_t> count = context->countForFetchRequest(request, &countError);
    if (!count) CORE_LOG("validation error %@", countError);
    // Only a successful count of zero passes; a failed count falls through to the duplicate error,
    // with countError as its underlying description.
    if (count && *count == 0) return true;
    // A count that failed cannot vouch for the value either.
    if (error) *error = duplicateError(value.description(), objectID().URIRepresentation(), countError);
    return false;
}

void CDWUUIDManagedObject::startObservingUUID() {
    // Guards against adding the observer twice; it pairs with the removal in willTurnIntoFault.
    if (observingUUID_) return;
    observingUUID_ = true;
    addObserver(*this, "uuid", core::ObservingOptionNew, kUUIDObservationContext);
}

void CDWUUIDManagedObject::awakeFromInsert() {
    store::ManagedObject::awakeFromInsert();
    // A newly inserted object must be checked at its first save.
    requiresUUIDValidation_ = true;
    startObservingUUID();
}

void CDWUUIDManagedObject::awakeFromFetch() {
    store::ManagedObject::awakeFromFetch();
    // A fetched object is trusted until its uuid changes, which the observer detects.
    requiresUUIDValidation_ = false;
    startObservingUUID();
}

void CDWUUIDManagedObject::willTurnIntoFault() {
    store::ManagedObject::willTurnIntoFault();
    // Removes only what was added; clearing the flag lets a later awake hook observe again.
    if (!observingUUID_) return;
    observingUUID_ = false;
    removeObserver(*this, "uuid", kUUIDObservationContext);
}

bool CDWUUIDManagedObject::validateValue(core::Value& value, std::string_view key, core::ErrorPtr* error) {
    // Base validation runs first; if it fails, the uuid query is skipped.
    if (!store::ManagedObject::validateValue(value, key, error)) return false;
    return key == "uuid" ? validateUuid(value, error) : true;
}

void CDWUUIDManagedObject::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                                  const core::Change& change, core::ObservationContext context) {
    // Notifications with another context or about another object belong to the base or a subclass.
    if (context != kUUIDObservationContext || &object != this) {
        store::ManagedObject::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    // Any change of the object's own uuid re-arms the check for the next save.
    requiresUUIDValidation_ = true;
}
