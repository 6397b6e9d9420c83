#include "platform/store/ManagedObjectContext.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <limits>
#include <mutex>
#include <unordered_set>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/AfterFirstFrame.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/store/BackgroundSaves.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/PredicateEvaluator.h"
#include "platform/store/StoreError.h"

CORE_DEFINE_CLASS(store::ManagedObjectContext, core::Object)

namespace store {

struct ManagedObjectContext::BackgroundSave {
    // Touched only on the context's thread.
    std::vector<core::Ref<ManagedObject>> objects;  // inserted, then updated, then deleted
    std::size_t insertedCount = 0;
    std::size_t updatedCount = 0;
    std::vector<bool> wasInserted;  // by object
    std::unordered_set<const EntityDescription*> entities;
    std::vector<SaveCompletion> completions;
    bool applied = false;
    // What crosses to the save queue: the rows and the outcome, written there
    // and read once it is done (never the objects).
    struct Write {
        StoreChanges changes;
        bool saved = false;
        core::ErrorPtr error;
    };
    std::shared_ptr<Write> write = std::make_shared<Write>();

    bool writes(const EntityDescription& entity) const {
        for (const EntityDescription* e : entities)
            if (e->isKindOfEntity(entity)) return true;
        return false;
    }
};

struct ManagedObjectContext::Preparation {
    std::shared_ptr<BackgroundSave> save;
    std::vector<core::Ref<ManagedObject>> objects;  // the changed objects when the save began
    std::size_t next = 0;                           // the first not yet prepared
    std::uint64_t mutations = 0;                    // the context's count when the save began
    std::vector<core::Ref<ManagedObject>> inserted, updated, deleted;
    std::vector<core::ErrorPtr> errors;
};

core::Ref<ManagedObjectContext> ManagedObjectContext::create(ConcurrencyType type) {
    return std::make_shared<ManagedObjectContext>(type);
}

ManagedObjectContext::ManagedObjectContext(ConcurrencyType type) : type_(type) {
    if (type_ == ConcurrencyType::PrivateQueue) queue_.emplace("store.ManagedObjectContext");
}

ManagedObjectContext::~ManagedObjectContext() {
    // Objects may outlive their context; they must not point at it then, and
    // the relationships among them must not keep each other alive.
    for (const auto& object : registered_) {
        object->clearData();
        object->context_ = nullptr;
    }
}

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
    CORE_ASSERT(!parent_ || !coordinator, "a context has either a coordinator or a parent context");
    coordinator_ = std::move(coordinator);
}

std::shared_ptr<PersistentStoreCoordinator> ManagedObjectContext::persistentStoreCoordinator() const {
    if (coordinator_) return coordinator_;
    return parent_ ? parent_->persistentStoreCoordinator() : nullptr;
}

void ManagedObjectContext::setParentContext(core::Ref<ManagedObjectContext> parent) {
    CORE_ASSERT(!coordinator_ || !parent, "a context has either a coordinator or a parent context");
    parent_ = std::move(parent);
}

const ManagedObjectModel* ManagedObjectContext::model() const {
    auto coordinator = persistentStoreCoordinator();
    return coordinator ? coordinator->model().get() : nullptr;
}

PersistentStoreCoordinator* ManagedObjectContext::storeCoordinator() const {
    return persistentStoreCoordinator().get();
}

// ---- objects -------------------------------------------------------------------------

core::Ref<ManagedObject> ManagedObjectContext::makeObject(const EntityDescription& entity, const ManagedObjectID& id) {
    core::Ref<ManagedObject> object;
    if (!entity.managedObjectClassName().empty()) {
        const core::Class* cls = core::Class::named(entity.managedObjectClassName());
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
    object->values_.resize(entity.attributes().size());
    object->relations_.resize(entity.relationships().size());
    object->changed_.assign(entity.attributes().size() + entity.relationships().size());
    return object;
}

void ManagedObjectContext::registerObject(const core::Ref<ManagedObject>& object) {
    // A new object for an ID takes the place of the one registered before.
    auto [at, added] = registered_.insert(object);
    if (!added && at->get() != object.get()) {
        registered_.erase(at);
        registered_.insert(object);
    }
}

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
    if (entity.isAbstract()) {
        fail(error, makeError(UnknownEntityError, "the entity " + entity.name() + " is abstract"));
        return nullptr;
    }
    auto object = makeObject(entity, ManagedObjectID::temporary(entity));
    object->fault_ = false;
    object->inserted_ = true;
    for (const AttributeDescription* a : entity.attributes()) object->values_[a->slot()] = a->defaultValue();
    for (auto& r : object->relations_) r.loaded = true;
    registerObject(object);
    noteChanged(*object);
    object->awakeFromInsert();
    return object;
}

void ManagedObjectContext::deleteObject(const core::Ref<ManagedObject>& object) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    if (!object || object->deleted_) return;
    CORE_ASSERT(object->context_ == this, "cannot delete an object of another context");
    object->fireFault();
    object->deleted_ = true;
    noteChanged(*object);
    for (const RelationshipDescription* r : object->entity_->relationships()) {
        DeleteRule rule = r->deleteRule();
        if (rule == DeleteRule::Deny || rule == DeleteRule::NoAction) continue;
        std::vector<core::Ref<ManagedObject>> targets;
        if (r->isToMany())
            targets = object->loadedRelation(*r).members;
        else if (object->relations_[r->slot()].object)
            targets.push_back(object->relations_[r->slot()].object);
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

core::Ref<ManagedObject> ManagedObjectContext::objectWithID(const ManagedObjectID& id) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    if (!id.isValid()) return nullptr;
    if (auto object = objectRegisteredForID(id)) return object;
    auto object = makeObject(id.entity(), id);
    registerObject(object);
    return object;
}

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
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->id_ < b->id_; });
    return out;
}

void ManagedObjectContext::forEachRegisteredObject(const std::function<void(const ManagedObject&)>& visit) const {
    for (const auto& object : registered_) visit(*object);
}

