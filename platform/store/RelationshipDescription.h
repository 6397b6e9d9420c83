#pragma once
// store::RelationshipDescription: one relationship of an entity, as the model
// file declares it, with the way the store keeps it. Immutable once the model
// is loaded.

#include <string>

namespace store {

class EntityDescription;

enum class DeleteRule {
    NoAction,  // leave the related objects alone
    Nullify,   // remove the deleted object from the related objects' inverse
    Cascade,   // delete the related objects too
    Deny,      // refuse (at save) to delete an object that still has related objects
};

// Where the store keeps a relationship.
enum class RelationshipStorage {
    ForeignKey,         // to-one: a column of the source's table holding the destination's key
    InverseForeignKey,  // to-many whose inverse is to-one: read through the inverse's column
    JoinTable,          // many-to-many, to-many without inverse, and ordered to-many
};

class RelationshipDescription {
public:
    const std::string& name() const noexcept { return name_; }
    const EntityDescription& entity() const noexcept { return *entity_; }
    const EntityDescription& destinationEntity() const noexcept { return *destination_; }
    const RelationshipDescription* inverseRelationship() const noexcept { return inverse_; }
    bool isToMany() const noexcept { return toMany_; }
    bool isOrdered() const noexcept { return ordered_; }
    bool isOptional() const noexcept { return optional_; }
    DeleteRule deleteRule() const noexcept { return deleteRule_; }

    std::size_t slot() const noexcept { return slot_; }
    RelationshipStorage storage() const noexcept { return storage_; }
    // ForeignKey: the key column; and, when the destination has sub-entities,
    // the column that holds the destination row's entity code.
    const std::string& columnName() const noexcept { return column_; }
    const std::string& entityColumnName() const noexcept { return entityColumn_; }
    // JoinTable: the table, and whether this side's objects are its "source"
    // column (else its "target" column).
    const std::string& joinTableName() const noexcept { return joinTable_; }
    bool isJoinSource() const noexcept { return joinSource_; }
    // JoinTable: whether this side writes the join rows (one side of a pair does).
    bool ownsJoinTable() const noexcept { return joinOwner_; }

private:
    friend class ManagedObjectModel;
    std::string name_;
    std::string destinationName_;
    std::string inverseName_;
    const EntityDescription* entity_ = nullptr;
    const EntityDescription* destination_ = nullptr;
    const RelationshipDescription* inverse_ = nullptr;
    bool toMany_ = false;
    bool ordered_ = false;
    bool optional_ = true;
    DeleteRule deleteRule_ = DeleteRule::Nullify;
    std::size_t slot_ = 0;
    RelationshipStorage storage_ = RelationshipStorage::ForeignKey;
    std::string column_;
    std::string entityColumn_;
    std::string joinTable_;
    bool joinSource_ = true;
    bool joinOwner_ = true;
};

}  // namespace store
