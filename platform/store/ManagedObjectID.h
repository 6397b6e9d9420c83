#pragma once
// store::ManagedObjectID: the identity of a stored object, the same in every
// context of one coordinator. A new object has a temporary ID until it is
// saved to the store (or given a permanent ID first); a permanent ID is the
// object's row key in its entity tree's table.

#include <cstdint>
#include <functional>
#include <string>

namespace store {

class EntityDescription;

class ManagedObjectID {
public:
    ManagedObjectID() = default;
    static ManagedObjectID permanent(const EntityDescription& entity, std::int64_t primaryKey) {
        return ManagedObjectID(&entity, primaryKey, 0);
    }
    static ManagedObjectID temporary(const EntityDescription& entity);

    bool isValid() const noexcept { return entity_ != nullptr; }
    bool isTemporaryID() const noexcept { return temporary_ != 0; }
    const EntityDescription& entity() const noexcept { return *entity_; }
    const EntityDescription* entityPointer() const noexcept { return entity_; }
    // The row key; 0 for a temporary ID.
    std::int64_t primaryKey() const noexcept { return primaryKey_; }
    std::uint64_t temporaryNumber() const noexcept { return temporary_; }

    // "x-store://Radio/p12" or "x-store://Radio/t3".
    std::string URIRepresentation() const;

    // Two permanent IDs are equal when they name the same row of the same
    // table; two temporary IDs when they are the same new object.
    friend bool operator==(const ManagedObjectID& a, const ManagedObjectID& b) noexcept;
    friend bool operator!=(const ManagedObjectID& a, const ManagedObjectID& b) noexcept { return !(a == b); }
    // Stored objects by key, then new objects in order of creation.
    friend bool operator<(const ManagedObjectID& a, const ManagedObjectID& b) noexcept;
    std::size_t hash() const noexcept;

private:
    ManagedObjectID(const EntityDescription* entity, std::int64_t primaryKey, std::uint64_t temporary)
        : entity_(entity), primaryKey_(primaryKey), temporary_(temporary) {}
    const EntityDescription* entity_ = nullptr;
    std::int64_t primaryKey_ = 0;
    std::uint64_t temporary_ = 0;
};

}  // namespace store

template <>
struct std::hash<store::ManagedObjectID> {
    std::size_t operator()(const store::ManagedObjectID& id) const noexcept { return id.hash(); }
};