bool ManagedObjectContext::forSomeRegisteredObjects(std::size_t& cursor, std::size_t count,
                                                    const std::function<void(const ManagedObject&)>& visit) const {
    // The cursor is a bucket of the table: a bucket is visited whole.
    std::size_t visited = 0;
    for (; cursor < registered_.bucket_count() && visited < count; ++cursor)
        for (auto at = registered_.begin(cursor); at != registered_.end(cursor); ++at, ++visited) visit(**at);
    return cursor < registered_.bucket_count();
}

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

bool ManagedObjectContext::hasChanges() const {
    return std::any_of(changed_.begin(), changed_.end(), [](const ManagedObject* o) { return o->hasChanges(); });
}

void ManagedObjectContext::assignPermanentID(ManagedObject& object, const ManagedObjectID& id,
                                             bool rememberTemporaryID) {
    ++mutations_;
    auto found = registered_.find(object.id_);
    decltype(registered_)::node_type node;
    if (found != registered_.end() && found->get() == &object) node = registered_.extract(found);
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
    for (const auto& object : objects)
        if (object && object->context_ == this && object->id_.isTemporaryID()) {
            waiting.push_back(object.get());
            ids.push_back(object->id_);
        }
    if (ids.empty()) return true;
    if (!coordinator->newPermanentIDs(ids, error)) return false;
    for (std::size_t i = 0; i < waiting.size(); ++i) assignPermanentID(*waiting[i], ids[i], false);
    return true;
}

// ---- faults and relationships ----------------------------------------------------------

void ManagedObjectContext::fulfillFault(ManagedObject& object) {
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
        object.fault_ = false;
        for (auto& r : object.relations_) r.loaded = true;
        return;
    }
    fillFromSnapshot(object, *snapshot);
}

void ManagedObjectContext::fillFromSnapshot(ManagedObject& object, const RowSnapshot& snapshot, bool takeValues) {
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
        rel = ManagedObject::Relation();
        if (i < snapshot.toOne.size() && snapshot.toOne[i].isValid()) rel.object = objectWithID(snapshot.toOne[i]);
    }
    object.version_ = snapshot.version;
    object.fault_ = false;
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
    if (!ok)
        CORE_LOG("cannot load the relationship %@ of %@: %@", relationship.name(), object.id_.URIRepresentation(),
                 error);
    auto& rel = object.relations_[relationship.slot()];
    rel.clearMembers();
    for (const ManagedObjectID& id : ids) {
        auto member = objectWithID(id);
        if (member && !member->deleted_) rel.add(member);
    }
    rel.loaded = true;
}

