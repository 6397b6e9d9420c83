#pragma once
// HSArrayController: holds a list of objects and presents it filtered and
// sorted as `arrangedObjects`, with a selection (indexes into the arranged
// objects) that can survive a change of content. Its content can be fetched
// from a managed object context by entity name, predicate and sort order.
//
// Content changes do not rearrange by themselves unless
// automaticallyRearrangesObjects is on or the operation says so; turning it
// on makes the controller follow its own sort descriptors and filter.
//
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "libs/controllers/HSObjectController.h"
#include "platform/store/SortDescriptor.h"

class HSArrayController : public HSObjectController {
    CORE_OBJECT(HSArrayController)

public:
    // The selection index of an empty selection (the largest signed 32-bit value).
    static constexpr std::size_t NotFound = 0x7fffffff;

    HSArrayController();
    ~HSArrayController() override;

    // An array becomes the content (a copy); any other value is stored as it is.
    void setContent(const core::Value& content) override;
    // The content as an array (empty when the content is no array).
    core::Array contentArray() const;
    const core::Value& contentSet() const noexcept { return contentSet_; }
    void setContentSet(const core::Set& set);

    const core::Array& arrangedObjects() const noexcept { return arrangedObjects_.array(); }
    // The same as a value, sharing the array (what "arrangedObjects" reads
    // through key-value coding, and what its observers get as old and new
    // values): no copy of the objects.
    const core::Value& arrangedObjectsValue() const noexcept { return arrangedObjects_; }
    const std::vector<store::SortDescriptor>& sortDescriptors() const noexcept { return sortDescriptors_; }
    void setSortDescriptors(std::vector<store::SortDescriptor> sortDescriptors);
    const store::PredicateRef& filterPredicate() const noexcept { return filterPredicate_; }
    void setFilterPredicate(store::PredicateRef predicate);

    // Sorted, without repeats.
    const std::vector<std::size_t>& selectionIndexes() const noexcept { return selectionIndexes_; }
    void setSelectionIndexes(std::vector<std::size_t> indexes);
    std::size_t selectionIndex() const noexcept;
    void setSelectionIndex(std::size_t index);

    bool preservesSelection() const noexcept { return preservesSelection_; }
    void setPreservesSelection(bool preserves) { setProperty("preservesSelection", preservesSelection_, preserves); }
    bool automaticallyRearrangesObjects() const noexcept { return automaticallyRearrangesObjects_; }
    void setAutomaticallyRearrangesObjects(bool rearranges);
    bool avoidsEmptySelection() const noexcept { return avoidsEmptySelection_; }
    void setAvoidsEmptySelection(bool avoids) { setProperty("avoidsEmptySelection", avoidsEmptySelection_, avoids); }
    bool automaticallyPreparesContents() const noexcept { return automaticallyPreparesContents_; }
    void setAutomaticallyPreparesContents(bool prepares) {
        setProperty("automaticallyPreparesContents", automaticallyPreparesContents_, prepares);
    }

    void rearrangeObjects();

    // Sets the content as setContent does, then runs `done`. A large array
    // of stored objects (more than ObjectsArrangedPerTurn) is filtered and
    // its sort keys read over several turns of the main loop instead of in
    // one: the content, arrangedObjects and the selection then change
    // together once the whole new arrangement is made, and `done` runs
    // after them. Until then both read as before. A change to the objects'
    // context meanwhile makes the arrangement again, at once; any other
    // change to the controller's content, arrangement or selection first
    // ends the pending one, so that changes apply in the order they were
    // asked for.
    void setContentArrangingOverTurns(const core::Value& content, std::function<void()> done);
    static constexpr std::size_t ObjectsArrangedPerTurn = 16384;

    // The default fetch (entity, fetch predicate, sort descriptors) without
    // holding the main thread for a large store: when more than
    // ObjectsArrangedPerTurn objects match, their rows are read off the main
    // thread and the objects made a share per turn
    // (ManagedObjectContext::executeFetchRequestOverTurns), then set as
    // content as setContentArrangingOverTurns sets it (at once, when the
    // fetch predicate is the filter predicate: the store filters and orders
    // as the arrangement does), and `done` runs on a later turn, each
    // `done` waiting on this controller in a turn of its own, in order.
    // Fewer are fetched at once, as fetch() does, and
    // `done` runs before this returns. Until then the content stays as it
    // was. Another fetch, or any change of the content, takes the place of
    // the one under way (its objects are dropped); its `done` then runs
    // after that change (on the next turn), or with the new fetch's.
    void fetchOverTurns(std::function<void()> done = nullptr);
    // Whether a fetchOverTurns is under way.
    bool isFetchingOverTurns() const noexcept { return pendingFetch_ != nullptr; }

    core::Array selectedObjects() const override;
    void setSelectedObjects(const core::Array& objects);
    // An edited dictionary replaces the one it was made from, in the arranged
    // objects at its selected index and in the content.
    void setValueForKeyPathOfSelectedObjects(const core::Value& value, std::string_view keyPath) override;
    // Selects the object's arranged index; nothing, or an object that is not
    // arranged, clears the selection.
    void setSelection(const core::Value& object);

    // Appends and rearranges (no editable check).
    void addObject(const core::Value& object) override;
    // Removes from the selection, the content set or the content, deleting a
    // stored object where the controller's content comes from a context.
    void removeObject(const core::Value& object) override;

    std::optional<store::FetchRequest> defaultFetchRequest() const override;
    bool fetchWithRequest(const store::FetchRequest* request, bool merge, core::ErrorPtr* error) override;

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

protected:
    // Ends a pending setContentArrangingOverTurns now: its content and
    // arrangement are set and its `done` runs.
    void finishArrangement();

private:
    void removeFromContent(const core::Value& object);
    struct Arrangement;
    std::unique_ptr<Arrangement> arrangement_;
    void arrangeSome(std::size_t count);
    void scheduleArrangement();
    struct PendingFetch;
    std::unique_ptr<PendingFetch> pendingFetch_;
    std::uint64_t fetchGeneration_ = 0;
    // Drops the fetch over turns under way, if any; answers its `done`s.
    std::vector<std::function<void()>> takePendingFetch();
    // The same, its `done`s run on the next turn (the content changed).
    void abandonPendingFetch();
    // Whether the default fetch filters and sorts as the arrangement does
    // (the fetch predicate is the filter; its sort descriptors are the
    // controller's): its objects are then their own arrangement.
    bool fetchIsArrangement() const;
    // Sets fetched objects as content and as arrangement at once.
    void setArrangedContent(core::Array objects);
    // Sets both; a large content or arrangement set aside is let go of a
    // share per turn, as the last holder of many objects may be it.
    void storeContentAndArrangement(core::Value content, core::Value arranged);

    core::Value contentSet_;
    core::Value arrangedObjects_{core::Array()};  // always an array
    std::vector<store::SortDescriptor> sortDescriptors_;
    store::PredicateRef filterPredicate_;
    std::vector<std::size_t> selectionIndexes_;
    bool preservesSelection_ = true;
    bool automaticallyRearrangesObjects_ = false;
    bool avoidsEmptySelection_ = false;
    bool automaticallyPreparesContents_ = false;
};
