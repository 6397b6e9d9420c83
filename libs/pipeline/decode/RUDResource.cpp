/*
 * Implements the resource record and registers its three properties with the class system. The
 * model name and identifier accessors each take the mutex. fields() reads in place without it,
 * relying on a resource not changing once handed over. takeFields empties the fields for their
 * single last reader, after which fields() gives an empty dictionary.
 */
#include "libs/pipeline/decode/RUDResource.h"

#include <utility>

CORE_DEFINE_CLASS(RUDResource, core::Object, [](core::ClassBuilder<RUDResource>& c) {
    c.property("modelName", &RUDResource::modelName, &RUDResource::setModelName);
    c.property("identifier", &RUDResource::identifier, &RUDResource::setIdentifier);
    // Read-only: only a getter is given, which wraps the current fields (or the empty dictionary)
    // in a Value.
    c.property("fields", "NSDictionary",
               [](const core::Object& o) { return core::Value(static_cast<const RUDResource&>(o).fields()); });
})

core::Value RUDResource::modelName() const {
    std::lock_guard lock(mutex_);
    return modelName_;
}
void RUDResource::setModelName(core::Value name) {
    std::lock_guard lock(mutex_);
    modelName_ = std::move(name);
}
core::Value RUDResource::identifier() const {
    std::lock_guard lock(mutex_);
    return identifier_;
}
void RUDResource::setIdentifier(core::Value identifier) {
    std::lock_guard lock(mutex_);
    identifier_ = std::move(identifier);
}
const core::Dictionary& RUDResource::fields() const {
    // A reference that stays valid for the program's life, so a caller keeping the returned
    // reference never dangles when the resource has no fields.
    static const core::Dictionary& kNoFields = *new core::Dictionary;  // read by pipeline threads: never destroyed
    return fields_.isDictionary() ? fields_.dictionary() : kNoFields;
}
void RUDResource::setFields(core::Dictionary fields) {
    std::lock_guard lock(mutex_);
    fields_ = core::Value(std::move(fields));
}

core::Value RUDResource::takeFields() {
    std::lock_guard lock(mutex_);
    // Leaves fields_ nil, so a later fields() answers the empty dictionary.
    return std::exchange(fields_, core::Value());
}

std::string RUDResource::description() const {
    std::lock_guard lock(mutex_);
    // fields() takes no lock, so calling it here while holding the non-recursive mutex cannot
    // deadlock.
    return "<RUDResource " + modelName_.description() + " " + identifier_.description() + " " +
           core::Value(fields()).description() + ">";
}