std::shared_ptr<const RowSnapshot> ManagedObjectContext::snapshotForID(const ManagedObjectID& id,
                                                                       core::ErrorPtr* error) {
    auto object = objectRegisteredForID(id);
    if (object && object->deleted_) {
        fail(error, makeError(ObjectNotFoundError, "the object " + id.URIRepresentation() + " was deleted"));
        return nullptr;
    }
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
    ChangeOverlay overlay;
    // One evaluator for all the changed objects: a long IN list is read once.
    PredicateEvaluator evaluator(predicate);
    auto gather = [&](ManagedObject* o) {
        if (o->deleted_) {
            overlay.out.push_back(o->id_);
            return;
        }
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
    ManagedObjectContext* root = this;
    while (root->parent_) root = root->parent_.get();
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

static bool checkRequest(const ManagedObjectContext& context, const FetchRequest& request,
                         const EntityDescription*& entity, PredicateRef& predicate, core::ErrorPtr* error) {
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
    bool pending = request.includesPendingChanges() && hasPendingChangesFor(*entity);
    if (!pending) {
        // Nothing unsaved can change the answer: the store sorts and limits.
        std::vector<std::shared_ptr<const RowSnapshot>> rows;
        if (!coordinator->fetch(*entity, predicate.get(), request.sortDescriptors(), request.fetchLimit(),
                                request.fetchOffset(), rows, error))
            return std::nullopt;
        results.reserve(rows.size());
        registered_.reserve(registered_.size() + rows.size());
        for (const auto& row : rows) {
            auto object = objectRegisteredForID(row->id);
            if (!object) {
                object = makeObject(row->id.entity(), row->id);
                registerObject(object);
            }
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
    std::stable_sort(results.begin(), results.end(), [&](const auto& a, const auto& b) {
        if (int c = SortDescriptor::compareObjects(sorts, core::Value(a), core::Value(b))) return c < 0;
        return a->id_ < b->id_;
    });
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

// ---- fetching over several turns -----------------------------------------------------

// One caller's fetch over turns.
struct ManagedObjectContext::FetchOverTurns {
    FetchCompletion completion;
    std::atomic<bool> cancelled{false};
};

// The read and the making of the objects, shared by the callers that asked
// for the same objects while it was under way.
struct ManagedObjectContext::FetchWork {
    FetchRequest request;
    const EntityDescription* entity = nullptr;
    PredicateRef predicate;
    std::vector<PendingFetch> callers;  // main thread only
    std::atomic<bool> unwanted{false};  // every caller cancelled: the read may stop
    std::uint64_t storeWrites = 0;      // the context's count when the rows were read
    // Main thread only, once read: the rows, then the objects made from them.
    std::vector<std::shared_ptr<const RowSnapshot>> rows;
    core::Array objects;  // as values: the callers' arrays are made a share at a time
    std::size_t next = 0;

    // Whether a caller still waits; forgets those that cancelled.
    bool wanted() {
        std::erase_if(callers, [](const PendingFetch& caller) { return caller->cancelled.load(); });
        if (callers.empty()) unwanted = true;
        return !callers.empty();
    }
    // Whether `request`, resolved to `predicate`, asks for these objects.
    bool serves(const FetchRequest& other, const PredicateRef& otherPredicate) const {
        if (other.entityName() != request.entityName() ||
            other.includesPendingChanges() != request.includesPendingChanges())
            return false;
        if ((predicate == nullptr) != (otherPredicate == nullptr) ||
            (predicate && !predicate->isEqual(*otherPredicate)))
            return false;
        const auto& a = request.sortDescriptors();
        const auto& b = other.sortDescriptors();
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SortDescriptor& x, const SortDescriptor& y) {
            return x.key() == y.key() && x.ascending() == y.ascending();
        });
    }
};

namespace {

// How often a fetch over turns looks again whether a background save of
// its objects has ended.
constexpr double kFetchWaitForSave = 0.05;

core::DispatchQueue& fetchQueue() {
    static auto* queue = new core::DispatchQueue("store.fetch");  // lives for the process
    return *queue;
}

// Whether every constant of the predicate is a plain value (no stored
// object, which only its context's thread may read).
bool holdsPlainConstantsOnly(const Predicate& predicate) {
    auto plain = [](const core::Value& value) {
        if (value.isObject()) return false;
        if (value.isArray())
            return std::none_of(value.array().begin(), value.array().end(),
                                [](const core::Value& v) { return v.isObject(); });
        if (value.isSet())
            return std::none_of(value.set().values().begin(), value.set().values().end(),
                                [](const core::Value& v) { return v.isObject(); });
        return true;
    };
    if (!plain(predicate.lhs().constant) || !plain(predicate.rhs().constant)) return false;
    return std::all_of(predicate.subpredicates().begin(), predicate.subpredicates().end(),
                       [](const PredicateRef& p) { return !p || holdsPlainConstantsOnly(*p); });
}

}  // namespace

ManagedObjectContext::PendingFetch ManagedObjectContext::executeFetchRequestOverTurns(const FetchRequest& request,
                                                                                      FetchCompletion completion) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    CORE_ASSERT(core::DispatchQueue::main().isCurrent(), "a fetch over turns is made on the main thread");
    auto caller = std::make_shared<FetchOverTurns>();
    caller->completion = std::move(completion);
    core::ErrorPtr error;
    const EntityDescription* entity = nullptr;
    PredicateRef predicate;
    bool checked = checkRequest(*this, request, entity, predicate, &error);
    if (!checked || parent_ || !coordinator_ || type_ == ConcurrencyType::PrivateQueue || request.fetchLimit() ||
        request.fetchOffset() || (predicate && !holdsPlainConstantsOnly(*predicate))) {
        std::optional<core::Array> objects;
        if (checked)
            if (auto found = executeFetchRequest(request, &error)) objects = core::Array(found->begin(), found->end());
        core::DispatchQueue::main().async([caller, objects = std::move(objects), error]() mutable {
            if (!caller->cancelled.exchange(true)) caller->completion(std::move(objects), error);
        });
        return caller;
    }
    // The same objects asked for again while they are fetched: one read,
    // one making of the objects, for every caller.
    for (const auto& work : fetchWorks_)
        if (work->wanted() && work->serves(request, predicate)) {
            work->callers.push_back(caller);
            return caller;
        }
    auto work = std::make_shared<FetchWork>();
    work->request = request;
    work->entity = entity;
    work->predicate = std::move(predicate);
    work->callers.push_back(caller);
    fetchWorks_.push_back(work);
    readForFetch(work);
    return caller;
}

void ManagedObjectContext::cancelFetch(const PendingFetch& fetch) {
    if (fetch) fetch->cancelled = true;
}

void ManagedObjectContext::dropFetchWork(const std::shared_ptr<FetchWork>& work) {
    std::erase(fetchWorks_, work);
    work->unwanted = true;
}

void ManagedObjectContext::readForFetch(const std::shared_ptr<FetchWork>& work) {
    work->storeWrites = storeWrites_;
    auto coordinator = coordinator_;
    auto weakSelf = std::weak_ptr<ManagedObjectContext>(std::static_pointer_cast<ManagedObjectContext>(ref()));
    // Not before the window's first frame: a read of many rows beside it
    // (their memory, the processor) would slow the first picture.
    core::AfterFirstFrame::perform([work, coordinator, weakSelf] {
        fetchQueue().async([work, coordinator, weakSelf] {
            if (work->unwanted) return;
            std::vector<std::shared_ptr<const RowSnapshot>> rows;
            core::ErrorPtr error;
            // Sorted by the store; unsaved changes are laid over at the end.
            bool read = coordinator->fetch(*work->entity, work->predicate.get(), work->request.sortDescriptors(), 0, 0,
                                           rows, &error, /*longRead=*/true);
            core::DispatchQueue::main().async([work, weakSelf, rows = std::move(rows), read, error]() mutable {
                auto self = weakSelf.lock();
                if (!self) return;
                if (!work->wanted()) {
                    self->dropFetchWork(work);
                    return;
                }
                if (!read) {
                    self->dropFetchWork(work);
                    for (const auto& caller : work->callers)
                        if (!caller->cancelled.exchange(true)) caller->completion(std::nullopt, error);
                    return;
                }
                work->rows = std::move(rows);
                work->objects.clear();
                work->objects.reserve(work->rows.size());
                work->next = 0;
                self->makeFetchedObjects(work);
            });
        });
    });
}

void ManagedObjectContext::makeFetchedObjects(const std::shared_ptr<FetchWork>& work) {
    if (!work->wanted()) {
        dropFetchWork(work);
        return;
    }
    std::size_t end = std::min(work->rows.size(), work->next + ObjectsFetchedPerTurn);
    for (std::size_t i = work->next; i < end; ++i) {
        // As executeFetchRequest makes them: the registered object when
        // there is one, its values read only when it is a fault.
        std::shared_ptr<const RowSnapshot> row = std::move(work->rows[i]);
        auto object = objectRegisteredForID(row->id);
        if (!object) {
            object = makeObject(row->id.entity(), row->id);
            registerObject(object);
        }
        if (object->fault_)
            fillFromSnapshot(*object, *row, /*takeValues=*/row.use_count() == 1);
        else
            rereadIfStale(*object, *row);
        work->objects.emplace_back(std::move(object));
    }
    work->next = end;
    if (work->next < work->rows.size()) {
        auto weakSelf = std::weak_ptr<ManagedObjectContext>(std::static_pointer_cast<ManagedObjectContext>(ref()));
        core::DispatchQueue::main().async([work, weakSelf] {
            if (auto self = weakSelf.lock()) self->makeFetchedObjects(work);
        });
        return;
    }
    finishFetch(work);
}

void ManagedObjectContext::finishFetch(const std::shared_ptr<FetchWork>& work) {
    if (!work->wanted()) {
        dropFetchWork(work);
        return;
    }
    // While a save of these objects is prepared or written in the
    // background, every one of them would be laid over the rows read (a
    // listing saves 100,000 at once): the fetch waits for it to end, and
    // reads again then.
    if (preparation_ || (backgroundSave_ && backgroundSave_->writes(*work->entity))) {
        auto weakSelf = std::weak_ptr<ManagedObjectContext>(std::static_pointer_cast<ManagedObjectContext>(ref()));
        core::RunLoop::main().postAfter(kFetchWaitForSave, [work, weakSelf] {
            if (auto self = weakSelf.lock()) self->finishFetch(work);
        });
        return;
    }
    // Rows read before a save may lack what it wrote, or hold what it deleted.
    if (work->storeWrites != storeWrites_) {
        work->objects.clear();
        readForFetch(work);
        return;
    }
    dropFetchWork(work);
    core::Array results = std::move(work->objects);
    work->rows = {};
    if (work->request.includesPendingChanges() && hasPendingChangesFor(*work->entity))
        applyPendingChanges(*work->entity, work->predicate.get(), work->request.sortDescriptors(), results);
    // Each caller gets its answer in a turn of its own: what one does with
    // it does not lengthen the others' turn.
    auto objects = std::make_shared<const core::Array>(std::move(results));
    for (std::size_t i = 0; i < work->callers.size(); ++i) {
        auto hand = [caller = work->callers[i], objects] {
            if (!caller->cancelled.exchange(true)) caller->completion(*objects, nullptr);
        };
        if (i == 0)
            hand();
        else
            core::DispatchQueue::main().async(std::move(hand));
    }
}

// The stored objects in the store's order, with the context's changes laid
// over as executeFetchRequest lays them: objects changed (or being written
// by a background save) are taken out and, when they match and are not
// deleted, put back at their place in the order; the others keep the
// store's order, which is the same ordering.
void ManagedObjectContext::applyPendingChanges(const EntityDescription& entity, const Predicate* predicate,
                                               const std::vector<SortDescriptor>& sorts, core::Array& results) {
    std::unordered_set<const ManagedObject*> changed;
    core::Array matching;
    PredicateEvaluator evaluator(predicate);
    auto consider = [&](ManagedObject* o) {
        if (!changed.insert(o).second || o->deleted_ || o->context_ != this) return;
        core::Value object(std::static_pointer_cast<ManagedObject>(o->shared_from_this()));
        if (evaluator.evaluateWithObject(object)) matching.push_back(std::move(object));
    };
    for (ManagedObject* o : changed_)
        if (o->entity_->isKindOfEntity(entity) && o->hasChanges()) consider(o);
    if (backgroundSave_)
        for (const auto& o : backgroundSave_->objects)
            if (o->writing_ && o->entity_->isKindOfEntity(entity)) consider(o.get());
    auto managed = [](const core::Value& v) { return static_cast<const ManagedObject*>(v.object().get()); };
    auto before = [&](const core::Value& a, const core::Value& b) {
        if (int c = SortDescriptor::compareObjects(sorts, a, b)) return c < 0;
        return managed(a)->id_ < managed(b)->id_;
    };
    core::Array kept;
    kept.reserve(results.size() + matching.size());
    for (auto& object : results) {
        const ManagedObject* o = managed(object);
        if (!changed.count(o) && !o->deleted_ && o->context_ == this) kept.push_back(std::move(object));
    }
    std::stable_sort(matching.begin(), matching.end(), before);
    // Each changed object goes where a binary search puts it: a few
    // comparisons each, rather than a comparison per stored object.
    results.clear();
    results.reserve(kept.size() + matching.size());
    auto from = kept.begin();
    for (auto& object : matching) {
        auto at = std::upper_bound(from, kept.end(), object, before);
        std::move(from, at, std::back_inserter(results));
        results.push_back(std::move(object));
        from = at;
    }
    std::move(from, kept.end(), std::back_inserter(results));
}

// ---- saving ----------------------------------------------------------------------------

void ManagedObjectContext::validateChange(ManagedObject& o, std::vector<core::ErrorPtr>& errors) {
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
        finishSave(false);  // objects inserted and deleted again: forget them
        return true;
    }
    if (!validateChanges(error)) return false;
    return parent_ ? saveToParent(error, false) : saveToStore(error);
}

bool ManagedObjectContext::saveHandingObjectsToParent(core::ErrorPtr* error) {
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
    bool inserted = created != nullptr;
    auto target = inserted ? created : objectWithID(source.id_);
    target->fireFault();
    const auto& attributes = source.entity_->attributes();
    if (inserted) {
        // Nobody observes an object that this save has just made.
        target->values_ = source.values_;
        target->changed_.setFirst(attributes.size());
    }
    for (const AttributeDescription* a : attributes) {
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
        for (const auto& m : rel.members) members.push_back(adopted(m.get()) ? m : objectWithID(m->id_));
        rel = ManagedObject::Relation();
        rel.loaded = true;
        object.setToMany(*r, members);
    }
}

bool ManagedObjectContext::saveToParent(core::ErrorPtr* error, bool handOver) {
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
                auto put = parent.registered_.insert(std::move(entries[i]));
                if (put.inserted) {
                    parent.adoptInsertedObject(*o);
                    adopted[i] = 1;
                    continue;
                }
                entries[i] = std::move(put.node);  // stays this context's
            }
            auto copy = parent.objectRegisteredForID(o->id_);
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
        for (std::size_t i = 0; i < inserted.size(); ++i) {
            if (adopted[i])
                parent.relinkAdoptedObject(*inserted[i]);
            else
                parent.pushChange(*inserted[i], copies[i]);
        }
        for (const auto& o : updated) parent.pushChange(*o, nullptr);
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

// ---- saving in the background ----------------------------------------------------------

namespace {

// The serial queue on which background saves write their rows (one for the
// process: the rows of one coordinator are written in the order of the saves).
core::DispatchQueue& saveQueue() {
    static auto* queue = new core::DispatchQueue("store.save");  // lives for the process
    return *queue;
}

// How many changed objects a large background save validates and copies in
// one turn of the main loop.
constexpr std::size_t kObjectsPreparedPerTurn = 5000;
// A save of up to this many changed objects is prepared at once.
constexpr std::size_t kObjectsPreparedAtOnce = 10000;

// The contexts whose background save is being prepared, for
// waitForBackgroundSaves (a context drops out when it is gone).
std::mutex gPreparingMutex;
std::vector<std::weak_ptr<ManagedObjectContext>> gPreparing;

}  // namespace

void ManagedObjectContext::saveInBackground(std::vector<BatchUpdate> updates, SaveCompletion completion) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    CORE_ASSERT(!parent_ && type_ != ConcurrencyType::PrivateQueue,
                "a background save writes a root main-queue or confinement context");
    auto save = std::make_shared<BackgroundSave>();
    save->completions.push_back(std::move(completion));
    if (!coordinator_ || !coordinator_->hasStore()) {
        failBackgroundSave(save, makeError(NoStoreError, "the context has no store"));
        return;
    }
    // Rows are written in the order of the saves: an earlier one goes first.
    finishPreparation();
    if (backgroundSave_) finishBackgroundSave();
    if (!hasChanges() && updates.empty()) {
        finishSave(false);
        auto completions = std::move(save->completions);
        for (auto& done : completions)
            if (done) core::DispatchQueue::main().async([done] { done(true, nullptr); });
        return;
    }
    StoreChanges& changes = save->write->changes;
    changes.failOnConflict = mergePolicy_ == MergePolicy::Error;
    changes.rereadOnConflict = mergePolicy_ == MergePolicy::MergeByPropertyObjectTrump;
    for (BatchUpdate& update : updates) {
        const EntityDescription* entity = model() ? model()->entityNamed(update.entityName) : nullptr;
        if (!entity) {
            failBackgroundSave(save, makeError(UnknownKeyError, "no entity named " + update.entityName));
            return;
        }
        StoreChanges::BatchUpdate batch{entity, std::move(update.predicate), {}, {}};
        for (const auto& [key, value] : update.values) {
            const AttributeDescription* attribute = entity->attributeNamed(key.string());
            if (!attribute) {
                failBackgroundSave(
                    save, makeError(UnknownKeyError, "no attribute " + key.string() + " in " + update.entityName));
                return;
            }
            batch.values.emplace_back(attribute, value);
        }
        changes.batchUpdates.push_back(std::move(batch));
        save->entities.insert(entity);
    }
    if (type_ != ConcurrencyType::MainQueue || changed_.size() <= kObjectsPreparedAtOnce) {
        prepareAndWrite(save);
        return;
    }
    preparation_ = std::make_unique<Preparation>();
    preparation_->save = save;
    preparation_->objects.reserve(changed_.size());
    for (ManagedObject* o : changed_)
        preparation_->objects.push_back(std::static_pointer_cast<ManagedObject>(o->shared_from_this()));
    preparation_->mutations = mutations_;
    {
        std::lock_guard lock(gPreparingMutex);
        std::erase_if(gPreparing, [](const std::weak_ptr<ManagedObjectContext>& weak) {
            auto context = weak.lock();
            return !context || !context->preparation_;
        });
        gPreparing.push_back(std::static_pointer_cast<ManagedObjectContext>(shared_from_this()));
    }
    schedulePreparation();
}

