/*
 * Keeps this context's objects in a table keyed by object ID, the list of its changed objects, and
 * a link to either a store coordinator or a parent context, and through them creates, loads,
 * deletes, validates and saves objects. A read that the context cannot answer itself goes upward:
 * a fault or a to-many relationship is filled from the parent's snapshotForID or relatedIDs, run
 * on the parent's queue, or from the coordinator at the root. A fetch that unsaved changes may
 * affect reads the stored IDs and then lays each ancestor's gathered changes over them, root
 * first, ending with this context's own. A save validates the changed list, then pushes changes
 * into the parent (copying new objects or handing them over) or writes them to the store. Refresh,
 * reset and merge bring objects back in line with their source.
 */
#include "platform/store/ManagedObjectContext.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ManagedObjectContextWork.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/PredicateEvaluator.h"
#include "platform/store/StoreError.h"

CORE_DEFINE_CLASS(store::ManagedObjectContext, core::Object)

namespace store {

core::Ref<ManagedObjectContext> ManagedObjectContext::create(ConcurrencyType type) {
    return std::make_shared<ManagedObjectContext>(type);
}

ManagedObjectContext::ManagedObjectContext(ConcurrencyType type) : type_(type) {
    if (type_ == ConcurrencyType::PrivateQueue) queue_.emplace("store.ManagedObjectContext");
}

// clearData drops each object's values and relations, and the relations hold references to other
// objects. Clearing every registered object first breaks the cycles between related objects, so
// they can be freed once the table releases them.
ManagedObjectContext::~ManagedObjectContext() {
    // Objects may outlive their context; they must not point at it then, and
    // the relationships among them must not keep each other alive.
    for (const auto& object : registered_) {
        object->clearData();
        object->context_ = nullptr;
    }
}

// A Confinement context runs the work at once on the caller's thread. The queued kinds return
// before the work has run, so a caller must not read anything the work sets right after this call.
void ManagedObjectContext::performBlock(std::function<void()> work) {
    switch (type_) {
        case ConcurrencyType::Confinement:
            work();
            break;
        case ConcurrencyType::MainQueue:
            core::DispatchQueue::main().async(std::move(work));
            break;
        case ConcurrencyType::PrivateQueue:
            queue_->async(std::move(work));
            break;
    }
}

// Runs the work directly when the caller is already on the target queue, instead of queueing a
// sync behind itself. The nested parent calls in fulfillFault, snapshotForID and overlayAncestors
// can reach a queue that is already current.
void ManagedObjectContext::performBlockAndWait(const std::function<void()>& work) {
    switch (type_) {
        case ConcurrencyType::Confinement:
            work();
            break;
        case ConcurrencyType::MainQueue:
            if (core::DispatchQueue::main().isCurrent())
                work();
            else
                core::DispatchQueue::main().sync(work);
            break;
        case ConcurrencyType::PrivateQueue:
            if (queue_->isCurrent())
                work();
            else
                queue_->sync(work);
            break;
    }
}

void ManagedObjectContext::setPersistentStoreCoordinator(std::shared_ptr<PersistentStoreCoordinator> coordinator) {
    // The assertion keeps a coordinator and a parent exclusive. Clearing either one with null is
    // allowed at any time.
    CORE_ASSERT(!parent_ || !coordinator, "a context has either a coordinator or a parent context");
    coordinator_ = std::move(coordinator);
}

// Walks up the chain of parents, so a child uses its root's coordinator. The result is null when
// the root has none.
std::shared_ptr<PersistentStoreCoordinator> ManagedObjectContext::persistentStoreCoordinator() const {
    if (coordinator_) return coordinator_;
    return parent_ ? parent_->persistentStoreCoordinator() : nullptr;
}

void ManagedObjectContext::setParentContext(core::Ref<ManagedObjectContext> parent) {
    CORE_ASSERT(!coordinator_ || !parent, "a context has either a coordinator or a parent context");
    parent_ = std::move(parent);
}

// Both insertNewObject and checkRequest treat a null model, meaning no coordinator up the chain,
// as an error.
const ManagedObjectModel* ManagedObjectContext::model() const {
    auto coordinator = persistentStoreCoordinator();
    return coordinator ? coordinator->model().get() : nullptr;
}

PersistentStoreCoordinator* ManagedObjectContext::storeCoordinator() const {
    return persistentStoreCoordinator().get();
}

// ---- objects -------------------------------------------------------------------------

core::Ref<ManagedObject> ManagedObjectContext::makeObject(const EntityDescription& entity, const ManagedObjectID& id) {
    // Builds an object that is not registered yet: one value per attribute, one Relation per
    // relationship, and one changed flag per property, all indexed by slot. fault_ keeps its
    // default of true, so the callers decide whether the object starts loaded.
    core::Ref<ManagedObject> object;
    if (!entity.managedObjectClassName().empty()) {
        const core::Class* cls = core::Class::named(entity.managedObjectClassName());
        // dynamic_pointer_cast yields null when the named class is not a ManagedObject. That case
        // takes the same fallback as a class that is not registered.
        if (cls && cls->canInstantiate()) object = std::dynamic_pointer_cast<ManagedObject>(cls->instantiate());
        if (!object) {
            // Said once per entity: a model naming a class the program lacks is
            // a packaging mistake, not something to repeat for every object.
            static std::mutex mutex;
            static std::unordered_set<const EntityDescription*> warned;
            std::lock_guard lock(mutex);
            if (warned.insert(&entity).second)
                CORE_LOG("no managed object class named %@ for entity %@; using the plain managed object",
                         entity.managedObjectClassName(), entity.name());
        }
    }
    if (!object) object = std::make_shared<ManagedObject>();
    object->entity_ = &entity;
    object->id_ = id;
    object->context_ = this;
    // These sizes must match the entity. values_ and relations_ are indexed by slot, and changed_
    // by the attribute count plus the relationship slot.
    object->values_.resize(entity.attributes().size());
    object->relations_.resize(entity.relationships().size());
    object->changed_.assign(entity.attributes().size() + entity.relationships().size());
    return object;
}

// The table is keyed by object ID, so insert fails when an entry with an equal ID exists. If that
// entry is a different object it is replaced. If it is the same object, nothing happens.
void ManagedObjectContext::registerObject(const core::Ref<ManagedObject>& object) {
    // A new object for an ID takes the place of the one registered before.
    auto [at, added] = registered_.insert(object);
    if (!added && at->get() != object.get()) {
        registered_.erase(at);
        registered_.insert(object);
    }
}

// mutations_ counts every change, repeats included. The changed_ list holds each object once,
// guarded by listedAsChanged_, and stores raw pointers.
void ManagedObjectContext::noteChanged(ManagedObject& object) {
    ++mutations_;
    if (object.listedAsChanged_) return;
    object.listedAsChanged_ = true;
    changed_.push_back(&object);
}

core::Ref<ManagedObject> ManagedObjectContext::insertNewObject(std::string_view entityName, core::ErrorPtr* error) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    const ManagedObjectModel* m = model();
    const EntityDescription* entity = m ? m->entityNamed(entityName) : nullptr;
    if (!entity) {
        fail(error, makeError(UnknownEntityError, "no entity named \"" + std::string(entityName) + "\""));
        return nullptr;
    }
    return insertNewObject(*entity, error);
}

