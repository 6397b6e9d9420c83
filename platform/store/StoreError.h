#pragma once
// The errors of the object store: one domain, a small set of codes, and the
// user-info keys that say which object and which key an error is about.

#include <string>
#include <vector>

#include "platform/core/objects/Error.h"

namespace store {

inline constexpr const char* ErrorDomain = "kestrel.store";

// User-info keys of store errors.
inline constexpr const char* ValidationObjectErrorKey = "ValidationObject";
inline constexpr const char* ValidationKeyErrorKey = "ValidationKey";
inline constexpr const char* ValidationValueErrorKey = "ValidationValue";
inline constexpr const char* DetailedErrorsKey = "DetailedErrors";
inline constexpr const char* StorePathErrorKey = "StorePath";

enum ErrorCode : long {
    // Validation at save.
    ValidationError = 1550,                          // a value of the wrong type, or refused by the object's own check
    ValidationMultipleErrorsError = 1560,            // several validation errors: see DetailedErrorsKey
    ValidationMissingMandatoryPropertyError = 1570,  // a required attribute or to-one relation left empty
    ValidationRelationshipDeniedDeleteError = 1600,  // deleting an object whose deny relation is not empty
    // Objects and fetches.
    ObjectNotFoundError = 133000,    // existingObjectWithID for an object that is not stored
    UnknownEntityError = 134001,     // an entity name the model does not have
    UnknownKeyError = 134002,        // a key path that the entity does not have
    InvalidPredicateError = 134003,  // a predicate that does not parse or cannot be applied
    MergeConflictError = 133020,     // a row changed by another context since this one read it
    // Models and store files.
    ModelReadError = 134010,       // a model file that cannot be read or is not a valid model
    StoreOpenError = 134020,       // a store file that cannot be opened (damaged, not a store, newer format)
    StoreMigrationError = 134110,  // a store that the model cannot carry over to its schema
    StoreIOError = 134030,         // SQLite failed while reading or writing
    NoStoreError = 134040,         // a context without coordinator, or a coordinator without store
};

core::ErrorPtr makeError(ErrorCode code, std::string description, core::Dictionary userInfo = {});
// One error as it is; several as one ValidationMultipleErrorsError whose
// DetailedErrorsKey lists their descriptions.
core::ErrorPtr combineErrors(const std::vector<core::ErrorPtr>& errors);
// Sets *error when error is not null; always returns false so callers can `return fail(...)`.
bool fail(core::ErrorPtr* error, core::ErrorPtr value);

}  // namespace store
