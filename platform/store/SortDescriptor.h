#pragma once
// store::SortDescriptor: one sort key (a key path and a direction). Applied
// in memory to any objects through key-value coding, and turned into ORDER BY
// by the store; both order nil first when ascending and last when
// descending, numbers by value, strings by code point and dates by time.

#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/objects/Value.h"

namespace store {

class AttributeDescription;
class ManagedObject;
class EntityDescription;

class SortDescriptor {
public:
    SortDescriptor(std::string keyPath, bool ascending = true) : keyPath_(std::move(keyPath)), ascending_(ascending) {}

    const std::string& key() const noexcept { return keyPath_; }
    bool ascending() const noexcept { return ascending_; }

    // -1, 0 or 1 for two objects by this key.
    int compareObjects(const core::Value& a, const core::Value& b) const;
    // By several keys: the first that tells them apart decides.
    static int compareObjects(const std::vector<SortDescriptor>& sorts, const core::Value& a, const core::Value& b);
    // A stable sort of `objects` by `sorts`.
    static void sortValues(std::vector<core::Value>& objects, const std::vector<SortDescriptor>& sorts);
    // The same sort, by keys already read (a KeyReader's, object i's key for
    // sort s at keys[i * sorts.size() + s]).
    static void sortValuesByKeys(std::vector<core::Value>& objects, const std::vector<core::Value>& keys,
                                 const std::vector<SortDescriptor>& sorts);

    // Reads objects' sort keys one object after another, as sortValues reads
    // them (a missing key or null reads as nil). A managed object's key that
    // names an attribute of its entity is read by the attribute, looked up
    // once per entity met, not by its name through key-value coding.
    class KeyReader {
    public:
        explicit KeyReader(const std::vector<SortDescriptor>& sorts) : sorts_(sorts) {}
        // Appends one key per sort to `keys`.
        void append(const core::Value& object, std::vector<core::Value>& keys);

    private:
        struct Entity {
            const EntityDescription* entity;
            std::vector<const AttributeDescription*> attributes;  // by sort; null: read through key-value coding
        };
        const Entity& entityFor(const EntityDescription& entity);
        // The object as a managed object, or null: the cast is made once per
        // class met in a row (objects of one list share their class), its
        // offset kept for the next object of that class.
        const ManagedObject* managedObject(const core::Object& object);
        const std::vector<SortDescriptor>& sorts_;
        std::vector<Entity> entities_;
        std::size_t last_ = 0;
        const std::type_info* lastType_ = nullptr;
        std::ptrdiff_t managedOffset_ = 0;
        bool lastManaged_ = false;
    };

private:
    std::string keyPath_;
    bool ascending_;
};

}  // namespace store