void ManagedObjectContext::schedulePreparation() {
    auto weakSelf =
        std::weak_ptr<ManagedObjectContext>(std::static_pointer_cast<ManagedObjectContext>(shared_from_this()));
    core::DispatchQueue::main().async([weakSelf] {
        if (auto self = weakSelf.lock()) self->prepareSome(kObjectsPreparedPerTurn);
    });
}

void ManagedObjectContext::finishPreparation() {
    if (preparation_) prepareSome(std::numeric_limits<std::size_t>::max());
}

void ManagedObjectContext::prepareSome(std::size_t count) {
    if (!preparation_) return;
    Preparation& p = *preparation_;
    auto restart = [this] {
        // An object changed since the save began: the rows copied so far may
        // be stale, so the save is prepared again, whole, now.
        auto save = preparation_->save;
        preparation_.reset();
        save->write->changes.inserted.clear();
        save->write->changes.updated.clear();
        save->write->changes.changedKeys.clear();
        save->write->changes.deleted.clear();
        save->write->changes.joins.clear();
        prepareAndWrite(save);
    };
    if (mutations_ != p.mutations) return restart();
    StoreChanges& changes = p.save->write->changes;
    std::size_t end = p.objects.size() - p.next <= count ? p.objects.size() : p.next + count;
    for (; p.next < end; ++p.next) {
        const core::Ref<ManagedObject>& o = p.objects[p.next];
        validateChange(*o, p.errors);
        if (!p.errors.empty()) continue;
        if (o->isInserted()) {
            collectRow(changes, o, true, false);
            p.inserted.push_back(o);
        } else if (o->isUpdated() && !o->inserted_) {
            collectRow(changes, o, false, false);
            p.updated.push_back(o);
        } else if (o->deleted_ && !o->inserted_) {
            if (!o->id_.isTemporaryID()) changes.deleted.push_back(o->id_);
            p.deleted.push_back(o);
        }
    }
    if (mutations_ != p.mutations) return restart();  // validation changed an object
    if (p.next < p.objects.size()) {
        schedulePreparation();
        return;
    }
    auto save = p.save;
    std::vector<core::ErrorPtr> errors = std::move(p.errors);
    save->insertedCount = p.inserted.size();
    save->updatedCount = p.updated.size();
    save->objects.reserve(p.inserted.size() + p.updated.size() + p.deleted.size());
    for (auto* list : {&p.inserted, &p.updated, &p.deleted})
        for (auto& o : *list) {
            save->entities.insert(o->entity_);
            save->wasInserted.push_back(o->inserted_);
            save->objects.push_back(std::move(o));
        }
    preparation_.reset();
    if (!errors.empty()) {
        failBackgroundSave(save, combineErrors(errors));
        return;
    }
    writeInBackground(save);
}