core::Ref<ManagedObject> ManagedObjectContext::insertNewObject(const EntityDescription& entity, core::ErrorPtr* error) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    // An abstract entity is rejected under the UnknownEntityError code.
    if (entity.isAbstract()) {
        fail(error, makeError(UnknownEntityError, "the entity " + entity.name() + " is abstract"));
        return nullptr;
    }
    // The temporary ID stays until obtainPermanentIDsForObjects or a save gives the object a
    // permanent one through assignPermanentID.
    auto object = makeObject(entity, ManagedObjectID::temporary(entity));
    // A new object is loaded from the start. Every relationship is marked loaded, so reading one
    // does not ask the store for a row it cannot have yet.
    object->fault_ = false;
    object->inserted_ = true;
    for (const AttributeDescription* a : entity.attributes()) object->values_[a->slot()] = a->defaultValue();
    for (auto& r : object->relations_) r.loaded = true;
    registerObject(object);
    noteChanged(*object);
    // The hook runs after registration and listing, so the object can already be found by its ID
    // inside it.
    object->awakeFromInsert();
    return object;
}

void ManagedObjectContext::deleteObject(const core::Ref<ManagedObject>& object) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    // The deleted_ check also ends cascades that come back around. For example, A cascades to B
    // and B cascades to A: the second visit to A returns here.
    if (!object || object->deleted_) return;
    CORE_ASSERT(object->context_ == this, "cannot delete an object of another context");
    // The values and to-one links must be loaded before the relationships can be walked.
    object->fireFault();
    // deleted_ is set before the relationships are walked, so a cascade that reaches this object
    // again stops at once.
    object->deleted_ = true;
    noteChanged(*object);
    for (const RelationshipDescription* r : object->entity_->relationships()) {
        DeleteRule rule = r->deleteRule();
        // Deny and NoAction relationships are neither unlinked from their inverse nor cascaded
        // here.
        if (rule == DeleteRule::Deny || rule == DeleteRule::NoAction) continue;
        std::vector<core::Ref<ManagedObject>> targets;
        // targets is a copy of the members, so the inverse updates and cascades below do not walk
        // a list that they change.
        if (r->isToMany())
            targets = object->loadedRelation(*r).members;
        else if (object->relations_[r->slot()].object)
            targets.push_back(object->relations_[r->slot()].object);
        // The inverse side is cleared with maintainInverse false, which leaves this object's own
        // links in place. A to-one inverse is cleared only while it still names this object.
        if (const RelationshipDescription* inverse = r->inverseRelationship()) {
            for (const auto& t : targets) {
                if (inverse->isToMany())
                    t->removeToMany(*inverse, object.get(), false);
                else if (t->valueForKey(inverse->name()).objectAs<ManagedObject>() == object)
                    t->setToOne(*inverse, nullptr, false);
            }
        }
        if (rule == DeleteRule::Cascade)
            for (const auto& t : targets) deleteObject(t);
    }
}

// When a temporary ID is not registered, the permanent ID remembered for it is tried. A caller
// still holding an object's temporary ID from before a save then finds the object.
core::Ref<ManagedObject> ManagedObjectContext::objectRegisteredForID(const ManagedObjectID& id) const {
    auto found = registered_.find(id);
    if (found != registered_.end()) return *found;
    if (id.isTemporaryID()) {
        auto permanent = permanentIDs_.find(id);
        if (permanent != permanentIDs_.end()) {
            found = registered_.find(permanent->second);
            if (found != registered_.end()) return *found;
        }
    }
    return nullptr;
}

// Does not read the store. An ID not yet registered yields a new fault, registered here, whose
// values load later. An invalid ID yields null.
core::Ref<ManagedObject> ManagedObjectContext::objectWithID(const ManagedObjectID& id) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    if (!id.isValid()) return nullptr;
    if (auto object = objectRegisteredForID(id)) return object;
    auto object = makeObject(id.entity(), id);
    registerObject(object);
    return object;
}

// Unlike objectWithID, this confirms that the row exists. A loaded object is returned at once.
// Otherwise a snapshot is read from the parent or the coordinator, and a missing row gives null
// with the error set.
core::Ref<ManagedObject> ManagedObjectContext::existingObjectWithID(const ManagedObjectID& id, core::ErrorPtr* error) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    if (!id.isValid()) {
        fail(error, makeError(ObjectNotFoundError, "no object for an invalid ID"));
        return nullptr;
    }
    if (auto object = objectRegisteredForID(id); object && !object->fault_) return object;
    std::shared_ptr<const RowSnapshot> snapshot;
    if (parent_)
        parent_->performBlockAndWait([&] { snapshot = parent_->snapshotForID(id, error); });
    else if (coordinator_)
        snapshot = coordinator_->snapshot(id, error);
    else
        fail(error, makeError(NoStoreError, "the context has neither coordinator nor parent"));
    if (!snapshot) return nullptr;
    // The first lookup kept only a loaded object. A registered fault is found again here and
    // filled in place, so existing references to it see the values.
    auto object = objectRegisteredForID(id);
    if (!object) {
        object = makeObject(snapshot->id.entity(), snapshot->id);
        registerObject(object);
    }
    if (object->fault_) fillFromSnapshot(*object, *snapshot);
    return object;
}

std::vector<core::Ref<ManagedObject>> ManagedObjectContext::registeredObjects() const {
    std::vector<core::Ref<ManagedObject>> out;
    out.reserve(registered_.size());
    for (const auto& object : registered_) out.push_back(object);
    // Sorting by ID makes the order independent of the hash table's layout.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->id_ < b->id_; });
    return out;
}

void ManagedObjectContext::forEachRegisteredObject(const std::function<void(const ManagedObject&)>& visit) const {
    for (const auto& object : registered_) visit(*object);
}

