/*
 * Keeps a content value, the filtered and sorted arrangedObjects made from it, and a sorted list
 * of selection indexes into that arrangement. Content set at once is arranged in one call by
 * rearrangeObjects; a large array of one context's managed objects may instead be read in shares
 * over several main-queue turns, held in arrangement_ until arrangeSome stores content and
 * arrangement together, and a fetch may likewise run over turns, held in pendingFetch_ and matched
 * by fetchGeneration_. Almost every mutator first calls finishArrangement, so a pending
 * arrangement completes before the state it reads changes. The selection survives content changes:
 * the selected objects are remembered and selected again in the new arrangement.
 */
#include "libs/controllers/HSArrayController.h"

#include <algorithm>

#include "libs/bindings/HSBindingOptions.h"
#include "libs/bindings/HSBindings.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/objects/Class.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/WorkOverTurns.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PredicateEvaluator.h"

namespace {

// Its address, not its text, tags the controller's observations of its own keys, so
// observeValueForKeyPath can tell them from those the base class handles.
const char kAutomaticallyRearrangesContext[] = "rez.azivizivuvuzav.HSArrayControllerAutomaticallyRearrangesContext";

// Index lists are exposed as arrays of integers in the given order; selectionIndexes_ is kept
// sorted and unique, so the array comes out ascending.
core::Value indexesValue(const std::vector<std::size_t>& indexes) {
    core::Array out;
    for (std::size_t i : indexes) out.emplace_back(static_cast<std::int64_t>(i));
    return core::Value(std::move(out));
}

// Linear search by value equality that answers the first match, so with duplicates the earliest
// index wins; for example, [a, b, a] searched for a gives 0.
std::optional<std::size_t> indexOf(const core::Array& objects, const core::Value& object) {
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i] == object) return i;
    return std::nullopt;
}

}  // namespace

