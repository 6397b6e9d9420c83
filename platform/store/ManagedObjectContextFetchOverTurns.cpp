// ManagedObjectContext: fetching over several turns of the main loop (the
// rows read on a queue, the objects made a share per turn).
#include <algorithm>
#include <atomic>
#include <iterator>
#include <unordered_set>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/threads/AfterFirstFrame.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectContextWork.h"
#include "platform/store/PredicateEvaluator.h"

namespace store {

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
    // The IDs of the null rows, in their order: objects the context held
    // loaded when the read began (HeldRows).
    std::vector<ManagedObjectID> heldIDs;
    std::size_t nextHeld = 0;
    core::Array objects;         // as values: the callers' arrays are made a share at a time
    core::WorkOverTurns shares;  // over `rows`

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

core::DispatchQueue& fetchQueue() {
    static auto* queue = new core::DispatchQueue("store.fetch");  // lives for the process
    return *queue;
}

namespace {

// How often a fetch over turns looks again whether a background save of
// its objects has ended.
constexpr double kFetchWaitForSave = 0.05;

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
    registerBackgroundWorkWaitAtTheProgramsEnd();  // no read of the file after it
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
        auto context = weakSelf.lock();
        if (!context || work->unwanted) return;
        // The rows of the objects this context holds loaded are read without
        // their values: those objects keep theirs. After a listing just saved
        // (100,000 radios) a second copy of every row's values, some 60 MB,
        // was read only to be dropped.
        auto held = std::make_shared<HeldRows>();
        held->versions = context->heldRows(*work->entity);
        fetchQueue().async([work, coordinator, weakSelf, held] {
            if (work->unwanted) return;
            std::sort(held->versions.begin(), held->versions.end());
            std::vector<std::shared_ptr<const RowSnapshot>> rows;
            core::ErrorPtr error;
            // Sorted by the store; unsaved changes are laid over at the end.
            bool read =
                coordinator->fetch(*work->entity, work->predicate.get(), work->request.sortDescriptors(), 0, 0, rows,
                                   &error, /*longRead=*/true, held->versions.empty() ? nullptr : held.get());
            held->versions = {};
            core::DispatchQueue::main().async([work, weakSelf, rows = std::move(rows), held, read, error]() mutable {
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
                work->heldIDs = std::move(held->ids);
                work->nextHeld = 0;
                work->objects.clear();
                work->objects.reserve(work->rows.size());
                work->shares.restart(work->rows.size());
                self->makeFetchedObjects(work);
            });
        });
    });
}

std::vector<std::pair<std::int64_t, std::int64_t>> ManagedObjectContext::heldRows(
    const EntityDescription& entity) const {
    std::vector<std::pair<std::int64_t, std::int64_t>> held;
    for (const auto& o : registered_)
        if (!o->fault_ && !o->inserted_ && !o->id_.isTemporaryID() && o->entity_->isKindOfEntity(entity))
            held.emplace_back(o->id_.primaryKey(), o->version_);
    return held;
}

void ManagedObjectContext::makeFetchedObjects(const std::shared_ptr<FetchWork>& work) {
    if (!work->wanted()) {
        dropFetchWork(work);
        return;
    }
    auto [begin, end] = work->shares.take(ObjectsFetchedPerTurn);
    for (std::size_t i = begin; i < end; ++i) {
        // As executeFetchRequest makes them: the registered object when
        // there is one, its values read only when it is a fault.
        std::shared_ptr<const RowSnapshot> row = std::move(work->rows[i]);
        // No row: the object had its values, at that version, when the read
        // began. One that has let them go since stays a fault, read when used.
        const ManagedObjectID& id = row ? row->id : work->heldIDs[work->nextHeld++];
        auto object = objectRegisteredForID(id);
        if (!object) {
            object = makeObject(id.entity(), id);
            registerObject(object);
        }
        if (row) {
            if (object->fault_)
                fillFromSnapshot(*object, *row, /*takeValues=*/row.use_count() == 1);
            else
                rereadIfStale(*object, *row);
        }
        work->objects.emplace_back(std::move(object));
    }
    if (!work->shares.finished()) {
        work->shares.postShare(weak_from_this(), [this, work] { makeFetchedObjects(work); });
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
    work->heldIDs = {};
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

}  // namespace store