// Walks the table in slices keyed by the bucket in cursor, moving cursor past the buckets it
// finishes. For example, with count 100 and buckets of 60 and 70 entries, both buckets are visited
// (130 objects). It returns true while buckets remain. A rehash between calls changes which
// entries each bucket holds.
bool ManagedObjectContext::forSomeRegisteredObjects(std::size_t& cursor, std::size_t count,
                                                    const std::function<void(const ManagedObject&)>& visit) const {
    // The cursor is a bucket of the table: a bucket is visited whole.
    std::size_t visited = 0;
    for (; cursor < registered_.bucket_count() && visited < count; ++cursor)
        for (auto at = registered_.begin(cursor); at != registered_.end(cursor); ++at, ++visited) visit(**at);
    return cursor < registered_.bucket_count();
}

// isInserted excludes deleted objects, so an object inserted and then deleted before a save
// appears in none of these three lists.
std::vector<core::Ref<ManagedObject>> ManagedObjectContext::insertedObjects() const {
    std::vector<core::Ref<ManagedObject>> out;
    for (ManagedObject* o : changed_)
        if (o->isInserted()) out.push_back(std::static_pointer_cast<ManagedObject>(o->shared_from_this()));
    return out;
}

std::vector<core::Ref<ManagedObject>> ManagedObjectContext::updatedObjects() const {
    std::vector<core::Ref<ManagedObject>> out;
    for (ManagedObject* o : changed_)
        if (o->isUpdated() && !o->inserted_)
            out.push_back(std::static_pointer_cast<ManagedObject>(o->shared_from_this()));
    return out;
}

std::vector<core::Ref<ManagedObject>> ManagedObjectContext::deletedObjects() const {
    std::vector<core::Ref<ManagedObject>> out;
    for (ManagedObject* o : changed_)
        if (o->deleted_ && !o->inserted_) out.push_back(std::static_pointer_cast<ManagedObject>(o->shared_from_this()));
    return out;
}

// changed_ can hold objects that no longer have changes, such as one inserted and deleted again,
// so each object is asked.
bool ManagedObjectContext::hasChanges() const {
    return std::any_of(changed_.begin(), changed_.end(), [](const ManagedObject* o) { return o->hasChanges(); });
}

void ManagedObjectContext::assignPermanentID(ManagedObject& object, const ManagedObjectID& id,
                                             bool rememberTemporaryID) {
    ++mutations_;
    // The entry is taken out before id_ changes, because the table places entries by ID and a key
    // changed in place would leave the entry in the wrong bucket. Only the entry that is this very
    // object is moved.
    auto found = registered_.find(object.id_);
    decltype(registered_)::node_type node;
    if (found != registered_.end() && found->get() == &object) node = registered_.extract(found);
    // The temporary-to-permanent mapping lets objectRegisteredForID find the object by its old ID.
    if (rememberTemporaryID) permanentIDs_.emplace(object.id_, id);
    object.id_ = id;
    if (node) registered_.insert(std::move(node));
}

bool ManagedObjectContext::obtainPermanentIDsForObjects(const std::vector<core::Ref<ManagedObject>>& objects,
                                                        core::ErrorPtr* error) {
    PersistentStoreCoordinator* coordinator = storeCoordinator();
    if (!coordinator || !coordinator->hasStore())
        return fail(error, makeError(NoStoreError, "the context has no store"));
    std::vector<ManagedObject*> waiting;
    std::vector<ManagedObjectID> ids;
    // Only this context's objects that still have temporary IDs are sent. Null entries and objects
    // of other contexts are skipped.
    for (const auto& object : objects)
        if (object && object->context_ == this && object->id_.isTemporaryID()) {
            waiting.push_back(object.get());
            ids.push_back(object->id_);
        }
    if (ids.empty()) return true;
    // The coordinator replaces the IDs in place and in order, so ids[i] becomes waiting[i]'s new
    // ID. The temporary IDs are not remembered here.
    if (!coordinator->newPermanentIDs(ids, error)) return false;
    for (std::size_t i = 0; i < waiting.size(); ++i) assignPermanentID(*waiting[i], ids[i], false);
    return true;
}

// ---- faults and relationships ----------------------------------------------------------

void ManagedObjectContext::fulfillFault(ManagedObject& object) {
    // The snapshot also stays null when the context has neither parent nor coordinator. In either
    // case the object keeps the empty values that makeObject sized for it.
    core::ErrorPtr error;
    std::shared_ptr<const RowSnapshot> snapshot;
    if (parent_)
        parent_->performBlockAndWait([&] { snapshot = parent_->snapshotForID(object.id_, &error); });
    else if (coordinator_)
        snapshot = coordinator_->snapshot(object.id_, &error);
    if (!snapshot) {
        // The object is gone from the store (deleted by another context). It
        // reads as empty rather than stopping the program.
        CORE_LOG("cannot load %@: %@", object.id_.URIRepresentation(), error);
        // Marking the object loaded and its relationships loaded stops each later read from trying
        // the store again.
        object.fault_ = false;
        for (auto& r : object.relations_) r.loaded = true;
        return;
    }
    fillFromSnapshot(object, *snapshot);
}

void ManagedObjectContext::fillFromSnapshot(ManagedObject& object, const RowSnapshot& snapshot, bool takeValues) {
    // The values are replaced as a whole and resized to the attribute count, so a shorter snapshot
    // leaves the trailing attributes empty.
    std::size_t attributes = object.entity_->attributes().size();
    // A row read for this fetch alone (held by nothing else, never cached)
    // gives its values up instead of having them copied.
    if (takeValues)
        object.values_ = std::move(const_cast<RowSnapshot&>(snapshot).attributes);
    else
        object.values_ = snapshot.attributes;
    object.values_.resize(attributes);
    for (std::size_t i = 0; i < object.relations_.size(); ++i) {
        auto& rel = object.relations_[i];
        // Every relation is reset. A to-one link becomes a fault of the target's ID, and a to-many
        // one is left unloaded for loadRelationship to read on first use.
        rel = ManagedObject::Relation();
        if (i < snapshot.toOne.size() && snapshot.toOne[i].isValid()) rel.object = objectWithID(snapshot.toOne[i]);
    }
    // The stored version is kept so that rereadIfStale can tell when a later fetched row is newer.
    object.version_ = snapshot.version;
    object.fault_ = false;
    // A freshly filled object has no changes, so any flags left over from before are cleared.
    object.changed_.clearAll();
    object.awakeFromFetch();
}

