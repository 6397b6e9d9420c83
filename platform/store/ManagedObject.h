#pragma once
// store::ManagedObject: an object of a store entity. Its attributes and
// relationships are read and written by key-value coding (and observed by
// key-value observing); to-one relationships hold an object, to-many
// relationships a set (an array when ordered), and both sides of a
// relationship with an inverse are kept in step in memory. Objects belong to
// one context and are used on that context's thread.
//
// One C++ subclass per entity, registered under the entity's class name,
// adds typed accessors and the lifecycle and validation hooks:
//
//   class KRTrack : public store::ManagedObject {
//       CORE_OBJECT(KRTrack)
//   public:
//       std::string title() const { return stringForKey("title"); }
//       void setTitle(const std::string& t) { setValueForKey(core::Value(t), "title"); }
//       core::Ref<KRRadio> radio() const { return objectForKey<KRRadio>("radio"); }
//   };
//   CORE_DEFINE_CLASS(KRTrack, store::ManagedObject)

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/Object.h"
#include "platform/store/ManagedObjectID.h"

namespace store {

class AttributeDescription;
class EntityDescription;
class ManagedObjectContext;
class RelationshipDescription;

class ManagedObject : public core::Object {
    CORE_OBJECT(ManagedObject)

public:
    ManagedObject() = default;
    ~ManagedObject() override;

    const EntityDescription& entity() const noexcept { return *entity_; }
    const ManagedObjectID& objectID() const noexcept { return id_; }
    // Null once the object has been deleted and saved, or its context is gone.
    ManagedObjectContext* managedObjectContext() const noexcept { return context_; }

    bool isInserted() const noexcept { return inserted_ && !deleted_; }
    bool isUpdated() const noexcept { return updated_ && !deleted_; }
    bool isDeleted() const noexcept { return deleted_; }
    // Whether the object's values are not loaded yet; reading any key loads them.
    bool isFault() const noexcept { return fault_; }
    bool hasChanges() const noexcept { return isInserted() || isUpdated() || (deleted_ && !inserted_); }
    // The keys changed since the object was last fetched or saved, with their new values.
    core::Dictionary changedValues() const;

    // ---- key-value coding --------------------------------------------------
    // Attributes and relationships of the entity first, then the class's own
    // registered properties. A to-many relationship reads as a set (an array
    // when ordered) and is written with a set or an array, replacing its members.
    core::Value valueForKey(std::string_view key) const override;
    void setValueForKey(const core::Value& value, std::string_view key) override;
    // One attribute of the object's entity, given by its description instead
    // of its name: for code that writes many objects of one entity and has
    // looked the attribute up once. The same rules as valueForKey and
    // setValueForKey (the null marker stores nil, an equal value is not written).
    const core::Value& attributeValue(const AttributeDescription& attribute) const;
    void setAttributeValue(const AttributeDescription& attribute, const core::Value& value);
    // The object a to-one relationship of the object's entity names, or null,
    // read as it is: for code that compares links of loaded objects (a fault
    // reads as null) without making a value of each.
    const ManagedObject* toOneObject(const RelationshipDescription& relationship) const;
    // Adds or removes one member of a to-many relationship (and updates the inverse).
    void addRelatedObject(std::string_view key, const core::Ref<ManagedObject>& object);
    void removeRelatedObject(std::string_view key, const core::Ref<ManagedObject>& object);
    // The members of a to-many relationship, in order (insertion order when unordered).
    std::vector<core::Ref<ManagedObject>> relatedObjects(std::string_view key) const;

    // ---- lifecycle hooks (call the base when overriding) ---------------------
    // After insertion into a context, once the default values are set.
    virtual void awakeFromInsert() {}
    // After the object's values were loaded from the store or the parent context.
    virtual void awakeFromFetch() {}
    // Around the object's turning into a fault (refresh, reset, deletion saved):
    // drop cached values derived from the stored ones here.
    virtual void willTurnIntoFault() {}
    virtual void didTurnIntoFault() {}

    // ---- validation at save --------------------------------------------------
    // The class's own rule for one key, asked at save after the model's rules
    // (kind, required) have passed for it. A subclass may correct the value
    // in place. The base accepts everything.
    virtual bool validateValue(core::Value& value, std::string_view key, core::ErrorPtr* error);
    virtual bool validateForInsert(core::ErrorPtr* error);
    virtual bool validateForUpdate(core::ErrorPtr* error);
    virtual bool validateForDelete(core::ErrorPtr* error);

