#pragma once
// CDWUUIDManagedObject: the base of stored objects identified by a string
// attribute "uuid", unique among the objects of the base entity "UUIDEntity"
// and its sub-entities. The pass-through mapper's records ({"uuid":
// identifier} as keys) fit objects of this kind.
//
// A subclass names its entity (a sub-entity of "UUIDEntity" in the model)
// through the class function "entityName"; the class functions of this
// class take the class they stand for:
//
//   class KRStation : public CDWUUIDManagedObject { CORE_OBJECT(KRStation) ... };
//   CORE_DEFINE_CLASS(KRStation, CDWUUIDManagedObject, [](core::ClassBuilder<KRStation>& c) {
//       c.classFunction("entityName", [](const core::Value&) { return core::Value("Station"); });
//   })
//   bool created = false;
//   auto station = CDWUUIDManagedObject::getOrInsertManagedObjectWithUUID(KRStation::staticClass(), uuid,
//                                                                         *context, &error, &created);
//
// Saving checks that no other object of the class's entity holds the same
// uuid: a save that would store two fails with UUIDDuplicateErrorDomain.
// Two stored objects that already share a uuid are a condition of the data,
// never a reason to stop the program: lookups and the sanity check report
// them with the same error.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"

inline constexpr const char* UUIDDuplicateErrorDomain = "rez.azivizivuvuzav.UUIDDuplicateError";
inline constexpr long UUIDDuplicateErrorCode = 0;

class CDWUUIDManagedObject : public store::ManagedObject {
    CORE_OBJECT(CDWUUIDManagedObject)
public:
    static constexpr const char* BaseEntityName = "UUIDEntity";

    // The entity of the class: its "entityName" class function ("UUIDEntity" for this class).
    static std::string entityName(const core::Class& cls);
    // A new universally unique identifier in its 36-character form.
    static std::string makeUUID();

    // The object of the class's entity with that uuid; null when none. Two or
    // more give null and the duplicate error; a failed fetch, its error.
    static core::Ref<store::ManagedObject> entityWithUUID(const core::Class& cls, const std::string& uuid,
                                                          store::ManagedObjectContext& context, core::ErrorPtr* error);
    // A new object of the class's entity with that uuid. The class must name
    // an entity of its own (an assertion otherwise).
    static core::Ref<store::ManagedObject> insertedManagedObjectWithUUID(const core::Class& cls,
                                                                         const std::string& uuid,
                                                                         store::ManagedObjectContext& context,
                                                                         core::ErrorPtr* error);
    // The object with that uuid, inserted when there is none; *created tells
    // which. Null with the error when the lookup fails (duplicates included):
    // then nothing is inserted.
    static core::Ref<store::ManagedObject> getOrInsertManagedObjectWithUUID(const core::Class& cls,
                                                                            const std::string& uuid,
                                                                            store::ManagedObjectContext& context,
                                                                            core::ErrorPtr* error, bool* created);
    // The number of objects of "UUIDEntity" (sub-entities included), after
    // checking that each uuid finds its own object. Nullopt with the error
    // when the fetch fails or two objects share a uuid.
    static std::optional<std::size_t> sanityCheckInManagedObjectContext(store::ManagedObjectContext& context,
                                                                        core::ErrorPtr* error);

    core::Value uuid() const { return valueForKey("uuid"); }  // a string, or nil
    void setUuid(const std::string& uuid) { setValueForKey(core::Value(uuid), "uuid"); }

    // Writes a value with the merge stage's rules: the null marker clears the
    // property, a decimal is written as a double, an equal value is not written.
    void mergeValue(const core::Value& value, std::string_view propertyName);

    // The check of "uuid" at save: valid when nil, when no check is due, or
    // when no other object of the class's entity holds the value.
    bool validateUuid(core::Value& value, core::ErrorPtr* error);

    // Whether the next save must look for duplicates of the uuid: true for a
    // new object and after any change of its uuid, false once fetched.
    bool requiresUUIDValidation() const noexcept { return requiresUUIDValidation_; }
    void setRequiresUUIDValidation(bool required) { requiresUUIDValidation_ = required; }

    void awakeFromInsert() override;
    void awakeFromFetch() override;
    void willTurnIntoFault() override;
    bool validateValue(core::Value& value, std::string_view key, core::ErrorPtr* error) override;
    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

private:
    void startObservingUUID();

    // True until the object is known to come from the store: an object that
    // reaches a context other than by insertion or fetch (a parent context's
    // copy of a child's new object) is checked rather than trusted.
    bool requiresUUIDValidation_ = true;
    bool observingUUID_ = false;
};