void ManagedObjectContext::loadRelationship(ManagedObject& object, const RelationshipDescription& relationship) {
    std::vector<ManagedObjectID> ids;
    core::ErrorPtr error;
    bool ok = true;
    if (parent_)
        parent_->performBlockAndWait([&] { ok = parent_->relatedIDs(object.id_, relationship, ids, &error); });
    else if (coordinator_)
        ok = coordinator_->relatedIDs(object.id_, relationship, ids, &error);
    // On failure the relationship is filled with whatever IDs were gathered, possibly none, and is
    // still marked loaded, so it is not read again.
    if (!ok)
        CORE_LOG("cannot load the relationship %@ of %@: %@", relationship.name(), object.id_.URIRepresentation(),
                 error);
    auto& rel = object.relations_[relationship.slot()];
    rel.clearMembers();
    for (const ManagedObjectID& id : ids) {
        auto member = objectWithID(id);
        // Members that this context has deleted are left out. add also keeps the membership index
        // used for large sets.
        if (member && !member->deleted_) rel.add(member);
    }
    rel.loaded = true;
}

std::shared_ptr<const RowSnapshot> ManagedObjectContext::snapshotForID(const ManagedObjectID& id,
                                                                       core::ErrorPtr* error) {
    // Serves a child's reads. An object deleted here is reported as missing, so the child sees it
    // gone before the parent saves.
    auto object = objectRegisteredForID(id);
    if (object && object->deleted_) {
        fail(error, makeError(ObjectNotFoundError, "the object " + id.URIRepresentation() + " was deleted"));
        return nullptr;
    }
    // An object with unsaved or in-flight changes answers from memory, with its values and to-one
    // IDs. Its to-many members are answered separately by relatedIDs.
    if (object && !object->fault_ && (object->inserted_ || object->updated_ || object->writing_)) {
        auto snapshot = std::make_shared<RowSnapshot>();
        snapshot->id = object->id_;
        snapshot->version = object->version_;
        snapshot->attributes = object->values_;
        snapshot->toOne.resize(object->relations_.size());
        for (std::size_t i = 0; i < object->relations_.size(); ++i)
            if (const auto& target = object->relations_[i].object) snapshot->toOne[i] = target->id_;
        return snapshot;
    }
    // The object's own ID is used onward. When a child asks with a temporary ID that is mapped
    // here to a permanent one, the parent or store is asked for the permanent one.
    ManagedObjectID lookup = object ? object->id_ : id;
    if (parent_) {
        std::shared_ptr<const RowSnapshot> snapshot;
        parent_->performBlockAndWait([&] { snapshot = parent_->snapshotForID(lookup, error); });
        return snapshot;
    }
    if (!coordinator_) {
        fail(error, makeError(NoStoreError, "the context has neither coordinator nor parent"));
        return nullptr;
    }
    return coordinator_->snapshot(lookup, error);
}

bool ManagedObjectContext::relatedIDs(const ManagedObjectID& id, const RelationshipDescription& relationship,
                                      std::vector<ManagedObjectID>& out, core::ErrorPtr* error) {
    // Appends to out without clearing it. A loaded object answers from memory when the
    // relationship is loaded or the object is new, since the store has no row for a new object.
    auto object = objectRegisteredForID(id);
    if (object && !object->fault_ && (object->relations_[relationship.slot()].loaded || object->inserted_)) {
        for (const auto& m : object->relations_[relationship.slot()].members) out.push_back(m->id_);
        return true;
    }
    ManagedObjectID lookup = object ? object->id_ : id;
    if (parent_) {
        bool ok = true;
        parent_->performBlockAndWait([&] { ok = parent_->relatedIDs(lookup, relationship, out, error); });
        return ok;
    }
    if (!coordinator_) return fail(error, makeError(NoStoreError, "the context has neither coordinator nor parent"));
    return coordinator_->relatedIDs(lookup, relationship, out, error);
}

// ---- fetching -------------------------------------------------------------------------

bool ManagedObjectContext::hasPendingChangesFor(const EntityDescription& entity) const {
    // True when a changed object of the entity or one of its subentities is here, a background
    // save is writing the entity, or any ancestor has such changes. When it is false, the store
    // alone can answer a fetch.
    for (const ManagedObject* o : changed_)
        if (o->hasChanges() && o->entity_->isKindOfEntity(entity)) return true;
    if (backgroundSave_ && backgroundSave_->writes(entity)) return true;
    if (!parent_) return false;
    bool pending = false;
    parent_->performBlockAndWait([&] { pending = parent_->hasPendingChangesFor(entity); });
    return pending;
}

ManagedObjectContext::ChangeOverlay ManagedObjectContext::gatherChanges(const EntityDescription& entity,
                                                                        const Predicate* predicate) const {
    // Each changed object is sorted into in when it matches the predicate now, and into out when
    // it is deleted or no longer matches. out also removes rows that the store still lists as
    // matching.
    ChangeOverlay overlay;
    // One evaluator for all the changed objects: a long IN list is read once.
    PredicateEvaluator evaluator(predicate);
    auto gather = [&](ManagedObject* o) {
        if (o->deleted_) {
            overlay.out.push_back(o->id_);
            return;
        }
        // The evaluator reads the object through a Value that wraps it.
        core::Value self(std::static_pointer_cast<ManagedObject>(o->shared_from_this()));
        (evaluator.evaluateWithObject(self) ? overlay.in : overlay.out).push_back(o->id_);
    };
    for (ManagedObject* o : changed_)
        if (o->entity_->isKindOfEntity(entity) && o->hasChanges()) gather(o);
    // Objects whose rows a background save is writing: the store may not
    // hold them yet. One changed again since is gathered above.
    if (backgroundSave_)
        for (const auto& o : backgroundSave_->objects)
            if (o->writing_ && o->entity_->isKindOfEntity(entity) && !(o->listedAsChanged_ && o->hasChanges()))
                gather(o.get());
    return overlay;
}

void ManagedObjectContext::applyOverlay(const ChangeOverlay& overlay, std::vector<ManagedObjectID>& ids) {
    // Stored IDs keep the store's order. For example, ids [5,3,9] with out {3} and in {9,12} gives
    // [5,9]; 9 is already present, so only 12 is added, giving [5,9,12].
    if (overlay.out.empty() && overlay.in.empty()) return;
    // Sorted lists rather than hash sets: a save of 100,000 objects under
    // way gathers as many, and a node per ID cost more than the sorts.
    std::vector<ManagedObjectID> out = overlay.out;
    std::sort(out.begin(), out.end());
    std::vector<ManagedObjectID> result;
    result.reserve(ids.size() + overlay.in.size());
    for (const ManagedObjectID& id : ids)
        if (!std::binary_search(out.begin(), out.end(), id)) result.push_back(id);
    // The objects that match now and were not read from the store come
    // after the stored ones (each is gathered once).
    std::vector<ManagedObjectID> stored = result;
    std::sort(stored.begin(), stored.end());
    for (const ManagedObjectID& id : overlay.in)
        if (!std::binary_search(stored.begin(), stored.end(), id)) result.push_back(id);
    ids = std::move(result);
}