// Registers the keys that bindings reach by name, with getters and setters that convert between
// platform values and the controller's own types.
CORE_DEFINE_CLASS(HSArrayController, HSObjectController, [](core::ClassBuilder<HSArrayController>& c) {
    c.property("arrangedObjects", "NSArray",
               [](const core::Object& o) { return static_cast<const HSArrayController&>(o).arrangedObjectsValue(); });
    c.property(
        "contentSet", "NSSet",
        [](const core::Object& o) { return static_cast<const HSArrayController&>(o).contentSet(); },
        [](core::Object& o, const core::Value& v) {
            // Anything other than a set, nil included, clears the content set.
            static_cast<HSArrayController&>(o).setContentSet(v.isSet() ? v.set() : core::Set());
        });
    c.property(
        "selectionIndexes", "NSIndexSet",
        [](const core::Object& o) { return indexesValue(static_cast<const HSArrayController&>(o).selectionIndexes()); },
        [](core::Object& o, const core::Value& v) {
            std::vector<std::size_t> indexes;
            // A value that is not an array selects nothing; setSelectionIndexes sorts and
            // deduplicates whatever is given.
            if (v.isArray())
                for (const auto& i : v.array()) indexes.push_back(static_cast<std::size_t>(i.integerValue()));
            static_cast<HSArrayController&>(o).setSelectionIndexes(std::move(indexes));
        });
    c.property(
        "selectionIndex", "NSUInteger",
        [](const core::Object& o) {
            return core::Value(static_cast<std::int64_t>(static_cast<const HSArrayController&>(o).selectionIndex()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<HSArrayController&>(o).setSelectionIndex(static_cast<std::size_t>(v.integerValue()));
        });
    c.property("preservesSelection", &HSArrayController::preservesSelection, &HSArrayController::setPreservesSelection);
    c.property("automaticallyRearrangesObjects", &HSArrayController::automaticallyRearrangesObjects,
               &HSArrayController::setAutomaticallyRearrangesObjects);
    c.property("avoidsEmptySelection", &HSArrayController::avoidsEmptySelection,
               &HSArrayController::setAvoidsEmptySelection);
    c.property("automaticallyPreparesContents", &HSArrayController::automaticallyPreparesContents,
               &HSArrayController::setAutomaticallyPreparesContents);
    // The selection setters only ever change selectionIndexes, so these declarations are how
    // observers of the derived keys hear of a change.
    c.keyPathsAffecting("selectionIndex", {"selectionIndexes"});
    c.keyPathsAffecting("selection", {"selectionIndex", "selectionIndexes"});
    c.keyPathsAffecting("selectedObjects", {"selectionIndex", "selectionIndexes"});
})

HSArrayController::HSArrayController() { storeContent(core::Value(core::Array())); }

// ---- content ---------------------------------------------------------------------

void HSArrayController::setContent(const core::Value& content) {
    CORE_CHECK_THREAD(threadChecker_);
    // A fetch still running over turns would later overwrite this content, so it is cancelled
    // first, and its waiters are called on a later turn.
    abandonPendingFetch();
    // An arrangement under way is completed before the content it reads is replaced, so its done
    // callbacks still run.
    finishArrangement();
    // Content that is not an array, nil included, is stored as is, with no rearrangement and no
    // selection kept.
    if (!content.isArray()) {
        storeContent(content);
        return;
    }
    std::optional<core::Array> remembered;
    // The selected objects are read from the current arrangement before the content changes, so
    // they can be found again in the new one.
    if (!selectionIndexes_.empty() && preservesSelection_) remembered = selectedObjects();
    storeContent(content);
    bool rearranged = false;
    if (automaticallyRearrangesObjects_) {
        rearrangeObjects();
        rearranged = true;
    }
    // Without automatic rearrangement, a remembered selection still forces one rearrangement,
    // because setSelectedObjects looks its objects up in arrangedObjects.
    if (remembered) {
        if (!rearranged) rearrangeObjects();
        // Objects missing from the new arrangement drop out of the selection; if none remain, the
        // selection becomes empty.
        setSelectedObjects(*remembered);
    }
}

// Content that is not an array reads as empty, so the editing methods below always work on an
// array.
core::Array HSArrayController::contentArray() const { return content().isArray() ? content().array() : core::Array(); }

void HSArrayController::setContentSet(const core::Set& set) {
    CORE_CHECK_THREAD(threadChecker_);
    finishArrangement();
    // contentSet_ keeps the set for removeObject; the content itself becomes the set's values as
    // an array, which rearrangeObjects then filters and sorts.
    setProperty("contentSet", contentSet_, core::Value(set));
    setContent(core::Value(core::Array(set.values())));
    // setContent rearranges only when rearrangement is automatic, so this call makes the
    // arrangement follow the new set either way.
    rearrangeObjects();
}

namespace {

// Filters objects[begin, end) into `arranged` and reads the sort keys of
// those kept, one pass that visits each object once. Given `onlyOf`, stops
// before the first object that is not a managed object of that context.
// Answers where it stopped.
std::size_t filterAndReadKeys(const core::Array& objects, std::size_t begin, std::size_t end,
                              store::PredicateEvaluator& filter, store::SortDescriptor::KeyReader* reader,
                              core::Array& arranged, std::vector<core::Value>& keys,
                              const store::ManagedObjectContext* onlyOf = nullptr) {
    for (std::size_t i = begin; i < end; ++i) {
        const core::Value& object = objects[i];
        if (onlyOf) {
            auto* managed = object.isObject() ? dynamic_cast<store::ManagedObject*>(object.object().get()) : nullptr;
            // A value that is not a managed object of exactly `onlyOf` stops the pass at i,
            // leaving i unread for the caller.
            if (!managed || managed->managedObjectContext() != onlyOf) return i;
        }
        if (!filter.evaluateWithObject(object)) continue;
        arranged.push_back(object);
        // keys stay parallel to `arranged`, which sortValuesByKeys later sorts by them.
        if (reader) reader->append(object, keys);
    }
    return end;
}

// At most this many elements are destroyed in one main-queue turn.
constexpr std::size_t kReleasedPerTurn = 4096;

// Erases one turn's share from the back, then queues itself for the rest; the shared_ptr keeps the
// remainder alive between turns. For example, 10,000 items go 4,096 now, 4,096 on the next turn
// and the last 1,808 on the third.
void releaseSome(const std::shared_ptr<core::Array>& items) {
    std::size_t keep = items->size() > kReleasedPerTurn ? items->size() - kReleasedPerTurn : 0;
    items->erase(items->begin() + static_cast<std::ptrdiff_t>(keep), items->end());
    if (!items->empty()) core::DispatchQueue::main().async([items] { releaseSome(items); });
}

// Lets go of a large array a share a turn: when it holds the last
// references to many objects (a listing whose objects the context replaced
// since), destroying them all at once would hold the main thread.
void releaseOverTurns(core::Value held) {
    // Returns, letting the value go normally, when it is not an array, when its storage is shared,
    // or when it is small enough to go at once.
    if (!held.isArray() || held.isShared() || held.array().size() <= kReleasedPerTurn) return;
    // The elements move into a heap array that the queued turns own.
    releaseSome(std::make_shared<core::Array>(std::move(held.mutableArray())));
}

}  // namespace

void HSArrayController::rearrangeObjects() {
    CORE_CHECK_THREAD(threadChecker_);
    // A pending arrangement would later overwrite arrangedObjects with the filter and sort it
    // began with, so finishing it first keeps this result the last one.
    finishArrangement();
    const core::Value& held = content();
    // Content that is not an array arranges to an empty array.
    static const core::Array none;
    const core::Array& objects = held.isArray() ? held.array() : none;
    core::Array arranged;
    arranged.reserve(objects.size());
    std::vector<core::Value> keys;
    store::PredicateEvaluator filter(filterPredicate_.get());
    std::optional<store::SortDescriptor::KeyReader> reader;
    // Without sort descriptors no key reader is made and no keys are read.
    if (!sortDescriptors_.empty()) {
        keys.reserve(objects.size() * sortDescriptors_.size());
        reader.emplace(sortDescriptors_);
    }
    filterAndReadKeys(objects, 0, objects.size(), filter, reader ? &*reader : nullptr, arranged, keys);
    store::SortDescriptor::sortValuesByKeys(arranged, keys, sortDescriptors_);
    // Assigning an empty vector frees the keys' memory, not only their contents, before observers
    // of arrangedObjects run.
    keys = {};
    setProperty("arrangedObjects", arrangedObjects_, core::Value(std::move(arranged)));
}

// ---- arranging over several turns ------------------------------------------------------

struct HSArrayController::Arrangement {
    // While an arrangement is pending, content() and arrangedObjects() still hold their previous
    // values; nothing read here becomes visible until arrangeSome stores both together.
    core::Value content;                    // the new content (an array)
    std::optional<core::Array> remembered;  // the selected objects to select again
    // Copied when the arrangement begins; the setters finish it before changing the controller's
    // own filter and sort.
    store::PredicateRef filterPredicate;    // the filter and sort when it began
    std::vector<store::SortDescriptor> sorts;
    std::unique_ptr<store::PredicateEvaluator> filter;
    std::unique_ptr<store::SortDescriptor::KeyReader> reader;
    core::Array arranged;
    std::vector<core::Value> keys;
    core::WorkOverTurns shares;  // over the content's objects
    // The objects' context and its count of changes after the last turn's reads.
    std::weak_ptr<store::ManagedObjectContext> context;
    // Compared with the context's mutationCount before each share; any difference makes everything
    // read so far stale.
    std::uint64_t mutations = 0;
    // The callbacks of every waiting caller, run in order once content and arrangement are stored;
    // empty ones are skipped.
    std::vector<std::function<void()>> done;

    // Forgets what was read: the objects are read again from the first.
    void restart() {
        // The evaluator and key reader are rebuilt as well as the results cleared, so nothing of
        // an abandoned pass carries over.
        filter = std::make_unique<store::PredicateEvaluator>(filterPredicate.get());
        reader = sorts.empty() ? nullptr : std::make_unique<store::SortDescriptor::KeyReader>(sorts);
        arranged.clear();
        keys.clear();
        shares.restart(content.array().size());
    }
};

// The context's handle for a fetch running over turns and the callbacks waiting for it; held in
// pendingFetch_ until the fetch delivers or is cancelled.
struct HSArrayController::PendingFetch {
    store::ManagedObjectContext::PendingFetch fetch;
    std::vector<std::function<void()>> done;
};

// Cancels a fetch still running; its waiting callbacks are destroyed with pendingFetch_ without
// running, and its own callback would find the controller gone.
HSArrayController::~HSArrayController() {
    if (pendingFetch_) store::ManagedObjectContext::cancelFetch(pendingFetch_->fetch);
}

void HSArrayController::setContentArrangingOverTurns(const core::Value& content, std::function<void()> done) {
    CORE_CHECK_THREAD(threadChecker_);
    abandonPendingFetch();
    finishArrangement();
    std::optional<core::Array> remembered;
    // The selection is remembered only for array content, as in setContent.
    if (content.isArray() && !selectionIndexes_.empty() && preservesSelection_) remembered = selectedObjects();
    // Only stored objects of one context can be read over several turns:
    // the context's count of changes tells whether they changed meanwhile.
    const core::Value* first = content.isArray() && !content.array().empty() ? &content.array().front() : nullptr;
    // Only the first object is checked here; objects of another context, or no context, are caught
    // later as arrangeSome reads them.
    auto* managed = first && first->isObject() ? dynamic_cast<store::ManagedObject*>(first->object().get()) : nullptr;
    auto* context = managed ? managed->managedObjectContext() : nullptr;
    // When the content needs neither rearranging nor reselecting, there is nothing to read over
    // turns.
    bool arranges = automaticallyRearrangesObjects_ || remembered;
    // Small contents, contents whose first element is not a managed object with a context, and
    // contents needing no arrangement go through setContent at once, and done runs before this
    // returns; a content of exactly ObjectsArrangedPerTurn objects also goes at once.
    if (!arranges || !context || content.array().size() <= ObjectsArrangedPerTurn) {
        setContent(content);
        if (done) done();
        return;
    }
    auto arrangement = std::make_unique<Arrangement>();
    arrangement->content = content;
    arrangement->remembered = std::move(remembered);
    arrangement->filterPredicate = filterPredicate_;
    arrangement->sorts = sortDescriptors_;
    arrangement->arranged.reserve(content.array().size());
    arrangement->keys.reserve(content.array().size() * sortDescriptors_.size());
    // Held weakly: the arrangement does not keep the context alive, and a context gone meanwhile
    // makes arrangeSome read everything at once.
    arrangement->context = std::static_pointer_cast<store::ManagedObjectContext>(context->shared_from_this());
    // The starting count of changes; a different count before any share means a restart.
    arrangement->mutations = context->mutationCount();
    // An empty done is stored too and skipped when the callbacks run.
    arrangement->done.push_back(std::move(done));
    arrangement->restart();
    // From here on every setter and fetch finishes this arrangement before changing the
    // controller.
    arrangement_ = std::move(arrangement);
    scheduleArrangement();
}

// Posts the next share for a later turn, passing the controller weakly so that a queued share does
// not keep it alive.
void HSArrayController::scheduleArrangement() {
    // An arrangement ended meanwhile (finishArrangement) leaves its turns behind.
    arrangement_->shares.postShare(weak_from_this(), [this] { arrangeSome(ObjectsArrangedPerTurn); });
}

// AllLeft makes arrangeSome complete and clear arrangement_; the loop exists because a done
// callback may start another arrangement, which is then finished too.
void HSArrayController::finishArrangement() {
    while (arrangement_) arrangeSome(core::WorkOverTurns::AllLeft);
}

void HSArrayController::arrangeSome(std::size_t count) {
    // Precondition: arrangement_ is set.
    Arrangement& a = *arrangement_;
    const core::Array& objects = a.content.array();
    auto context = a.context.lock();
    // An object may have changed since it was read: all are read again,
    // now, so that the arrangement is that of the objects as they are.
    bool stale = !context || context->mutationCount() != a.mutations;
    // For example, a change to the context between two turns alters mutationCount, so everything
    // read is dropped and the whole content is read in this call.
    if (stale) {
        a.restart();
        count = objects.size();
    }
    // True when the previous turn read the last share; this turn then reads nothing and only sorts
    // and stores.
    bool wasComplete = a.shares.finished();
    bool readAllNow = stale || count == core::WorkOverTurns::AllLeft;
    // take hands out the next [begin, end) range of indexes to read.
    auto [begin, end] = a.shares.take(count);
    if (!stale) {
        // An object of another context (or none) cannot be told unchanged:
        // met one, the rest is read now.
        begin = filterAndReadKeys(objects, begin, end, *a.filter, a.reader.get(), a.arranged, a.keys, context.get());
        if (begin < end) {
            // The whole remainder is taken so the unchecked pass below reads it all in this call.
            end = a.shares.take(core::WorkOverTurns::AllLeft).end;
            readAllNow = true;
        }
    }
    // When stale this reads the whole content; otherwise it reads from the first foreign object to
    // the end, or nothing.
    filterAndReadKeys(objects, begin, end, *a.filter, a.reader.get(), a.arranged, a.keys);
    // Recorded after the reads, so only changes made between turns cause a restart.
    if (context) a.mutations = context->mutationCount();
    // Once the last objects are read, the arrangement is set in a turn of
    // its own, unless it is ended now.
    if (!readAllNow && !wasComplete) {
        scheduleArrangement();
        return;
    }

    // arrangement_ is cleared before anything below runs, so finishArrangement in
    // setSelectedObjects and in any done callback sees no arrangement.
    std::unique_ptr<Arrangement> finished = std::move(arrangement_);
    store::SortDescriptor::sortValuesByKeys(finished->arranged, finished->keys, finished->sorts);
    // Content and arrangement change together, and the replaced arrays are released over turns.
    storeContentAndArrangement(std::move(finished->content), core::Value(std::move(finished->arranged)));
    if (finished->remembered) setSelectedObjects(*finished->remembered);
    for (auto& done : finished->done)
        if (done) done();
}

void HSArrayController::setSortDescriptors(std::vector<store::SortDescriptor> sortDescriptors) {
    CORE_CHECK_THREAD(threadChecker_);
    // The pending arrangement completes with the descriptors it began with, before the new ones
    // take effect.
    finishArrangement();
    // With automatic rearrangement the controller observes this key itself and rearranges;
    // otherwise arrangedObjects waits for rearrangeObjects.
    setProperty("sortDescriptors", sortDescriptors_, std::move(sortDescriptors));
}

void HSArrayController::setFilterPredicate(store::PredicateRef predicate) {
    CORE_CHECK_THREAD(threadChecker_);
    finishArrangement();
    setProperty("filterPredicate", filterPredicate_, std::move(predicate));
}

void HSArrayController::setAutomaticallyRearrangesObjects(bool rearranges) {
    CORE_CHECK_THREAD(threadChecker_);
    finishArrangement();
    // Returning on no change keeps the pair of observers from being added twice or removed when
    // never added.
    if (rearranges == automaticallyRearrangesObjects_) return;
    setProperty("automaticallyRearrangesObjects", automaticallyRearrangesObjects_, rearranges);
    if (rearranges) {
        // The controller observes its own keys; observeValueForKeyPath rearranges on each change
        // of either.
        addObserver(*this, "sortDescriptors", core::ObservingOptionNone, kAutomaticallyRearrangesContext);
        addObserver(*this, "filterPredicate", core::ObservingOptionNone, kAutomaticallyRearrangesContext);
    } else {
        removeObserver(*this, "sortDescriptors", kAutomaticallyRearrangesContext);
        removeObserver(*this, "filterPredicate", kAutomaticallyRearrangesContext);
    }
}

void HSArrayController::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                               const core::Change& change, core::ObservationContext context) {
    // Only observations registered with this context rearrange; all others go to the base class.
    if (context == kAutomaticallyRearrangesContext) {
        rearrangeObjects();
        return;
    }
    HSObjectController::observeValueForKeyPath(keyPath, object, change, context);
}

// ---- selection -------------------------------------------------------------------

void HSArrayController::setSelectionIndexes(std::vector<std::size_t> indexes) {
    CORE_CHECK_THREAD(threadChecker_);
    finishArrangement();
    // Sorted and deduplicated, so selectionIndex is the lowest index; for example {3, 1, 3} is
    // stored as {1, 3}. Indexes are not checked against arrangedObjects.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    setProperty("selectionIndexes", selectionIndexes_, std::move(indexes));
}

std::size_t HSArrayController::selectionIndex() const noexcept {
    // NotFound when nothing is selected.
    return selectionIndexes_.empty() ? NotFound : selectionIndexes_.front();
}

void HSArrayController::setSelectionIndex(std::size_t index) {
    CORE_CHECK_THREAD(threadChecker_);
    // Replaces the whole selection with one index.
    setSelectionIndexes({index});
}

core::Array HSArrayController::selectedObjects() const {
    core::Array out;
    // Indexes kept from an earlier content may point past the arranged objects.
    for (std::size_t i : selectionIndexes_)
        if (i < arrangedObjects().size()) out.push_back(arrangedObjects()[i]);
    return out;
}

void HSArrayController::setSelectedObjects(const core::Array& objects) {
    CORE_CHECK_THREAD(threadChecker_);
    finishArrangement();
    std::vector<std::size_t> indexes;
    // Objects missing from the arrangement are skipped, and an object arranged several times is
    // found at its first index only.
    for (const auto& object : objects)
        if (auto i = indexOf(arrangedObjects(), object)) indexes.push_back(*i);
    setSelectionIndexes(std::move(indexes));
}

void HSArrayController::setValueForKeyPathOfSelectedObjects(const core::Value& value, std::string_view keyPath) {
    finishArrangement();
    // Copies, so the edits below build new arrays rather than change the stored ones.
    core::Array arranged = arrangedObjects();
    core::Array content = contentArray();
    std::vector<bool> replaced(content.size(), false);
    bool dictionariesChanged = false;
    for (std::size_t i : selectionIndexes_) {
        if (i >= arranged.size()) continue;
        core::Value& object = arranged[i];
        // A selected value that is not a dictionary is changed through setValueAtKeyPath on the
        // element itself, and the arrays are not rebuilt for it.
        if (!object.isDictionary()) {
            HSBindings::setValueAtKeyPath(object, value, keyPath);
            continue;
        }
        // The unchanged dictionary is kept to find its place in the content. For example, content
        // [d, d] with both selected replaces index 0 for the first and index 1 for the second.
        core::Value original = object;
        HSBindings::setValueAtKeyPath(object, value, keyPath);
        // Equal dictionaries cannot be told apart, so the first one not yet
        // replaced stands for the selected one.
        for (std::size_t j = 0; j < content.size(); ++j) {
            if (!replaced[j] && content[j] == original) {
                content[j] = object;
                replaced[j] = true;
                break;
            }
        }
        dictionariesChanged = true;
    }
    // With no dictionary selected, the content and arrangement are left as they were.
    if (!dictionariesChanged) return;
    // Observers of selection hear one change around both stores.
    willChangeValueForKey("selection");
    storeContent(core::Value(std::move(content)));
    setProperty("arrangedObjects", arrangedObjects_, core::Value(std::move(arranged)));
    didChangeValueForKey("selection");
}

void HSArrayController::setSelection(const core::Value& object) {
    CORE_CHECK_THREAD(threadChecker_);
    finishArrangement();
    // Nil, or an object that is not arranged, empties the selection.
    auto i = object.isNil() ? std::nullopt : indexOf(arrangedObjects(), object);
    setSelectionIndexes(i ? std::vector<std::size_t>{*i} : std::vector<std::size_t>{});
}

// ---- adding and removing -------------------------------------------------------------

void HSArrayController::addObject(const core::Value& object) {
    CORE_CHECK_THREAD(threadChecker_);
    finishArrangement();
    core::Array content = contentArray();
    // The content changes by a quiet store bracketed by insertion notifications, so observers see
    // an insertion; the rearrangement then shows the object only if it passes the filter, in its
    // sorted place.
    willChangeForKey("content", core::ChangeKind::Insertion);
    content.push_back(object);
    storeContentQuietly(std::move(content));
    didChangeForKey("content", core::ChangeKind::Insertion);
    rearrangeObjects();
}

// Removes the first equal object only; an absent object changes nothing and sends no notification.
// Callers finish any arrangement first.
void HSArrayController::removeFromContent(const core::Value& object) {
    core::Array content = contentArray();
    auto i = indexOf(content, object);
    if (!i) return;
    willChangeForKey("content", core::ChangeKind::Removal);
    content.erase(content.begin() + static_cast<std::ptrdiff_t>(*i));
    storeContentQuietly(std::move(content));
    didChangeForKey("content", core::ChangeKind::Removal);
}

void HSArrayController::removeObject(const core::Value& object) {
    CORE_CHECK_THREAD(threadChecker_);
    finishArrangement();
    // Selected indexes after the removed one shift down by one and the removed one leaves the
    // selection; for example, selection {1, 3, 5} with arranged index 3 removed gives {1, 4}.
    if (auto arrangedIndex = indexOf(arrangedObjects(), object)) {
        std::vector<std::size_t> indexes;
        for (std::size_t i : selectionIndexes_) {
            if (i == *arrangedIndex) continue;
            indexes.push_back(i > *arrangedIndex ? i - 1 : i);
        }
        // setSelectionIndexes runs only on a real change, so an unaffected selection sends no
        // notification.
        if (indexes != selectionIndexes_) setSelectionIndexes(std::move(indexes));
    }

    auto managed = object.objectAs<store::ManagedObject>();
    // For set content, the set loses the object and becomes the new content.
    if (contentSet_.isSet() && contentSet_.set().contains(object)) {
        core::Set remaining = contentSet_.set();
        remaining.remove(object);
        setContentSet(remaining);
        const core::Value deletes =
            HSBindings::infoForBinding(*this, "contentSet").get(HSDeletesObjectsOnRemoveBindingsOption);
        // The managed object is deleted from its context only when the contentSet binding's
        // options hold a true number for the deletes-on-remove option.
        if (managed && !deletes.isNil() && deletes.isNumber() && deletes.boolValue()) {
            if (auto* context = managed->managedObjectContext()) context->deleteObject(managed);
        }
    } else if (!entityName().empty() && managedObjectContext()) {
        // An object missing from the content is neither removed nor deleted; the rearrangement
        // still brings arrangedObjects in line with the content.
        if (!indexOf(contentArray(), object)) {
            rearrangeObjects();
            return;
        }
        removeFromContent(object);
        if (managed) {
            if (auto* context = managed->managedObjectContext()) context->deleteObject(managed);
        }
        rearrangeObjects();
    } else {
        // For plain content, only the content array loses the object.
        removeFromContent(object);
        rearrangeObjects();
    }
}

// ---- fetching ----------------------------------------------------------------------

std::optional<store::FetchRequest> HSArrayController::defaultFetchRequest() const {
    // No request without both an entity name and a context.
    if (entityName().empty() || !managedObjectContext()) return std::nullopt;
    store::FetchRequest request(entityName());
    if (fetchPredicate()) request.setPredicate(fetchPredicate());
    // Sorting by the controller's own descriptors is what fetchIsArrangement relies on.
    if (!sortDescriptors_.empty()) request.setSortDescriptors(sortDescriptors_);
    return request;
}

bool HSArrayController::fetchWithRequest(const store::FetchRequest* request, bool, core::ErrorPtr* error) {
    CORE_CHECK_THREAD(threadChecker_);
    abandonPendingFetch();
    finishArrangement();
    auto objects = executeFetch(request, error);
    // On failure the content is left as it was.
    if (!objects) return false;
    setContent(core::Value(std::move(*objects)));
    // Rearranges even when setContent already did so automatically.
    rearrangeObjects();
    return true;
}

// ---- fetching over several turns ------------------------------------------------------

std::vector<std::function<void()>> HSArrayController::takePendingFetch() {
    // Cancels the running fetch and bumps fetchGeneration_, so a callback already under way finds
    // another generation and does nothing; answers the callbacks that were waiting.
    if (!pendingFetch_) return {};
    auto pending = std::move(pendingFetch_);
    store::ManagedObjectContext::cancelFetch(pending->fetch);
    ++fetchGeneration_;
    return std::move(pending->done);
}

void HSArrayController::abandonPendingFetch() {
    auto done = takePendingFetch();
    // Nothing was pending, so nothing is queued.
    if (done.empty()) return;
    // Whoever waited for the fetch hears of the content that took its place.
    core::DispatchQueue::main().async([done = std::move(done)] {
        for (const auto& d : done)
            if (d) d();
    });
}

namespace {

// Runs the first of `work` on the next turn, the next one on the turn after
// it, and so on, in their order.
void runEachInATurnOfItsOwn(std::vector<std::function<void()>> work, std::size_t from = 0) {
    while (from < work.size() && !work[from]) ++from;
    // Empty callbacks are skipped without spending a turn; when none is left, nothing is queued.
    if (from == work.size()) return;
    core::DispatchQueue::main().async([work = std::move(work), from]() mutable {
        auto current = std::move(work[from]);
        current();
        // The rest is queued only after the current callback returns, so each gets a separate
        // turn.
        runEachInATurnOfItsOwn(std::move(work), from + 1);
    });
}

}  // namespace

void HSArrayController::fetchOverTurns(std::function<void()> done) {
    CORE_CHECK_THREAD(threadChecker_);
    // A fetch already running is replaced without notifying its waiters; they join this fetch's,
    // ahead of done.
    std::vector<std::function<void()>> waiting = takePendingFetch();
    if (done) waiting.push_back(std::move(done));
    auto context = managedObjectContext();
    auto request = defaultFetchRequest();
    // Counted no further than a turn's share (one quick query): a store of
    // a few objects is fetched at once.
    std::optional<std::size_t> count;
    if (context && request) {
        store::FetchRequest counting = *request;
        // A limit of one past the share: a count of ObjectsArrangedPerTurn + 1 shows there is more
        // than one turn's share without counting the rest.
        counting.setFetchLimit(ObjectsArrangedPerTurn + 1);
        count = context->countForFetchRequest(counting, nullptr);
    }
    // Without a context or request, or with few objects, the fetch runs at once and the waiters
    // are called before this returns.
    if (!count || *count <= ObjectsArrangedPerTurn) {
        fetch(nullptr);
        for (const auto& d : waiting)
            if (d) d();
        return;
    }
    pendingFetch_ = std::make_unique<PendingFetch>();
    pendingFetch_->done = std::move(waiting);
    // Ties the callback to this fetch; a later cancellation or fetch bumps the generation.
    std::uint64_t generation = ++fetchGeneration_;
    // Held weakly, so the running fetch does not keep the controller alive.
    auto weakSelf = std::weak_ptr<HSArrayController>(std::static_pointer_cast<HSArrayController>(shared_from_this()));
    pendingFetch_->fetch = context->executeFetchRequestOverTurns(
        *request, [weakSelf, generation](std::optional<core::Array> objects, core::ErrorPtr error) {
            auto self = weakSelf.lock();
            // Drops the result when the controller is gone or this fetch was cancelled or
            // replaced.
            if (!self || !self->pendingFetch_ || self->fetchGeneration_ != generation) return;
            auto finished = std::move(self->pendingFetch_);
            // Each `done` runs in a turn of its own after the content is set:
            // what the screens do with many objects (a list laying out every
            // row) does not add up to one long turn with the change itself.
            auto runDone = [done = std::move(finished->done)]() mutable { runEachInATurnOfItsOwn(std::move(done)); };
            if (!objects) {
                // The content stays as it was; the failure is the store's.
                CORE_LOG("the objects of %s could not be fetched: %@", self->entityName().c_str(), error);
                runDone();
                return;
            }
            core::Array content = std::move(*objects);
            // When the store's order already is the arrangement, content and arrangement are
            // stored at once without reading any object.
            if (self->fetchIsArrangement()) {
                self->setArrangedContent(std::move(content));
                runDone();
                return;
            }
            // Otherwise the objects are arranged over turns, and the waiters run when that ends.
            self->setContentArrangingOverTurns(core::Value(std::move(content)), std::move(runDone));
        });
}

bool HSArrayController::fetchIsArrangement() const {
    // The default request sorts by the controller's sort descriptors, and
    // the store orders as they do (numbers by value, texts by code point,
    // nil first; ties in the store's order, which a stable sort keeps): with
    // the filter for fetch predicate, the objects are arranged already.
    const auto& fetching = fetchPredicate();
    // True for the same pointer, both null included, or for equal predicates.
    return fetching == filterPredicate_ || (fetching && filterPredicate_ && fetching->isEqual(*filterPredicate_));
}

// The old values are kept in previous until the new ones are stored, then handed to
// releaseOverTurns, which spreads a large unshared array's destruction over turns.
void HSArrayController::storeContentAndArrangement(core::Value content, core::Value arranged) {
    core::Value previous = this->content();
    storeContent(std::move(content));
    releaseOverTurns(std::move(previous));
    // The field is read directly as the previous arrangement before setProperty replaces it.
    previous = arrangedObjects_;
    setProperty("arrangedObjects", arrangedObjects_, std::move(arranged));
    releaseOverTurns(std::move(previous));
}

void HSArrayController::setArrangedContent(core::Array objects) {
    // Skips filtering and sorting entirely; callers use it only when fetchIsArrangement holds.
    finishArrangement();
    std::optional<core::Array> remembered;
    // Remembered before storing, as in setContent.
    if (!selectionIndexes_.empty() && preservesSelection_) remembered = selectedObjects();
    // The content and the arrangement share one array (values copy on
    // write): 100,000 objects are not copied for the second.
    core::Value shared(std::move(objects));
    storeContentAndArrangement(shared, shared);
    // The selected objects are found again in the fetched arrangement.
    if (remembered) setSelectedObjects(*remembered);
}