    std::string description() const override;

protected:
    // Typed readers for the subclasses' accessors.
    std::string stringForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    template <class T>
    core::Ref<T> objectForKey(std::string_view key) const {
        return valueForKey(key).template objectAs<T>();
    }

private:
    friend class ManagedObjectContext;

    // An import keeps tens of thousands of objects in memory at once, so the
    // per-object parts below are kept small: a relationship's membership
    // index exists only once a to-many relationship grows large, and the
    // changed-property flags of an entity of up to 64 properties live inside
    // the object instead of in an allocation of their own.
    // The members of a large to-many relationship by address: an open table
    // of pointers, at most half full (16 bytes a member, no allocation per
    // member as a node-based set would make).
    class MemberIndex {
    public:
        bool contains(const ManagedObject* o) const noexcept;
        void insert(const ManagedObject* o);
        void erase(const ManagedObject* o) noexcept;

    private:
        std::size_t slotOf(const ManagedObject* o) const noexcept;  // its slot, or the empty one it would take
        void grow();
        std::vector<const ManagedObject*> slots_;  // null: empty; tombstone(): removed
        std::size_t used_ = 0;                     // slots not empty (members and tombstones)
    };

    struct Relation {
        core::Ref<ManagedObject> object;                // to-one
        std::vector<core::Ref<ManagedObject>> members;  // to-many
        std::unique_ptr<MemberIndex> index;             // to-many membership, for large sets
        bool loaded = false;                            // to-many members read
        bool contains(const ManagedObject* o) const;
        void add(core::Ref<ManagedObject> o);
        bool remove(const ManagedObject* o);
        void clearMembers();
    };

    // One flag per property (attributes, then relationships).
    class PropertyMask {
    public:
        // `count` flags, all clear.
        void assign(std::size_t count);
        std::size_t size() const noexcept { return size_; }
        bool operator[](std::size_t i) const noexcept { return (words()[i >> 6] >> (i & 63)) & 1; }
        void set(std::size_t i, bool on) noexcept;
        // Sets the first `count` flags, leaving the others.
        void setFirst(std::size_t count) noexcept;
        void clearAll() noexcept;
        bool any() const noexcept;

    private:
        std::uint64_t* words() noexcept { return more_ ? more_.get() : &bits_; }
        const std::uint64_t* words() const noexcept { return more_ ? more_.get() : &bits_; }
        std::size_t wordCount() const noexcept { return (size_ + 63) / 64; }
        std::uint64_t bits_ = 0;                 // entities of up to 64 properties
        std::unique_ptr<std::uint64_t[]> more_;  // larger ones
        std::uint32_t size_ = 0;
    };

    void fireFault() const;
    bool validateProperties(core::ErrorPtr* error);
    bool validateModelRules(const AttributeDescription& a, const core::Value& value, core::ErrorPtr* error) const;
    void markChanged(std::size_t property);
    // Relationship plumbing; `maintainInverse` is false while an inverse is being updated.
    void setToOne(const RelationshipDescription& r, core::Ref<ManagedObject> target, bool maintainInverse);
    void addToMany(const RelationshipDescription& r, const core::Ref<ManagedObject>& target, bool maintainInverse);
    void removeToMany(const RelationshipDescription& r, const ManagedObject* target, bool maintainInverse);
    void setToMany(const RelationshipDescription& r, const std::vector<core::Ref<ManagedObject>>& targets);
    Relation& loadedRelation(const RelationshipDescription& r) const;
    void clearData();

    ManagedObjectContext* context_ = nullptr;
    const EntityDescription* entity_ = nullptr;
    ManagedObjectID id_;
    bool fault_ = true;
    bool inserted_ = false;
    bool updated_ = false;
    bool deleted_ = false;
    bool listedAsChanged_ = false;  // in the context's list of changed objects
    bool writing_ = false;          // its changes are being written by a background save
    std::int64_t version_ = 0;      // the stored row's version when read
    std::vector<core::Value> values_;
    std::vector<Relation> relations_;
    PropertyMask changed_;  // attributes, then relationships
};

}  // namespace store