bool ManagedObjectContext::matchingIDs(const FetchRequest& request, const EntityDescription& entity,
                                       const Predicate* predicate, std::vector<ManagedObjectID>& out,
                                       core::ErrorPtr* error) {
    // The stored IDs are read on this thread (the coordinator serves any):
    // a child used on another queue does not hold its main-queue parent for
    // a read of the whole entity. Its ancestors then lay their changes over
    // them on their own queues, the root first; a root that saved to the
    // store since the read began reads again there, so that what it saved
    // is neither lost nor counted twice.
    auto coordinator = persistentStoreCoordinator();
    if (!coordinator) return fail(error, makeError(NoStoreError, "the context has neither coordinator nor parent"));
    // Walks to the root, whose write counter shows whether the store changed while the read was
    // running.
    ManagedObjectContext* root = this;
    while (root->parent_) root = root->parent_.get();
    // The counter is read before the fetch. A save that lands during the fetch leaves the root's
    // counter different from rootWrites, and overlayAncestors then reads again.
    std::uint64_t rootWrites = root->storeWrites_.load();
    std::vector<ManagedObjectID> stored;
    if (!coordinator->fetchIDs(entity, predicate, stored, error)) return false;
    bool ok = true;
    overlayAncestors(entity, predicate, stored, rootWrites, ok, error);
    if (!ok) return false;
    out.insert(out.end(), stored.begin(), stored.end());
    return true;
}

void ManagedObjectContext::overlayAncestors(const EntityDescription& entity, const Predicate* predicate,
                                            std::vector<ManagedObjectID>& ids, std::uint64_t rootWrites, bool& ok,
                                            core::ErrorPtr* error) {
    if (parent_) {
        // Recursing to the parent first makes the root apply its changes first. Each child below
        // then applies its own, so the nearest context's view is applied last and wins.
        parent_->performBlockAndWait([&] { parent_->overlayAncestors(entity, predicate, ids, rootWrites, ok, error); });
        if (!ok) return;
    } else if (storeWrites_.load() != rootWrites) {
        ids.clear();
        if (!coordinator_->fetchIDs(entity, predicate, ids, error)) {
            ok = false;
            return;
        }
    }
    applyOverlay(gatherChanges(entity, predicate), ids);
}

// Resolves the entity and predicate for a request. Each sort key is checked by resolving a
// throwaway Equal comparison on it. A key that names a relationship directly is rejected, while a
// dotted key path is allowed.
bool checkRequest(const ManagedObjectContext& context, const FetchRequest& request, const EntityDescription*& entity,
                  PredicateRef& predicate, core::ErrorPtr* error) {
    const ManagedObjectModel* model = context.model();
    if (!model) return fail(error, makeError(NoStoreError, "the context has no coordinator"));
    entity = model->entityNamed(request.entityName());
    if (!entity) return fail(error, makeError(UnknownEntityError, "no entity named \"" + request.entityName() + "\""));
    if (request.predicate()) {
        predicate = request.predicate()->resolvedForEntity(*entity, error);
        if (!predicate) return false;
    }
    for (const SortDescriptor& sort : request.sortDescriptors()) {
        Predicate::Expression key{Predicate::Expression::Kind::KeyPath, sort.key(), {}};
        auto probe = Predicate::comparison(key, Predicate::Operator::Equal, {});
        if (!probe->resolvedForEntity(*entity, error)) return false;
        if (!entity->attributeNamed(sort.key()) && sort.key().find('.') == std::string::npos)
            return fail(error, makeError(InvalidPredicateError, "cannot sort by the relationship " + sort.key()));
    }
    return true;
}

std::optional<std::vector<core::Ref<ManagedObject>>> ManagedObjectContext::executeFetchRequest(
    const FetchRequest& request, core::ErrorPtr* error) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    const EntityDescription* entity = nullptr;
    PredicateRef predicate;
    if (!checkRequest(*this, request, entity, predicate, error)) return std::nullopt;
    PersistentStoreCoordinator* coordinator = storeCoordinator();
    std::vector<core::Ref<ManagedObject>> results;
    // The store alone answers only when pending changes are not asked for, or none touch the
    // entity.
    bool pending = request.includesPendingChanges() && hasPendingChangesFor(*entity);
    if (!pending) {
        // Nothing unsaved can change the answer: the store sorts and limits.
        std::vector<std::shared_ptr<const RowSnapshot>> rows;
        if (!coordinator->fetch(*entity, predicate.get(), request.sortDescriptors(), request.fetchLimit(),
                                request.fetchOffset(), rows, error))
            return std::nullopt;
        results.reserve(rows.size());
        // Reserving room up front keeps the table from rehashing while the rows are registered.
        registered_.reserve(registered_.size() + rows.size());
        for (const auto& row : rows) {
            auto object = objectRegisteredForID(row->id);
            if (!object) {
                object = makeObject(row->id.entity(), row->id);
                registerObject(object);
            }
            // A fault is filled from its row. An object already loaded is reread only when
            // rereadIfStale finds the row newer.
            if (object->fault_)
                fillFromSnapshot(*object, *row);
            else
                rereadIfStale(*object, *row);
            results.push_back(std::move(object));
        }
        return results;
    }
    std::vector<ManagedObjectID> ids;
    if (!matchingIDs(request, *entity, predicate.get(), ids, error)) return std::nullopt;
    results.reserve(ids.size());
    for (const ManagedObjectID& id : ids)
        if (auto object = objectWithID(id); object && !object->deleted_) results.push_back(std::move(object));
    const auto& sorts = request.sortDescriptors();
    // The ID is the final tie-break, so equal sort keys still give a fixed order.
    std::stable_sort(results.begin(), results.end(), [&](const auto& a, const auto& b) {
        if (int c = SortDescriptor::compareObjects(sorts, core::Value(a), core::Value(b))) return c < 0;
        return a->id_ < b->id_;
    });
    // For example, 10 results with offset 3 and limit 5: three are erased, and the remaining seven
    // are cut to five. An offset beyond the end leaves none, and a limit of zero means no limit.
    std::size_t offset = std::min(request.fetchOffset(), results.size());
    results.erase(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(offset));
    if (request.fetchLimit() && results.size() > request.fetchLimit()) results.resize(request.fetchLimit());
    return results;
}

