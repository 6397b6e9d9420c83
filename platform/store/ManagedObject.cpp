/*
 * Holds the state of one managed object. Attribute values sit in values_ and relationships in
 * relations_, each at the slot its description gives. The changed_ mask has one bit per attribute,
 * followed by one per relationship at attributes().size() + slot. Reads and writes first fire the
 * fault, so the context fills in the data, and each change marks the mask and notifies the
 * context. Relationship setters keep the inverse side in step by calling the counterpart with
 * maintainInverse false, which stops the recursion. A to-many relation keeps a member vector and,
 * past 16 members, an open-addressing pointer index. Validation applies the model's rules first
 * and then the class's validateValue.
 */
#include "platform/store/ManagedObject.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/StoreError.h"

CORE_DEFINE_CLASS(store::ManagedObject, core::Object)

namespace store {

namespace {

// Past this many members a to-many relationship keeps a hash index, so that
// adding the members of a large import one by one stays linear.
constexpr std::size_t IndexedMembershipThreshold = 16;

// The object must already be owned by a shared pointer for shared_from_this to work; const is cast
// away only to obtain that reference.
core::Ref<ManagedObject> refOf(const ManagedObject* o) {
    return std::static_pointer_cast<ManagedObject>(const_cast<ManagedObject*>(o)->shared_from_this());
}

// The offending value is put into the error info only when it is not nil.
core::ErrorPtr validationError(ErrorCode code, const ManagedObject& object, std::string_view key,
                               const core::Value& value, const std::string& why) {
    core::Dictionary info;
    info.set(ValidationObjectErrorKey, core::Value(refOf(&object)));
    info.set(ValidationKeyErrorKey, core::Value(std::string(key)));
    if (!value.isNil()) info.set(ValidationValueErrorKey, value);
    return makeError(code, why, std::move(info));
}

}  // namespace

namespace {
// Address 1 marks an erased slot. It differs from null, so probes continue past erased entries,
// and no aligned object can have that address.
const ManagedObject* tombstone() noexcept { return reinterpret_cast<const ManagedObject*>(std::uintptr_t{1}); }
}  // namespace

// Returns o's slot if o is present; otherwise the first tombstone met, or else the null slot that
// ended the probe. The slot count is a power of two (32 and up), and bits is its log2, so for 32
// slots the top 5 bits of the product choose the start. The loop always ends because insert keeps
// at least half of the slots non-null-free before adding.
std::size_t ManagedObject::MemberIndex::slotOf(const ManagedObject* o) const noexcept {
    std::size_t mask = slots_.size() - 1;
    // The high bits of a multiplicative hash: addresses of objects made one
    // after another differ in a few low bits only.
    int bits = std::countr_zero(slots_.size());
    std::size_t i =
        static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(o) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
    std::size_t firstFree = slots_.size();
    for (;; i = (i + 1) & mask) {
        const ManagedObject* slot = slots_[i];
        if (slot == o) return i;
        if (slot == nullptr) return firstFree < slots_.size() ? firstFree : i;
        if (slot == tombstone() && firstFree == slots_.size()) firstFree = i;
    }
}

bool ManagedObject::MemberIndex::contains(const ManagedObject* o) const noexcept {
    return !slots_.empty() && slots_[slotOf(o)] == o;
}

void ManagedObject::MemberIndex::insert(const ManagedObject* o) {
    // Growth happens before the lookup, so slotOf never runs on an empty table. used_ also counts
    // tombstones, because erase does not decrement it, so erased entries still push the table
    // toward a rebuild that drops them.
    if ((used_ + 1) * 2 > slots_.size()) grow();
    std::size_t i = slotOf(o);
    if (slots_[i] == o) return;
    // Reusing a tombstone leaves used_ unchanged because that slot was already counted.
    if (slots_[i] == nullptr) ++used_;
    slots_[i] = o;
}

void ManagedObject::MemberIndex::erase(const ManagedObject* o) noexcept {
    if (slots_.empty()) return;
    std::size_t i = slotOf(o);
    if (slots_[i] == o) slots_[i] = tombstone();
}

// Rebuilds the table from the live members only. Its size starts at 32 and doubles until it is at
// least four times members plus one; for example, 16 members need 68, so the size becomes 128.
void ManagedObject::MemberIndex::grow() {
    std::vector<const ManagedObject*> old;
    old.swap(slots_);
    std::size_t members = 0;
    for (const ManagedObject* o : old)
        if (o && o != tombstone()) ++members;
    std::size_t size = 32;
    while (size < (members + 1) * 4) size *= 2;  // a quarter full after growing
    slots_.assign(size, nullptr);
    used_ = 0;
    for (const ManagedObject* o : old) {
        if (!o || o == tombstone()) continue;
        // Each member can go straight into slotOf's result because the fresh table has no
        // tombstones or duplicates.
        slots_[slotOf(o)] = o;
        ++used_;
    }
}

bool ManagedObject::Relation::contains(const ManagedObject* o) const {
    if (index) return index->contains(o);
    // Below the threshold, membership is a linear scan of the vector.
    return std::any_of(members.begin(), members.end(), [o](const auto& m) { return m.get() == o; });
}

// The index is built once, from the existing members, when a relation reaches 16 of them. add does
// not check for duplicates; addToMany calls contains first.
void ManagedObject::Relation::add(core::Ref<ManagedObject> o) {
    if (!index && members.size() >= IndexedMembershipThreshold) {
        index = std::make_unique<MemberIndex>();
        for (const auto& m : members) index->insert(m.get());
    }
    if (index) index->insert(o.get());
    members.push_back(std::move(o));
}

bool ManagedObject::Relation::remove(const ManagedObject* o) {
    // Removal still scans the vector linearly; the index is only kept in step. The result is false
    // when o is not a member.
    auto found = std::find_if(members.begin(), members.end(), [o](const auto& m) { return m.get() == o; });
    if (found == members.end()) return false;
    members.erase(found);
    if (index) index->erase(o);
    return true;
}

void ManagedObject::Relation::clearMembers() {
    members.clear();
    // Dropping the index means a refilled relation starts with linear scans again.
    index.reset();
}

void ManagedObject::PropertyMask::assign(std::size_t count) {
    size_ = static_cast<std::uint32_t>(count);
    bits_ = 0;
    more_.reset();
    // Up to 64 properties fit in the inline word; more allocate a separate array, which
    // make_unique value-initialises to zero.
    if (count > 64) more_ = std::make_unique<std::uint64_t[]>(wordCount());  // zeroed
}

void ManagedObject::PropertyMask::set(std::size_t i, bool on) noexcept {
    // Bit i lives in word i/64 at position i%64; for example, property 70 is bit 6 of word 1.
    std::uint64_t bit = std::uint64_t{1} << (i & 63);
    std::uint64_t& word = words()[i >> 6];
    word = on ? (word | bit) : (word & ~bit);
}

void ManagedObject::PropertyMask::setFirst(std::size_t count) noexcept {
    // The count is clamped to the mask's size.
    for (std::size_t i = 0; i < count && i < size_; ++i) set(i, true);
}

void ManagedObject::PropertyMask::clearAll() noexcept {
    // At least one word is always cleared or tested, so the inline word is covered even for a
    // small mask.
    std::fill(words(), words() + std::max<std::size_t>(1, wordCount()), 0);
}

bool ManagedObject::PropertyMask::any() const noexcept {
    const std::uint64_t* w = words();
    return std::any_of(w, w + std::max<std::size_t>(1, wordCount()), [](std::uint64_t x) { return x != 0; });
}

ManagedObject::~ManagedObject() = default;

void ManagedObject::fireFault() const {
    // Only a fault with a context is filled in; the context writes into this object, which is why
    // const is cast away.
    if (fault_ && context_) context_->fulfillFault(const_cast<ManagedObject&>(*this));
}

// Attributes are looked up first, then relationships, and any other key goes to core::Object. A
// slot past the stored data reads as nil. Each to-many read loads the relation and builds a new
// Array for an ordered relationship or a Set otherwise.
core::Value ManagedObject::valueForKey(std::string_view key) const {
    if (entity_) {
        if (const AttributeDescription* a = entity_->attributeNamed(key)) {
            fireFault();
            return a->slot() < values_.size() ? values_[a->slot()] : core::Value();
        }
        if (const RelationshipDescription* r = entity_->relationshipNamed(key)) {
            fireFault();
            if (r->slot() >= relations_.size()) return core::Value();
            if (!r->isToMany()) {
                const auto& target = relations_[r->slot()].object;
                return target ? core::Value(target) : core::Value();
            }
            const Relation& rel = loadedRelation(*r);
            if (r->isOrdered()) {
                core::Array items;
                items.reserve(rel.members.size());
                for (const auto& m : rel.members) items.push_back(core::Value(m));
                return core::Value(std::move(items));
            }
            core::Set items;
            for (const auto& m : rel.members) items.insert(core::Value(m));
            return core::Value(std::move(items));
        }
    }
    return core::Object::valueForKey(key);
}

// A to-one relationship takes a managed object or nil/null. A to-many relationship takes an array
// or a set, and nil/null empties it because setToMany then receives no targets.
void ManagedObject::setValueForKey(const core::Value& value, std::string_view key) {
    if (entity_) {
        if (const AttributeDescription* a = entity_->attributeNamed(key)) {
            setAttributeValue(*a, value);
            return;
        }
        if (const RelationshipDescription* r = entity_->relationshipNamed(key)) {
            fireFault();
            if (!r->isToMany()) {
                auto target = value.objectAs<ManagedObject>();
                CORE_ASSERT(target || value.isNilOrNull(), "the relationship %s of %s takes a managed object, not %s",
                            r->name().c_str(), entity_->name().c_str(), value.typeName());
                setToOne(*r, std::move(target), true);
                return;
            }
            std::vector<core::Ref<ManagedObject>> targets;
            const std::vector<core::Value>* items = value.isArray() ? &value.array()
                                                    : value.isSet() ? &value.set().values()
                                                                    : nullptr;
            CORE_ASSERT(items || value.isNilOrNull(), "the relationship %s of %s takes a set or an array, not %s",
                        r->name().c_str(), entity_->name().c_str(), value.typeName());
            if (items) {
                for (const core::Value& item : *items) {
                    auto target = item.objectAs<ManagedObject>();
                    CORE_ASSERT(target, "the relationship %s of %s holds managed objects only", r->name().c_str(),
                                entity_->name().c_str());
                    targets.push_back(std::move(target));
                }
            }
            setToMany(*r, targets);
            return;
        }
    }
    core::Object::setValueForKey(value, key);
}

const core::Value& ManagedObject::attributeValue(const AttributeDescription& attribute) const {
    // The slot must point back to this very description, so an attribute of another entity that
    // happens to share a slot is rejected.
    CORE_ASSERT(entity_ && attribute.slot() < values_.size() && entity_->attributes()[attribute.slot()] == &attribute,
                "the attribute %s is not one of %s", attribute.name().c_str(), entity_ ? entity_->name().c_str() : "?");
    fireFault();
    return values_[attribute.slot()];
}

const ManagedObject* ManagedObject::toOneObject(const RelationshipDescription& relationship) const {
    CORE_ASSERT(!relationship.isToMany(), "%s is a to-many relationship", relationship.name().c_str());
    // Unlike the other readers, this does not fire the fault, so a fault answers null.
    if (fault_ || relationship.slot() >= relations_.size()) return nullptr;
    return relations_[relationship.slot()].object.get();
}

void ManagedObject::setAttributeValue(const AttributeDescription& attribute, const core::Value& value) {
    CORE_ASSERT(entity_ && attribute.slot() < values_.size() && entity_->attributes()[attribute.slot()] == &attribute,
                "the attribute %s is not one of %s", attribute.name().c_str(), entity_ ? entity_->name().c_str() : "?");
    fireFault();
    core::Value& slot = values_[attribute.slot()];
    // Null is stored as nil. An equal value of the same type is a no-op with no notification and
    // no change bit, but 5 replacing 5.0 counts as a change because the types differ.
    if (value.isNull()) {
        if (slot.isNil()) return;
    } else if (slot.type() == value.type() && slot.isEqual(value)) {
        return;
    }
    willChangeValueForKey(attribute.name());
    slot = value.isNull() ? core::Value() : value;
    markChanged(attribute.slot());
    didChangeValueForKey(attribute.name());
}

void ManagedObject::addRelatedObject(std::string_view key, const core::Ref<ManagedObject>& object) {
    const RelationshipDescription* r = entity_ ? entity_->relationshipNamed(key) : nullptr;
    CORE_ASSERT(r && r->isToMany(), "%s has no to-many relationship %.*s", entity_ ? entity_->name().c_str() : "?",
                static_cast<int>(key.size()), key.data());
    CORE_ASSERT(object, "cannot add nothing to %.*s", static_cast<int>(key.size()), key.data());
    addToMany(*r, object, true);
}

void ManagedObject::removeRelatedObject(std::string_view key, const core::Ref<ManagedObject>& object) {
    const RelationshipDescription* r = entity_ ? entity_->relationshipNamed(key) : nullptr;
    CORE_ASSERT(r && r->isToMany(), "%s has no to-many relationship %.*s", entity_ ? entity_->name().c_str() : "?",
                static_cast<int>(key.size()), key.data());
    // A null object is ignored instead of asserted.
    if (object) removeToMany(*r, object.get(), true);
}

std::vector<core::Ref<ManagedObject>> ManagedObject::relatedObjects(std::string_view key) const {
    const RelationshipDescription* r = entity_ ? entity_->relationshipNamed(key) : nullptr;
    // Without a context the result is empty; otherwise it is a copy of the loaded members.
    if (!r || !r->isToMany() || !context_) return {};
    return loadedRelation(*r).members;
}

void ManagedObject::markChanged(std::size_t property) {
    if (property < changed_.size()) changed_.set(property, true);
    // An inserted object is never flagged as updated; the context is notified on every change.
    if (!inserted_) updated_ = true;
    if (context_) context_->noteChanged(*this);
}

ManagedObject::Relation& ManagedObject::loadedRelation(const RelationshipDescription& r) const {
    fireFault();
    auto& self = const_cast<ManagedObject&>(*this);
    Relation& rel = self.relations_[r.slot()];
    if (!rel.loaded) {
        // An inserted object has nothing stored, so only fetched objects ask the context. The
        // relation is marked loaded even when there is no context, so the load is attempted only
        // once until clearData.
        if (context_ && !inserted_) context_->loadRelationship(self, r);
        rel.loaded = true;
    }
    return rel;
}

// Order for the inverse: the old target is detached first, and then the new target is attached.
// For example, when A's spouse is set to B while B's spouse is C, C's spouse is cleared and B's
// spouse becomes A, and A's former spouse is cleared too if it still points at A.
void ManagedObject::setToOne(const RelationshipDescription& r, core::Ref<ManagedObject> target, bool maintainInverse) {
    fireFault();
    CORE_ASSERT(!target || target->context_ == context_,
                "illegal relationship %s between objects of different contexts", r.name().c_str());
    Relation& rel = relations_[r.slot()];
    if (rel.object == target) return;
    core::Ref<ManagedObject> old = rel.object;
    willChangeValueForKey(r.name());
    rel.object = target;
    markChanged(entity_->attributes().size() + r.slot());
    didChangeValueForKey(r.name());
    const RelationshipDescription* inverse = r.inverseRelationship();
    if (!maintainInverse || !inverse) return;
    if (old) {
        if (inverse->isToMany())
            old->removeToMany(*inverse, this, false);
        else if (old->relations_[inverse->slot()].object.get() == this)
            old->setToOne(*inverse, nullptr, false);
    }
    if (target) {
        auto self = refOf(this);
        if (inverse->isToMany()) {
            target->addToMany(*inverse, self, false);
        } else {
            target->fireFault();
            core::Ref<ManagedObject> previous = target->relations_[inverse->slot()].object;
            if (previous && previous.get() != this) previous->setToOne(r, nullptr, false);
            target->setToOne(*inverse, self, false);
        }
    }
}

// If the inverse is to-one and the target belonged to another owner, it leaves that owner's set
// first. For example, adding track T, whose radio is R2, to this radio's tracks removes T from
// R2's tracks and sets T's radio to this object.
void ManagedObject::addToMany(const RelationshipDescription& r, const core::Ref<ManagedObject>& target,
                              bool maintainInverse) {
    CORE_ASSERT(target->context_ == context_, "illegal relationship %s between objects of different contexts",
                r.name().c_str());
    Relation& rel = loadedRelation(r);
    if (rel.contains(target.get())) return;
    willChangeForKey(r.name(), core::ChangeKind::Insertion);
    rel.add(target);
    markChanged(entity_->attributes().size() + r.slot());
    didChangeForKey(r.name(), core::ChangeKind::Insertion);
    const RelationshipDescription* inverse = r.inverseRelationship();
    if (!maintainInverse || !inverse) return;
    auto self = refOf(this);
    if (inverse->isToMany()) {
        target->addToMany(*inverse, self, false);
    } else {
        target->fireFault();
        core::Ref<ManagedObject> previous = target->relations_[inverse->slot()].object;
        if (previous && previous.get() != this) previous->removeToMany(r, target.get(), false);
        target->setToOne(*inverse, self, false);
    }
}

void ManagedObject::removeToMany(const RelationshipDescription& r, const ManagedObject* target, bool maintainInverse) {
    Relation& rel = loadedRelation(r);
    if (!rel.contains(target)) return;
    // Removing from the vector may release the last reference, so this reference keeps the target
    // alive for the notifications and the inverse update.
    core::Ref<ManagedObject> keep = refOf(target);  // the member may hold the last reference
    willChangeForKey(r.name(), core::ChangeKind::Removal);
    rel.remove(target);
    markChanged(entity_->attributes().size() + r.slot());
    didChangeForKey(r.name(), core::ChangeKind::Removal);
    const RelationshipDescription* inverse = r.inverseRelationship();
    if (!maintainInverse || !inverse) return;
    if (inverse->isToMany())
        keep->removeToMany(*inverse, this, false);
    else if (keep->valueForKey(inverse->name()).objectAs<ManagedObject>().get() == this)
        keep->setToOne(*inverse, nullptr, false);
}

// Nulls are dropped and duplicates keep their first position. Members that are not wanted are
// removed and missing ones are appended, each with its inverse maintained. An ordered relation is
// then put into the given order under one Replacement notification. For example, members [A,B] and
// targets [B,C,B] give [B,C]; A is removed, C is added, and no replacement follows.
void ManagedObject::setToMany(const RelationshipDescription& r, const std::vector<core::Ref<ManagedObject>>& targets) {
    Relation& rel = loadedRelation(r);
    std::unordered_set<const ManagedObject*> wanted;
    std::vector<core::Ref<ManagedObject>> unique;
    for (const auto& t : targets)
        if (t && wanted.insert(t.get()).second) unique.push_back(t);
    std::vector<core::Ref<ManagedObject>> removed;
    for (const auto& m : rel.members)
        if (!wanted.count(m.get())) removed.push_back(m);
    for (const auto& m : removed) removeToMany(r, m.get(), true);
    for (const auto& t : unique) addToMany(r, t, true);
    if (r.isOrdered()) {
        Relation& now = relations_[r.slot()];
        bool same =
            now.members.size() == unique.size() && std::equal(unique.begin(), unique.end(), now.members.begin());
        if (!same) {
            willChangeForKey(r.name(), core::ChangeKind::Replacement);
            now.members = unique;
            markChanged(entity_->attributes().size() + r.slot());
            didChangeForKey(r.name(), core::ChangeKind::Replacement);
        }
    }
}

void ManagedObject::clearData() {
    for (auto& v : values_) v = core::Value();
    for (auto& r : relations_) {
        r.object = nullptr;
        if (!r.members.empty() || r.index) r.clearMembers();
        // Relations are marked unloaded so the next access loads them again, and the change bits
        // are reset.
        r.loaded = false;
    }
    changed_.clearAll();
}

core::Dictionary ManagedObject::changedValues() const {
    core::Dictionary out;
    // A fault reports no changes rather than firing itself.
    if (!entity_ || fault_) return out;
    const auto& attributes = entity_->attributes();
    for (std::size_t i = 0; i < changed_.size(); ++i) {
        if (!changed_[i]) continue;
        if (i < attributes.size()) {
            out.set(core::Value(attributes[i]->name()), values_[i]);
        } else {
            const RelationshipDescription* r = entity_->relationships()[i - attributes.size()];
            core::Value v = valueForKey(r->name());
            // A cleared to-one becomes null, so it is told apart from a key that is not present.
            out.set(core::Value(r->name()), v.isNil() ? core::Value::null() : v);
        }
    }
    return out;
}

// The default accepts every value. Subclasses may correct the value in place through the
// reference.
bool ManagedObject::validateValue(core::Value&, std::string_view, core::ErrorPtr*) { return true; }

bool ManagedObject::validateModelRules(const AttributeDescription& a, const core::Value& value,
                                       core::ErrorPtr* error) const {
    // Nil passes only for an optional attribute; any other value must also be of a kind
    // acceptsValue allows.
    if (value.isNil()) {
        if (a.isOptional()) return true;
        return fail(error, validationError(ValidationMissingMandatoryPropertyError, *this, a.name(), value,
                                           "the attribute " + a.name() + " of " + entity_->name() + " is required"));
    }
    if (!a.acceptsValue(value))
        return fail(error, validationError(ValidationError, *this, a.name(), value,
                                           "the attribute " + a.name() + " of " + entity_->name() + " takes " +
                                               AttributeDescription::typeName(a.attributeType()) + ", not " +
                                               value.typeName()));
    return true;
}

// Every failure is collected rather than stopping at the first. To-many relationships are skipped.
// The reference v lets validateValue rewrite a stored attribute without a change notification or
// change bit.
bool ManagedObject::validateProperties(core::ErrorPtr* error) {
    fireFault();
    std::vector<core::ErrorPtr> errors;
    auto note = [&](core::ErrorPtr e, std::string_view key) {
        // A failure that supplied no error still gets a generic one naming the key.
        errors.push_back(e ? std::move(e) : makeError(ValidationError, "invalid value for " + std::string(key)));
    };
    // The model's rules first, then the class's own; a class may correct a
    // value in place.
    for (const AttributeDescription* a : entity_->attributes()) {
        core::Value& v = values_[a->slot()];
        core::ErrorPtr e;
        if (!validateModelRules(*a, v, &e) || !validateValue(v, a->name(), &e)) note(std::move(e), a->name());
    }
    for (const RelationshipDescription* r : entity_->relationships()) {
        if (r->isToMany()) continue;
        const auto& target = relations_[r->slot()].object;
        if (!target && !r->isOptional()) {
            note(validationError(ValidationMissingMandatoryPropertyError, *this, r->name(), core::Value(),
                                 "the relationship " + r->name() + " of " + entity_->name() + " is required"),
                 r->name());
            continue;
        }
        core::Value v = target ? core::Value(target) : core::Value();
        core::ErrorPtr e;
        if (!validateValue(v, r->name(), &e)) note(std::move(e), r->name());
    }
    if (errors.empty()) return true;
    return fail(error, combineErrors(errors));
}

bool ManagedObject::validateForInsert(core::ErrorPtr* error) { return validateProperties(error); }

bool ManagedObject::validateForUpdate(core::ErrorPtr* error) { return validateProperties(error); }

// Only Deny relationships are checked, and the first non-empty one fails; a to-many relation is
// loaded to test it.
bool ManagedObject::validateForDelete(core::ErrorPtr* error) {
    fireFault();
    for (const RelationshipDescription* r : entity_->relationships()) {
        if (r->deleteRule() != DeleteRule::Deny) continue;
        bool empty = r->isToMany() ? loadedRelation(*r).members.empty() : !relations_[r->slot()].object;
        if (!empty)
            return fail(error, validationError(ValidationRelationshipDeniedDeleteError, *this, r->name(), core::Value(),
                                               "cannot delete " + entity_->name() + " while its " + r->name() +
                                                   " relationship is not empty"));
    }
    return true;
}

std::string ManagedObject::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + "> (entity: " + (entity_ ? entity_->name() : std::string("?")) +
           "; id: " + id_.URIRepresentation() + (fault_ ? "; fault" : "") + ")";
}

// These typed getters return "", 0, 0.0 or false when the key's value is missing or of another
// kind.
std::string ManagedObject::stringForKey(std::string_view key) const {
    core::Value v = valueForKey(key);
    return v.isString() ? v.string() : std::string();
}

std::int64_t ManagedObject::integerForKey(std::string_view key) const {
    core::Value v = valueForKey(key);
    return v.isNumber() ? v.integerValue() : 0;
}

double ManagedObject::doubleForKey(std::string_view key) const {
    core::Value v = valueForKey(key);
    return v.isNumber() ? v.doubleValue() : 0.0;
}

bool ManagedObject::boolForKey(std::string_view key) const {
    core::Value v = valueForKey(key);
    // A non-number value such as the string "YES" reads as false.
    return v.isNumber() && v.boolValue();
}

}  // namespace store
