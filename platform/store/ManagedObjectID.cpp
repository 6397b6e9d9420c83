/*
 * Temporary IDs come from one counter shared by the process, and permanent IDs from a row key. The
 * file renders both kinds as text and gives them equality, ordering and a hash that agree, so an
 * ID can key ordered and hashed containers.
 */
#include "platform/store/ManagedObjectID.h"

#include <atomic>

#include "platform/store/EntityDescription.h"

namespace store {

ManagedObjectID ManagedObjectID::temporary(const EntityDescription& entity) {
    // The counter starts at 1 because a temporary number of 0 marks a permanent ID. Relaxed
    // ordering is enough, since only the fact that each number is handed out once matters.
    static std::atomic<std::uint64_t> next{1};
    return ManagedObjectID(&entity, 0, next.fetch_add(1, std::memory_order_relaxed));
}

std::string ManagedObjectID::URIRepresentation() const {
    if (!entity_) return "x-store://invalid";
    return "x-store://" + entity_->name() + "/" +
           (temporary_ ? "t" + std::to_string(temporary_) : "p" + std::to_string(primaryKey_));
}

bool operator==(const ManagedObjectID& a, const ManagedObjectID& b) noexcept {
    // A temporary ID equals only one with the same number. A temporary ID never equals a permanent
    // one, whose number is 0.
    if (a.temporary_ || b.temporary_) return a.temporary_ == b.temporary_;
    if (!a.entity_ || !b.entity_) return a.entity_ == b.entity_;
    // Entities are compared through their root, so the same key seen through a sub-entity and
    // through its parent is one row of the tree's table.
    return a.primaryKey_ == b.primaryKey_ && &a.entity_->rootEntity() == &b.entity_->rootEntity();
}

bool operator<(const ManagedObjectID& a, const ManagedObjectID& b) noexcept {
    bool at = a.temporary_ != 0, bt = b.temporary_ != 0;
    if (at != bt) return bt;  // stored objects first
    if (at) return a.temporary_ < b.temporary_;
    return a.primaryKey_ < b.primaryKey_;
}

std::size_t ManagedObjectID::hash() const noexcept {
    if (temporary_) return std::hash<std::uint64_t>()(temporary_ * 2 + 1);
    // The root entity's address is hashed, not the entity's, so any two IDs that operator== finds
    // equal also hash alike.
    std::size_t root = entity_ ? reinterpret_cast<std::uintptr_t>(&entity_->rootEntity()) : 0;
    return std::hash<std::int64_t>()(primaryKey_) * 31 + (root >> 4);
}

}  // namespace store