std::optional<std::size_t> ManagedObjectContext::countForFetchRequest(const FetchRequest& request,
                                                                      core::ErrorPtr* error) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    const EntityDescription* entity = nullptr;
    PredicateRef predicate;
    if (!checkRequest(*this, request, entity, predicate, error)) return std::nullopt;
    std::size_t count = 0;
    if (!(request.includesPendingChanges() && hasPendingChangesFor(*entity))) {
        // A limited count reads no row past the limit (and the offset).
        std::size_t upTo = request.fetchLimit() ? request.fetchLimit() + request.fetchOffset() : 0;
        if (!storeCoordinator()->count(*entity, predicate.get(), count, error, upTo)) return std::nullopt;
    } else {
        std::vector<ManagedObjectID> ids;
        if (!matchingIDs(request, *entity, predicate.get(), ids, error)) return std::nullopt;
        count = ids.size();
    }
    count -= std::min(count, request.fetchOffset());
    if (request.fetchLimit()) count = std::min(count, request.fetchLimit());
    return count;
}

// ---- saving ----------------------------------------------------------------------------

void ManagedObjectContext::validateChange(ManagedObject& o, std::vector<core::ErrorPtr>& errors) {
    // Exactly one hook runs, chosen by the object's state. An object inserted and deleted again
    // runs none. A failure without an error gets a generic ValidationError.
    core::ErrorPtr e;
    bool ok = true;
    if (o.isInserted())
        ok = o.validateForInsert(&e);
    else if (o.isUpdated())
        ok = o.validateForUpdate(&e);
    else if (o.deleted_ && !o.inserted_)
        ok = o.validateForDelete(&e);
    if (!ok) errors.push_back(e ? e : makeError(ValidationError, "validation failed for " + o.id_.URIRepresentation()));
}

bool ManagedObjectContext::validateChanges(core::ErrorPtr* error) {
    std::vector<core::ErrorPtr> errors;
    // Validation may fire faults and so grow the list; walk it by index.
    for (std::size_t i = 0; i < changed_.size(); ++i) validateChange(*changed_[i], errors);
    if (errors.empty()) return true;
    return fail(error, combineErrors(errors));
}

bool ManagedObjectContext::save(core::ErrorPtr* error) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    // Rows are written in the order of the saves: a background write ends first.
    finishPreparation();
    if (backgroundSave_) finishBackgroundSave();
    if (!hasChanges()) {
        // finishSave runs even when there is nothing to write, so the bookkeeping of the changed
        // list is still done.
        finishSave(false);  // objects inserted and deleted again: forget them
        return true;
    }
    if (!validateChanges(error)) return false;
    return parent_ ? saveToParent(error, false) : saveToStore(error);
}

bool ManagedObjectContext::saveHandingObjectsToParent(core::ErrorPtr* error) {
    // Unlike save, this neither finishes a preparation nor waits for a background save. It differs
    // from save only in passing handOver as true.
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    CORE_ASSERT(parent_, "only a child context hands its objects to a parent");
    if (!hasChanges()) {
        finishSave(false);
        return true;
    }
    if (!validateChanges(error)) return false;
    return saveToParent(error, true);
}

void ManagedObjectContext::pushChange(ManagedObject& source, const core::Ref<ManagedObject>& created) {
    // A non-null created marks an object new to the parent. Otherwise the parent's object of the
    // same ID is found or made as a fault, then loaded.
    bool inserted = created != nullptr;
    auto target = inserted ? created : objectWithID(source.id_);
    target->fireFault();
    const auto& attributes = source.entity_->attributes();
    if (inserted) {
        // Nobody observes an object that this save has just made.
        target->values_ = source.values_;
        // A new object takes all the values as a whole, without change notices, and every
        // attribute is marked changed, so the parent's own save writes them all.
        target->changed_.setFirst(attributes.size());
    }
    for (const AttributeDescription* a : attributes) {
        // For an update, only the attributes changed in the source are written, and values of the
        // same type that are equal are skipped. The change notices let the parent's observers see
        // each write.
        if (inserted || !source.changed_[a->slot()]) continue;
        const core::Value& v = source.values_[a->slot()];
        core::Value& current = target->values_[a->slot()];
        if (current.type() == v.type() && current.isEqual(v)) continue;
        target->willChangeValueForKey(a->name());
        current = v;
        target->markChanged(a->slot());
        target->didChangeValueForKey(a->name());
    }
    for (const RelationshipDescription* r : source.entity_->relationships()) {
        const auto& rel = source.relations_[r->slot()];
        // Only the relationships changed in the source are pushed, or all of them for a new
        // object. Links are mapped to the parent's object of the same ID and set with
        // maintainInverse true, so the parent's inverse sides follow.
        if (!inserted && !source.changed_[attributes.size() + r->slot()]) continue;
        if (!r->isToMany()) {
            target->setToOne(*r, rel.object ? objectWithID(rel.object->id_) : nullptr, true);
        } else if (rel.loaded) {
            if (inserted && rel.members.empty()) continue;
            std::vector<core::Ref<ManagedObject>> members;
            members.reserve(rel.members.size());
            for (const auto& m : rel.members) members.push_back(objectWithID(m->id_));
            target->setToMany(*r, members);
        }
    }
}

void ManagedObjectContext::adoptInsertedObject(ManagedObject& object) {
    object.context_ = this;
    // Clearing listedAsChanged_ lets noteChanged list the object in this context's changed_. The
    // child's list still points at it until saveToParent removes it there.
    object.listedAsChanged_ = false;
    object.inserted_ = true;
    object.updated_ = false;
    // As for a copy: every attribute counts as changed, a link once it is
    // set here (relinkAdoptedObject).
    std::size_t attributes = object.entity_->attributes().size();
    object.changed_.clearAll();
    object.changed_.setFirst(attributes);
    noteChanged(object);
}