void ManagedObjectContext::prepareAndWrite(const std::shared_ptr<BackgroundSave>& save) {
    core::ErrorPtr error;
    if (!validateChanges(&error)) {
        failBackgroundSave(save, error);
        return;
    }
    StoreChanges& changes = save->write->changes;
    auto inserted = insertedObjects();
    auto updated = updatedObjects();
    auto deleted = deletedObjects();
    // The rows are copies (the write runs on another thread while these
    // objects may change); new objects' values are shared, not duplicated.
    changes.inserted.reserve(inserted.size());
    for (const auto& o : inserted) collectRow(changes, o, true, false);
    for (const auto& o : updated) collectRow(changes, o, false, false);
    for (const auto& o : deleted)
        if (!o->id_.isTemporaryID()) changes.deleted.push_back(o->id_);
    save->insertedCount = inserted.size();
    save->updatedCount = updated.size();
    save->objects.reserve(inserted.size() + updated.size() + deleted.size());
    for (auto* list : {&inserted, &updated, &deleted})
        for (auto& o : *list) {
            save->entities.insert(o->entity_);
            save->wasInserted.push_back(o->inserted_);
            save->objects.push_back(std::move(o));
        }
    writeInBackground(save);
}

void ManagedObjectContext::failBackgroundSave(const std::shared_ptr<BackgroundSave>& save, core::ErrorPtr error) {
    auto completions = std::move(save->completions);
    for (auto& done : completions)
        if (done) core::DispatchQueue::main().async([done, error] { done(false, error); });
}

