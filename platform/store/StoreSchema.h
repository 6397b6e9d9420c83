#pragma once
// store::StoreSchema: the layout of a store file and the steps that create
// it or carry an older file over to the current model. See StoreSchema.cpp
// for the format's version history.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Error.h"
#include "platform/store/AttributeDescription.h"

namespace store {

class ManagedObjectModel;
class SQLiteDatabase;

class StoreSchema {
public:
    // The store format this program writes (kept in PRAGMA user_version).
    static constexpr std::int64_t CurrentFormatVersion = 2;

    // Sets the connection's pragmas. Also the first read of the file, so a
    // file that is not a database fails here.
    static bool configure(SQLiteDatabase& db, core::ErrorPtr* error);
    // Creates the schema of `model` in an empty file, or adds to an existing
    // store what the model has and the file lacks (when `migrate`). Fills
    // `entityCodes` (by entity index) with the codes the file uses for the
    // model's entities.
    static bool prepare(SQLiteDatabase& db, const ManagedObjectModel& model, bool migrate,
                        std::vector<std::int64_t>& entityCodes, core::ErrorPtr* error);

    // "name" with embedded quotes doubled: names come from the model only,
    // and are quoted all the same.
    static std::string quote(std::string_view identifier);
    static const char* columnType(AttributeType type);
};

}  // namespace store