void ManagedObjectContext::relinkAdoptedObject(ManagedObject& object) {
    // A link between two adopted objects stays as it is: the child kept both
    // of its sides in step, and both are this context's objects now. A link
    // to one of the child's other objects (fetched or updated there, so
    // copied, not adopted) is set again to this context's object of that ID,
    // which keeps the inverse side here in step as a copy's links do.
    auto adopted = [this](const ManagedObject* o) { return o->context_ == this; };
    std::size_t attributes = object.entity_->attributes().size();
    for (const RelationshipDescription* r : object.entity_->relationships()) {
        auto& rel = object.relations_[r->slot()];
        if (!r->isToMany()) {
            if (!rel.object) continue;
            if (adopted(rel.object.get())) {
                object.changed_.set(attributes + r->slot(), true);
                continue;
            }
            ManagedObjectID target = rel.object->id_;
            // The child's link is dropped directly, without touching the inverse on the child's
            // copy. setToOne then links this context's object and keeps its inverse in step.
            rel.object = nullptr;
            object.setToOne(*r, objectWithID(target), true);
            continue;
        }
        if (rel.members.empty()) continue;
        if (std::all_of(rel.members.begin(), rel.members.end(), [&](const auto& m) { return adopted(m.get()); })) {
            object.changed_.set(attributes + r->slot(), true);
            continue;
        }
        std::vector<core::Ref<ManagedObject>> members;
        members.reserve(rel.members.size());
        // Adopted members are kept and the others are mapped to this context's objects. The
        // relation is then rebuilt from empty, so setToMany links each member and its inverse
        // here.
        for (const auto& m : rel.members) members.push_back(adopted(m.get()) ? m : objectWithID(m->id_));
        rel = ManagedObject::Relation();
        rel.loaded = true;
        object.setToMany(*r, members);
    }
}

bool ManagedObjectContext::saveToParent(core::ErrorPtr* error, bool handOver) {
    // The three lists are gathered before anything moves, and they hold references, so the objects
    // stay alive and reach postDidSave after the hand-over.
    auto inserted = insertedObjects();
    auto updated = updatedObjects();
    auto deleted = deletedObjects();
    ManagedObjectContext& parent = *parent_;
    // A hand-over moves the new objects' entries from this context's table
    // of registered objects into the parent's, as they are (no entry made
    // or freed): they are taken out here, on this context's thread, so that
    // the parent's thread only puts them in.
    using Entry = decltype(registered_)::node_type;
    std::vector<Entry> entries;
    if (handOver) {
        entries.resize(inserted.size());
        for (std::size_t i = 0; i < inserted.size(); ++i)
            if (auto found = registered_.find(inserted[i]->id_);
                found != registered_.end() && found->get() == inserted[i].get())
                entries[i] = registered_.extract(found);
    }
    // Records which objects were handed over, so the second loop relinks them instead of copying
    // their values.
    std::vector<char> adopted(inserted.size(), 0);
    parent.performBlockAndWait([&] {
        std::vector<core::Ref<ManagedObject>> copies(inserted.size());
        parent.registered_.reserve(parent.registered_.size() + inserted.size());
        for (std::size_t i = 0; i < inserted.size(); ++i) {
            // The objects are far apart in memory: the next ones are asked
            // for ahead, so that their reads overlap this one's work.
            if (i + 8 < inserted.size()) __builtin_prefetch(inserted[i + 8].get(), 1);
            const auto& o = inserted[i];
            // An object that the parent knows under a permanent ID for its
            // temporary one is copied there, as is any that it holds already.
            if (handOver && entries[i] &&
                (!o->id_.isTemporaryID() || parent.permanentIDs_.find(o->id_) == parent.permanentIDs_.end())) {
                // The insert fails when the parent already registers that ID. The entry then goes
                // back into entries, and the object is copied instead.
                auto put = parent.registered_.insert(std::move(entries[i]));
                if (put.inserted) {
                    parent.adoptInsertedObject(*o);
                    adopted[i] = 1;
                    continue;
                }
                entries[i] = std::move(put.node);  // stays this context's
            }
            auto copy = parent.objectRegisteredForID(o->id_);
            // A missing copy is made as a new, loaded object with empty relationships, and is
            // registered and listed as changed in the parent.
            if (!copy) {
                copy = parent.makeObject(*o->entity_, o->id_);
                copy->fault_ = false;
                copy->inserted_ = true;
                for (auto& r : copy->relations_) r.loaded = true;
                parent.registerObject(copy);
                parent.noteChanged(*copy);
            }
            copies[i] = std::move(copy);
        }
        // Linking starts only after every new object is registered in the parent, so links between
        // new objects resolve to the parent's objects rather than to new faults.
        for (std::size_t i = 0; i < inserted.size(); ++i) {
            if (adopted[i])
                parent.relinkAdoptedObject(*inserted[i]);
            else
                parent.pushChange(*inserted[i], copies[i]);
        }
        for (const auto& o : updated) parent.pushChange(*o, nullptr);
        // Each deletion is resolved to the parent's object of that ID, which is a fault if the
        // parent does not know it, and is deleted there with its cascades.
        for (const auto& o : deleted) parent.deleteObject(parent.objectWithID(o->id_));
    });
    // The objects that were copied rather than handed over stay registered here.
    for (auto& entry : entries)
        if (entry) registered_.insert(std::move(entry));
    // Handed-over objects are the parent's now: this context's bookkeeping
    // of its save must leave them alone.
    if (handOver)
        changed_.erase(std::remove_if(changed_.begin(), changed_.end(),
                                      [this](const ManagedObject* o) { return o->context_ != this; }),
                       changed_.end());
    finishSave(false);
    postDidSave(inserted, updated, deleted);
    return true;
}

// ---- refreshing and merging ------------------------------------------------------------

void ManagedObjectContext::refreshFromSource(ManagedObject& object, bool keepLocalChanges) {
    // A fault is skipped because it reads fresh values when next loaded. A missing snapshot leaves
    // the object as it is.
    if (object.fault_) return;
    ++mutations_;
    core::ErrorPtr error;
    std::shared_ptr<const RowSnapshot> snapshot;
    if (parent_)
        parent_->performBlockAndWait([&] { snapshot = parent_->snapshotForID(object.id_, &error); });
    else if (coordinator_)
        snapshot = coordinator_->snapshot(object.id_, &error);
    if (!snapshot) return;
    refreshFromSnapshot(object, *snapshot, keepLocalChanges);
}

void ManagedObjectContext::rereadIfStale(ManagedObject& object, const RowSnapshot& row) {
    // Skips faults, new objects, objects being written, a row that is not newer, child contexts,
    // and the Error merge policy. For example, with version_ at 4, a row of version 5 is applied
    // and a row of version 4 is ignored.
    if (object.fault_ || object.inserted_ || object.writing_ || row.version <= object.version_ || parent_ ||
        mergePolicy_ == MergePolicy::Error)
        return;
    ++mutations_;
    refreshFromSnapshot(object, row, keepsLocalChanges());
}