void ManagedObjectContext::writeInBackground(const std::shared_ptr<BackgroundSave>& save) {
    // The objects read as saved from now on; fetches still see them through
    // the background save until the store holds them.
    for (const auto& o : save->objects) o->writing_ = true;
    finishSave(true, /*keepDeleted=*/true);
    backgroundSave_ = save;

    auto coordinator = coordinator_;
    auto weakSelf =
        std::weak_ptr<ManagedObjectContext>(std::static_pointer_cast<ManagedObjectContext>(shared_from_this()));
    // Only the changes and the coordinator cross to the save queue: the
    // objects stay on this thread.
    // The save queue holds the objects' save only to hand it back: it is
    // moved into the main queue's block, so that the objects are let go on
    // this thread, never on the queue's.
    saveQueue().async([coordinator, write = save->write, save, weakSelf]() mutable {
        write->saved = coordinator->save(write->changes, &write->error);
        core::DispatchQueue::main().async([weakSelf, pending = std::move(save)] {
            if (auto self = weakSelf.lock(); self && self->backgroundSave_ == pending)
                self->applyBackgroundSave(pending);
            auto completions = std::move(pending->completions);
            for (auto& done : completions)
                if (done) done(pending->write->saved, pending->write->error);
            // The rows written (100,000 for a large listing) are freed on
            // the save queue, not in a turn of the main loop.
            saveQueue().async([write = std::move(pending->write)] {});
        });
    });
}

void waitForBackgroundSaves() {
    // Saves still being prepared (on the main thread) are prepared now and
    // their writes begun.
    std::vector<std::weak_ptr<ManagedObjectContext>> preparing;
    if (core::DispatchQueue::main().isCurrent()) {
        std::lock_guard lock(gPreparingMutex);
        preparing.swap(gPreparing);
    }
    for (const auto& weak : preparing)
        if (auto context = weak.lock()) context->finishPreparation();
    saveQueue().sync([] {});
    // Reads of fetches over turns end too: nothing reads the file at exit.
    fetchQueue().sync([] {});
}

void ManagedObjectContext::finishBackgroundSave() {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    finishPreparation();
    auto save = backgroundSave_;
    if (!save) return;
    // The queue's earlier work, this save's write among it, ends first.
    saveQueue().sync([] {});
    applyBackgroundSave(save);
}

void ManagedObjectContext::applyBackgroundSave(const std::shared_ptr<BackgroundSave>& save) {
    if (backgroundSave_ == save) backgroundSave_.reset();
    if (save->applied) return;
    save->applied = true;
    auto& objects = save->objects;
    for (const auto& o : objects) o->writing_ = false;
    if (!save->write->saved) {
        // Nothing was written: the objects hold their changes again, with
        // any made while the write ran.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            ManagedObject& o = *objects[i];
            if (o.context_ != this) continue;
            if (save->wasInserted[i]) {
                o.inserted_ = true;
                o.updated_ = false;
            } else if (!o.deleted_) {
                o.updated_ = true;
            }
            // Every key counts as changed: the next save writes the whole row.
            o.changed_.setFirst(o.changed_.size());
            noteChanged(o);
        }
        return;
    }
    ++storeWrites_;
    StoreChanges& changes = save->write->changes;
    std::vector<core::Ref<ManagedObject>> inserted(objects.begin(), objects.begin() + save->insertedCount);
    std::vector<core::Ref<ManagedObject>> updated(objects.begin() + save->insertedCount,
                                                  objects.begin() + save->insertedCount + save->updatedCount);
    std::vector<core::Ref<ManagedObject>> deleted(objects.begin() + save->insertedCount + save->updatedCount,
                                                  objects.end());
    for (std::size_t i = 0; i < inserted.size(); ++i) {
        if (inserted[i]->context_ != this) continue;
        if (inserted[i]->id_ != changes.inserted[i].id) assignPermanentID(*inserted[i], changes.inserted[i].id, true);
        inserted[i]->version_ = changes.inserted[i].version;
    }
    for (std::size_t i = 0; i < updated.size(); ++i) updated[i]->version_ = changes.updated[i]->version;
    std::vector<ManagedObject*> gone;
    for (const auto& o : deleted)
        if (o->context_ == this && o->deleted_) gone.push_back(o.get());
    for (ManagedObject* o : gone) forgetObject(*o);
    if (!gone.empty()) dropReferencesTo(gone);
    // Rows that the updates changed: the registered objects take their new
    // values (keeping changes made meanwhile).
    for (const auto& batch : changes.batchUpdates)
        for (const ManagedObjectID& id : batch.updatedIDs)
            if (auto object = objectRegisteredForID(id); object && !object->deleted_) {
                refreshFromSource(*object, true);
                updated.push_back(std::move(object));
            }
    takeRereadRows(changes, updated, deleted);
    postDidSave(inserted, updated, deleted);
}