void ManagedObjectContext::refreshFromSnapshot(ManagedObject& object, const RowSnapshot& row, bool keepLocalChanges) {
    const RowSnapshot* snapshot = &row;
    const auto& attributes = object.entity_->attributes();
    for (const AttributeDescription* a : attributes) {
        std::size_t slot = a->slot();
        // With keepLocalChanges, a locally changed property keeps its local value. Every other
        // property takes the row's value.
        if (keepLocalChanges && object.changed_[slot]) continue;
        // An attribute beyond the row's stored values reads as an empty Value.
        const core::Value& incoming = slot < snapshot->attributes.size() ? snapshot->attributes[slot] : core::Value();
        core::Value& current = object.values_[slot];
        if (current.type() == incoming.type() && current.isEqual(incoming)) continue;
        object.willChangeValueForKey(a->name());
        current = incoming;
        // An attribute that takes the row's value no longer counts as changed.
        object.changed_.set(slot, false);
        object.didChangeValueForKey(a->name());
    }
    for (const RelationshipDescription* r : object.entity_->relationships()) {
        std::size_t property = attributes.size() + r->slot();
        if (keepLocalChanges && object.changed_[property]) continue;
        auto& rel = object.relations_[r->slot()];
        if (!r->isToMany()) {
            ManagedObjectID incoming =
                r->slot() < snapshot->toOne.size() ? snapshot->toOne[r->slot()] : ManagedObjectID();
            core::Ref<ManagedObject> target = incoming.isValid() ? objectWithID(incoming) : nullptr;
            if (target == rel.object) continue;
            // The inverse sides read themselves again when next asked.
            if (const RelationshipDescription* inverse = r->inverseRelationship()) {
                // The old target's and the new target's to-many inverses are reset to unloaded,
                // unless they hold local changes to that inverse, so they are read again instead
                // of being edited one by one.
                if (inverse->isToMany())
                    for (const auto& side : {rel.object, target})
                        if (side && !side->fault_ &&
                            !side->changed_[side->entity_->attributes().size() + inverse->slot()])
                            side->relations_[inverse->slot()] = ManagedObject::Relation();
            }
            object.willChangeValueForKey(r->name());
            rel.object = target;
            object.didChangeValueForKey(r->name());
        } else if (rel.loaded) {
            object.willChangeValueForKey(r->name());
            rel = ManagedObject::Relation();
            object.didChangeValueForKey(r->name());
        }
    }
    object.version_ = snapshot->version;
    // An object with no changed flags left, and not new, stops counting as updated.
    if (!object.changed_.any() && !object.inserted_) object.updated_ = false;
}

void ManagedObjectContext::refreshObject(const core::Ref<ManagedObject>& object, bool mergeChanges) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    // A new object has no stored row to return to, so it is left alone.
    if (!object || object->context_ != this || object->inserted_) return;
    ++mutations_;
    if (mergeChanges) {
        refreshFromSource(*object, true);
        return;
    }
    // Without merging, local changes are discarded. For example, an object deleted but not yet
    // saved is undeleted and becomes a fault again.
    if (object->listedAsChanged_) {
        changed_.erase(std::remove(changed_.begin(), changed_.end(), object.get()), changed_.end());
        object->listedAsChanged_ = false;
    }
    object->updated_ = false;
    object->deleted_ = false;
    // A fault only loses its flags. A loaded object is emptied between the two fault hooks.
    if (object->fault_) return;
    object->willTurnIntoFault();
    object->clearData();
    object->fault_ = true;
    object->didTurnIntoFault();
}

void ManagedObjectContext::reset() {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    // A save being prepared was asked for before the reset: it is written.
    finishPreparation();
    ++mutations_;
    ++storeWrites_;  // a fetch over turns under way reads again, into the emptied context
    // Clearing after the move leaves the table in a known empty state for objects registered after
    // the reset.
    auto objects = std::move(registered_);
    registered_.clear();
    changed_.clear();
    // A background write goes on; its outcome no longer concerns these objects.
    if (backgroundSave_) {
        // writing_ is cleared so that gatherChanges and rereadIfStale no longer treat these
        // objects as being written.
        for (const auto& o : backgroundSave_->objects) o->writing_ = false;
        backgroundSave_.reset();
    }
    permanentIDs_.clear();
    // Every object becomes a fault detached from the context. Objects held nowhere else are freed
    // when objects goes out of scope.
    for (const auto& object : objects) {
        object->listedAsChanged_ = false;
        object->willTurnIntoFault();
        object->clearData();
        object->fault_ = true;
        object->didTurnIntoFault();
        object->context_ = nullptr;
    }
}

void ManagedObjectContext::mergeChangesFromContextDidSaveNotification(const core::Notification& notification) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    auto* sender = notification.objectAs<ManagedObjectContext>();
    // A child's save has already put its changes into this context.
    if (sender == this || (sender && sender->parent_.get() == this)) return;
    for (const char* key : {UpdatedObjectsKey, InsertedObjectsKey}) {
        const core::Value& objects = notification.userInfo[key];
        if (!objects.isSet()) continue;
        // Each saved object only names an ID here. The matching registered object, if any, is
        // refreshed from its own source rather than from the notification's object, and IDs not
        // registered here are ignored.
        for (const core::Value& v : objects.set()) {
            auto* saved = dynamic_cast<ManagedObject*>(v.isObject() ? v.object().get() : nullptr);
            if (!saved) continue;
            if (auto object = objectRegisteredForID(saved->objectID())) refreshFromSource(*object, keepsLocalChanges());
        }
    }
    const core::Value& deleted = notification.userInfo[DeletedObjectsKey];
    if (!deleted.isSet()) return;
    std::vector<ManagedObject*> gone;
    std::vector<core::Ref<ManagedObject>> keep;
    for (const core::Value& v : deleted.set()) {
        auto* saved = dynamic_cast<ManagedObject*>(v.isObject() ? v.object().get() : nullptr);
        if (!saved) continue;
        auto object = objectRegisteredForID(saved->objectID());
        if (!object || object->deleted_) continue;
        if (object->listedAsChanged_) {
            changed_.erase(std::remove(changed_.begin(), changed_.end(), object.get()), changed_.end());
            object->listedAsChanged_ = false;
        }
        // keep holds references until the function ends, so the raw pointers in gone stay valid
        // through forgetObject and dropReferencesTo.
        keep.push_back(object);
        gone.push_back(object.get());
    }
    // Each object is forgotten first, then references to any of them are dropped, so that the
    // objects' links are dropped together in one call.
    for (ManagedObject* o : gone) forgetObject(*o);
    dropReferencesTo(gone);
}

}  // namespace store