void ManagedObjectContext::takeRereadRows(const StoreChanges& changes, std::vector<core::Ref<ManagedObject>>& updated,
                                          std::vector<core::Ref<ManagedObject>>& deleted) {
    // Rows read again in the save: the objects take the stored values of the
    // keys they had not changed (kept changes made since the save began).
    for (const ManagedObjectID& id : changes.reread)
        if (auto object = objectRegisteredForID(id); object && !object->deleted_) refreshFromSource(*object, true);
    if (changes.vanished.empty()) return;
    // Rows another writer deleted: the objects are gone, as if this context
    // had merged that deletion.
    std::vector<ManagedObject*> gone;
    for (const ManagedObjectID& id : changes.vanished) {
        auto object = objectRegisteredForID(id);
        if (!object || object->deleted_) continue;
        if (object->listedAsChanged_) {
            changed_.erase(std::remove(changed_.begin(), changed_.end(), object.get()), changed_.end());
            object->listedAsChanged_ = false;
        }
        std::erase(updated, object);
        deleted.push_back(object);
        gone.push_back(object.get());
    }
    for (ManagedObject* o : gone) forgetObject(*o);
    if (!gone.empty()) dropReferencesTo(gone);
}

void ManagedObjectContext::collectRow(StoreChanges& changes, const core::Ref<ManagedObject>& o, bool isNew,
                                      bool borrow) const {
    RowSnapshot& row =
        isNew ? changes.inserted.emplace_back() : *changes.updated.emplace_back(std::make_shared<RowSnapshot>());
    row.id = o->id_;
    row.version = o->version_;
    // The keys this save changes: the others are read again when another
    // writer changed the row meanwhile.
    if (!isNew && changes.rereadOnConflict) {
        std::vector<bool>& keys = changes.changedKeys.emplace_back(o->changed_.size());
        for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = o->changed_[i];
    }
    // A new object's row is written from the object's own values when the
    // save runs on this thread: no other context has read it, so the store
    // keeps no copy to hand out.
    if (isNew && borrow)
        row.borrowedAttributes = &o->values_;
    else
        row.attributes = o->values_;
    row.toOne.resize(o->relations_.size());
    for (std::size_t i = 0; i < o->relations_.size(); ++i)
        if (const auto& target = o->relations_[i].object; target && !target->deleted_) row.toOne[i] = target->id_;
    std::size_t attributes = o->entity_->attributes().size();
    for (const RelationshipDescription* r : o->entity_->relationships()) {
        if (r->storage() != RelationshipStorage::JoinTable || !r->ownsJoinTable()) continue;
        const auto& rel = o->relations_[r->slot()];
        if (!rel.loaded || (!isNew && !o->changed_[attributes + r->slot()]) || (isNew && rel.members.empty())) continue;
        StoreChanges::JoinRows join{o->id_, r, {}};
        for (const auto& m : rel.members)
            if (!m->deleted_) join.targets.push_back(m->id_);
        changes.joins.push_back(std::move(join));
    }
}

bool ManagedObjectContext::saveToStore(core::ErrorPtr* error) {
    if (!coordinator_ || !coordinator_->hasStore())
        return fail(error, makeError(NoStoreError, "the context has no store"));
    auto inserted = insertedObjects();
    auto updated = updatedObjects();
    auto deleted = deletedObjects();
    StoreChanges changes;
    changes.failOnConflict = mergePolicy_ == MergePolicy::Error;
    changes.rereadOnConflict = mergePolicy_ == MergePolicy::MergeByPropertyObjectTrump;
    changes.inserted.reserve(inserted.size());
    for (const auto& o : inserted) collectRow(changes, o, true, true);
    for (const auto& o : updated) collectRow(changes, o, false, true);
    for (const auto& o : deleted)
        if (!o->id_.isTemporaryID()) changes.deleted.push_back(o->id_);
    // The coordinator gives new objects their row keys inside the save's
    // transaction; they keep their temporary IDs when it fails.
    if (!coordinator_->save(changes, error)) return false;
    for (std::size_t i = 0; i < inserted.size(); ++i) {
        // A new object takes its row key, or the ID of the stored object
        // with its unique value, which it wrote over.
        if (inserted[i]->id_ != changes.inserted[i].id) assignPermanentID(*inserted[i], changes.inserted[i].id, true);
        inserted[i]->version_ = changes.inserted[i].version;
    }
    for (std::size_t i = 0; i < updated.size(); ++i) updated[i]->version_ = changes.updated[i]->version;
    ++storeWrites_;
    finishSave(true);
    takeRereadRows(changes, updated, deleted);
    postDidSave(inserted, updated, deleted);
    return true;
}

void ManagedObjectContext::finishSave(bool, bool keepDeleted) {
    std::vector<ManagedObject*> list;
    list.swap(changed_);
    std::vector<ManagedObject*> gone;
    std::vector<core::Ref<ManagedObject>> keep;
    for (ManagedObject* o : list) {
        o->listedAsChanged_ = false;
        if (o->deleted_ && keepDeleted && o->writing_) continue;
        if (o->deleted_) {
            keep.push_back(std::static_pointer_cast<ManagedObject>(o->shared_from_this()));
            gone.push_back(o);
            continue;
        }
        o->inserted_ = false;
        o->updated_ = false;
        o->changed_.clearAll();
    }
    if (gone.empty()) return;
    for (ManagedObject* o : gone) forgetObject(*o);
    dropReferencesTo(gone);
}

void ManagedObjectContext::forgetObject(ManagedObject& object) {
    ++mutations_;
    auto keep = std::static_pointer_cast<ManagedObject>(object.shared_from_this());
    object.willTurnIntoFault();
    object.clearData();
    object.fault_ = true;
    object.didTurnIntoFault();
    if (auto found = registered_.find(object.id_); found != registered_.end() && found->get() == &object)
        registered_.erase(found);
    object.context_ = nullptr;
}

void ManagedObjectContext::dropReferencesTo(const std::vector<ManagedObject*>& gone) {
    ++mutations_;
    std::unordered_set<const ManagedObject*> set(gone.begin(), gone.end());
    for (const auto& object : registered_) {
        if (object->fault_) continue;
        for (const RelationshipDescription* r : object->entity_->relationships()) {
            auto& rel = object->relations_[r->slot()];
            if (!r->isToMany()) {
                if (rel.object && set.count(rel.object.get())) {
                    object->willChangeValueForKey(r->name());
                    rel.object = nullptr;
                    object->didChangeValueForKey(r->name());
                }
            } else if (rel.loaded) {
                for (const ManagedObject* g : gone) {
                    if (!rel.contains(g)) continue;
                    object->willChangeForKey(r->name(), core::ChangeKind::Removal);
                    rel.remove(g);
                    object->didChangeForKey(r->name(), core::ChangeKind::Removal);
                }
            }
        }
    }
}

void ManagedObjectContext::postDidSave(const std::vector<core::Ref<ManagedObject>>& inserted,
                                       const std::vector<core::Ref<ManagedObject>>& updated,
                                       const std::vector<core::Ref<ManagedObject>>& deleted) {
    // The sets of a large save cost more than the save itself: only built
    // when someone listens.
    if (!core::NotificationCenter::defaultCenter().hasObservers(DidSaveNotification, this)) return;
    auto setOf = [](const std::vector<core::Ref<ManagedObject>>& objects) {
        core::Set set;
        for (const auto& o : objects) set.insert(core::Value(o));
        return core::Value(std::move(set));
    };
    core::Dictionary info;
    info.set(core::Value(InsertedObjectsKey), setOf(inserted));
    info.set(core::Value(UpdatedObjectsKey), setOf(updated));
    info.set(core::Value(DeletedObjectsKey), setOf(deleted));
    core::NotificationCenter::defaultCenter().post(DidSaveNotification, this, std::move(info));
}

// ---- refreshing and merging ------------------------------------------------------------

void ManagedObjectContext::refreshFromSource(ManagedObject& object, bool keepLocalChanges) {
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
    if (object.fault_ || object.inserted_ || object.writing_ || row.version <= object.version_ || parent_ ||
        mergePolicy_ == MergePolicy::Error)
        return;
    ++mutations_;
    refreshFromSnapshot(object, row, true);
}

void ManagedObjectContext::refreshFromSnapshot(ManagedObject& object, const RowSnapshot& row, bool keepLocalChanges) {
    const RowSnapshot* snapshot = &row;
    const auto& attributes = object.entity_->attributes();
    for (const AttributeDescription* a : attributes) {
        std::size_t slot = a->slot();
        if (keepLocalChanges && object.changed_[slot]) continue;
        const core::Value& incoming = slot < snapshot->attributes.size() ? snapshot->attributes[slot] : core::Value();
        core::Value& current = object.values_[slot];
        if (current.type() == incoming.type() && current.isEqual(incoming)) continue;
        object.willChangeValueForKey(a->name());
        current = incoming;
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
    if (!object.changed_.any() && !object.inserted_) object.updated_ = false;
}

void ManagedObjectContext::refreshObject(const core::Ref<ManagedObject>& object, bool mergeChanges) {
    if (type_ == ConcurrencyType::MainQueue) CORE_CHECK_THREAD(mainThreadChecker_);
    if (!object || object->context_ != this || object->inserted_) return;
    ++mutations_;
    if (mergeChanges) {
        refreshFromSource(*object, true);
        return;
    }
    if (object->listedAsChanged_) {
        changed_.erase(std::remove(changed_.begin(), changed_.end(), object.get()), changed_.end());
        object->listedAsChanged_ = false;
    }
    object->updated_ = false;
    object->deleted_ = false;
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
    auto objects = std::move(registered_);
    registered_.clear();
    changed_.clear();
    // A background write goes on; its outcome no longer concerns these objects.
    if (backgroundSave_) {
        for (const auto& o : backgroundSave_->objects) o->writing_ = false;
        backgroundSave_.reset();
    }
    permanentIDs_.clear();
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
    bool keepLocal = mergePolicy_ != MergePolicy::MergeByPropertyStoreTrump && mergePolicy_ != MergePolicy::Rollback;
    for (const char* key : {UpdatedObjectsKey, InsertedObjectsKey}) {
        const core::Value& objects = notification.userInfo[key];
        if (!objects.isSet()) continue;
        for (const core::Value& v : objects.set()) {
            auto* saved = dynamic_cast<ManagedObject*>(v.isObject() ? v.object().get() : nullptr);
            if (!saved) continue;
            if (auto object = objectRegisteredForID(saved->objectID())) refreshFromSource(*object, keepLocal);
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
        keep.push_back(object);
        gone.push_back(object.get());
    }
    for (ManagedObject* o : gone) forgetObject(*o);
    dropReferencesTo(gone);
}

}  // namespace store
