/*
 * Checks the object and array controllers, first on in-memory TestNode and dictionary content and
 * then over a managed object context from StoreFixture. The helpers turn node lists into content
 * values and arrangements into title lists, so most checks compare titles or identifiers. The
 * in-memory tests cover adding and removing, when rearranging happens, how the selection survives
 * content changes, and what the selection proxy reads and writes. The store tests fetch Item
 * objects, and a large fixture arranges or fetches more than a turn's share over several
 * main-queue turns, checking that arrangedObjects changes once, that work started meanwhile takes
 * over, and that the old objects are let go of gradually.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "libs/bindings/HSBindingOptions.h"
#include "libs/bindings/HSBindings.h"
#include "libs/controllers/HSArrayController.h"
#include "libs/controllers/HSObjectController.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/store/ManagedObject.h"
#include "tests/libs/controllers/ControllersTestSupport.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

// Reads each object's title in order, so an arrangement can be compared with a list made by
// titles().
core::Array titlesOf(const core::Array& objects) {
    core::Array titles;
    for (const auto& o : objects) titles.push_back(core::valueForKey(o, "title"));
    return titles;
}

core::Array titles(std::initializer_list<const char*> names) {
    core::Array out;
    for (const char* n : names) out.emplace_back(n);
    return out;
}

// Puts the nodes into one array value, the form setContent takes.
core::Value nodes(std::initializer_list<core::Ref<TestNode>> list) {
    core::Array out;
    for (const auto& n : list) out.emplace_back(n);
    return core::Value(std::move(out));
}

// ---- object controller ----------------------------------------------------------------

TEST(ObjectController, WithoutContent) {
    // With no content nothing can be removed, yet once editable add is possible; any key under
    // selection gives the no-selection marker.
    auto controller = std::make_shared<HSObjectController>();
    EXPECT_TRUE(controller->selectedObjects().empty());
    controller->setEditable(true);
    EXPECT_FALSE(controller->canRemove());
    EXPECT_TRUE(controller->canAdd()) << "the dictionary class is the default object class";
    EXPECT_TRUE(controller->valueForKeyPath("selection.title") == core::Value(HSNoSelectionMarker));
    EXPECT_TRUE(controller->valueForKeyPath("selection.anything") == core::Value(HSNoSelectionMarker));
}

TEST(ObjectController, EditingReplacesAndRemovesOnlyTheContent) {
    auto controller = std::make_shared<HSObjectController>();
    controller->setEditable(true);
    controller->add();
    EXPECT_TRUE(controller->content().isDictionary());

    auto node = TestNode::make(core::Value("A"));
    controller->addObject(core::Value(node));
    EXPECT_TRUE(controller->canRemove());
    // A different node with the same title is not the content, so removeObject leaves the content;
    // remove then clears it.
    controller->removeObject(core::Value(TestNode::make(core::Value("A"))));
    EXPECT_TRUE(controller->content() == core::Value(node)) << "another object is not the content";
    controller->remove();
    EXPECT_TRUE(controller->content().isNil());

    // With a class name set, add makes a TestNode instead of a dictionary.
    controller->setObjectClassName("TestNode");
    controller->add();
    EXPECT_TRUE(controller->content().objectAs<TestNode>());
}

TEST(ObjectController, CanAddIsObservable) {
    auto controller = std::make_shared<HSObjectController>();
    auto label = std::make_shared<TestLabel>();
    HSBindings::bind(*label, "hidden", *controller, "canAdd",
                     core::Dictionary{{HSValueTransformerNameBindingOption, "HSNegateBooleanValueTransformer"}});
    // canAdd starts false, shown as hidden through the negation; making the controller editable
    // must notify the binding so the label shows.
    EXPECT_TRUE(label->hidden());
    controller->setEditable(true);
    EXPECT_FALSE(label->hidden());
    HSBindings::unbind(*label, "hidden");
}

TEST(ObjectControllerDeathTest, MisuseIsAnAssertion) {
    auto controller = std::make_shared<HSObjectController>();
    // Each misuse aborts with its own message: addObject while not editable, fetch with no context
    // or entity set, and newObject with an empty class name.
    EXPECT_DEATH(controller->addObject(core::Value(1)), "ObjectController should be editable");
    EXPECT_DEATH(controller->fetch(), "failed to fetch with error");
    controller->setObjectClassName("");
    EXPECT_DEATH(controller->newObject(), "should not go there");
}

TEST(ObjectControllerDeathTest, UseFromAnotherThreadStopsWithTheCheckersMessage) {
    auto controller = std::make_shared<HSArrayController>();
    controller->setContent(nodes({TestNode::make(core::Value("A"))}));
    // The controller was made on the test's thread, so a selection change from another one aborts.
    EXPECT_DEATH(std::thread([&] { controller->setSelectionIndex(0); }).join(),
                 "used on thread [0-9]+.*, but it belongs to thread [0-9]+");
}

// ---- array controller, in memory ---------------------------------------------------------

class ArrayController : public ::testing::Test {
protected:
    core::Ref<HSArrayController> controller = std::make_shared<HSArrayController>();
    core::Ref<TestNode> a = TestNode::make(core::Value("a"));
    core::Ref<TestNode> b = TestNode::make(core::Value("b"));
    core::Ref<TestNode> c = TestNode::make(core::Value("c"));
    core::Ref<TestNode> d = TestNode::make(core::Value("d"));
};

TEST_F(ArrayController, RearrangesOnlyWhenAskedOrAutomatic) {
    // Content alone is not arranged: arrangedObjects stays empty until rearrangeObjects. With
    // automatic rearranging on, each change of content, filter or sort rearranges at once; here
    // the filter is cleared after the sort so the result shows both.
    controller->setSortDescriptors({store::SortDescriptor("title")});
    controller->setContent(nodes({c, a, b}));
    EXPECT_TRUE(controller->arrangedObjects().empty());
    controller->rearrangeObjects();
    EXPECT_EQ(titlesOf(controller->arrangedObjects()), titles({"a", "b", "c"}));

    controller->setAutomaticallyRearrangesObjects(true);
    controller->setContent(nodes({d, c}));
    EXPECT_EQ(titlesOf(controller->arrangedObjects()), titles({"c", "d"}));
    controller->setFilterPredicate(store::Predicate::withFormat("title != %@", {core::Value("c")}));
    EXPECT_EQ(titlesOf(controller->arrangedObjects()), titles({"d"}));
    controller->setSortDescriptors({store::SortDescriptor("title", false)});
    controller->setFilterPredicate(nullptr);
    EXPECT_EQ(titlesOf(controller->arrangedObjects()), titles({"d", "c"}));

    // Turned off again, a new sort leaves the arrangement as it was.
    controller->setAutomaticallyRearrangesObjects(false);
    controller->setSortDescriptors({store::SortDescriptor("title")});
    EXPECT_EQ(titlesOf(controller->arrangedObjects()), titles({"d", "c"}));
}

TEST_F(ArrayController, PreservesTheSelectionAcrossContent) {
    controller->setContent(nodes({a, b, c}));
    controller->rearrangeObjects();
    controller->setSelectedObjects(core::Array{core::Value(a), core::Value(c)});
    EXPECT_EQ(controller->selectionIndexes(), (std::vector<std::size_t>{0, 2}));

    // The selection follows objects: c is at index 1 in the new content and a is gone, so one
    // index remains; when neither selected object is left the selection is empty and
    // selectionIndex is NotFound.
    controller->setContent(nodes({d, c}));
    EXPECT_EQ(controller->selectionIndexes(), (std::vector<std::size_t>{1}));
    EXPECT_TRUE(controller->selectedObjects() == core::Array{core::Value(c)});

    controller->setContent(nodes({a, b}));
    EXPECT_TRUE(controller->selectionIndexes().empty());
    EXPECT_EQ(controller->selectionIndex(), HSArrayController::NotFound);
}

TEST_F(ArrayController, RemovingShiftsTheSelection) {
    controller->setContent(nodes({a, b, c, d}));
    controller->rearrangeObjects();
    controller->setSelectionIndexes({1, 3});
    // Removing b at index 1 shifts the selected index 3 down to 2, which still holds d.
    controller->removeObject(core::Value(b));
    EXPECT_EQ(controller->selectionIndexes(), (std::vector<std::size_t>{2}));
    EXPECT_EQ(titlesOf(controller->arrangedObjects()), titles({"a", "c", "d"}));
    EXPECT_TRUE(controller->selectedObjects() == core::Array{core::Value(d)});
}

TEST_F(ArrayController, SelectionProxyAgreesOrMarks) {
    // twin has a's title but is another object. a with twin agree on "a", a with b give the
    // multiple-values marker, and no selection gives the no-selection marker.
    auto twin = TestNode::make(core::Value("a"));
    controller->setContent(nodes({a, twin, b}));
    controller->rearrangeObjects();
    controller->setSelectionIndexes({0, 1});
    EXPECT_TRUE(controller->valueForKeyPath("selection.title") == core::Value("a"));
    controller->setSelectionIndexes({0, 2});
    EXPECT_TRUE(controller->valueForKeyPath("selection.title") == core::Value(HSMultipleValuesMarker));
    controller->setSelection(core::Value());
    EXPECT_TRUE(controller->valueForKeyPath("selection.title") == core::Value(HSNoSelectionMarker));

    controller->setSelectionIndexes({0, 2});
    // Writing through the selection sets the title of a and b, the two selected, and leaves twin
    // as it was.
    controller->setValueForKeyPath(core::Value("z"), "selection.title");
    EXPECT_TRUE(a->title() == core::Value("z"));
    EXPECT_TRUE(b->title() == core::Value("z"));
    EXPECT_TRUE(twin->title() == core::Value("a"));
}

TEST_F(ArrayController, BoundLabelFollowsTheSelection) {
    auto label = std::make_shared<TestLabel>();
    controller->setContent(nodes({a, b}));
    controller->rearrangeObjects();
    HSBindings::bind(*label, "text", *controller, "selection.title");
    controller->setSelectionIndex(1);
    EXPECT_TRUE(label->text() == core::Value("b"));
    HSBindings::unbind(*label, "text");
}

TEST_F(ArrayController, AddingAppendsAndRearranges) {
    // addObject appends in call order, and the arrangement comes out sorted without a call to
    // rearrangeObjects.
    controller->setSortDescriptors({store::SortDescriptor("title")});
    controller->addObject(core::Value(c));
    controller->addObject(core::Value(a));
    EXPECT_EQ(titlesOf(controller->contentArray()), titles({"c", "a"}));
    EXPECT_EQ(titlesOf(controller->arrangedObjects()), titles({"a", "c"}));
}

// ---- array controller over a store ---------------------------------------------------------

class StoredArrayController : public StoreFixture {
protected:
    core::Ref<HSArrayController> controller;

    // Each test gets an array controller on the fixture's context, fetching the Item entity.
    void SetUp() override {
        StoreFixture::SetUp();
        controller = std::make_shared<HSArrayController>();
        controller->setManagedObjectContext(context);
        controller->setEntityName("Item");
    }
};

TEST_F(StoredArrayController, FetchOfAnEmptyEntityGivesEmptyContent) {
    core::ErrorPtr error;
    // With no request and nothing stored, fetchWithRequest still succeeds with empty content, and
    // a plain fetch afterwards must not abort.
    EXPECT_TRUE(controller->fetchWithRequest(nullptr, false, &error));
    EXPECT_TRUE(controller->contentArray().empty());
    controller->fetch();
}

TEST_F(StoredArrayController, FetchUsesPredicateAndSortOrder) {
    insertItem(1, "b");
    insertItem(2, "a");
    insertItem(3, "skip");
    core::ErrorPtr error;
    // The items are saved before fetching; the fetch predicate drops skip and the sort puts a
    // before b.
    ASSERT_TRUE(context->save(&error));
    controller->setFetchPredicate(store::Predicate::withFormat("title != %@", {core::Value("skip")}));
    controller->setSortDescriptors({store::SortDescriptor("title")});
    controller->fetch();
    EXPECT_EQ(titlesOf(controller->arrangedObjects()), titles({"a", "b"}));
}

// A content larger than one turn's share: stored items with identifiers
// counting down (the arrangement sorts them up), every tenth titled "skip"
// (the filter leaves it out).
class LargeStoredArrayController : public StoredArrayController {
protected:
    // Twice a turn's share plus 100 items, so reading them takes at least three shares. Every
    // tenth identifier is skip, so kCount / 10 items are filtered out: if kCount were 1100, 990
    // would stay.
    static constexpr std::int64_t kCount = 2 * HSArrayController::ObjectsArrangedPerTurn + 100;

    // Observer of arrangedObjects that records its size at each notice, so tests can check for
    // exactly one change and its size, and runs onChange, when set, to note the turn.
    struct Watcher : core::Object {
        std::vector<std::size_t> arrangedSizes;  // the arrangedObjects at each notice
        std::function<void()> onChange;
        void observeValueForKeyPath(std::string_view, core::Object& object, const core::Change&,
                                    core::ObservationContext) override {
            arrangedSizes.push_back(static_cast<HSArrayController&>(object).arrangedObjects().size());
            if (onChange) onChange();
        }
    };

    void SetUp() override {
        StoredArrayController::SetUp();
        // Identifiers go from kCount down to 1, so content[j] holds identifier kCount - j and the
        // sort by identifier reverses the content's order.
        for (std::int64_t i = kCount; i >= 1; --i) content.emplace_back(insertItem(i, i % 10 ? "item" : "skip"));
        controller->setFilterPredicate(store::Predicate::withFormat("title != %@", {core::Value("skip")}));
        controller->setSortDescriptors({store::SortDescriptor("identifier")});
        controller->setAutomaticallyRearrangesObjects(true);
        // Added after the setup changes above, so only changes made by a test are recorded; it is
        // removed in TearDown before the store fixture goes.
        controller->addObserver(*watcher, "arrangedObjects");
    }
    void TearDown() override {
        controller->removeObserver(*watcher, "arrangedObjects");
        StoredArrayController::TearDown();
    }

    // The identifiers that the filter keeps, in order.
    static std::vector<std::int64_t> identifiersOf(const core::Array& objects) {
        std::vector<std::int64_t> out;
        for (const auto& o : objects) out.push_back(core::valueForKey(o, "identifier").integerValue());
        return out;
    }

    core::Array content;
    std::shared_ptr<Watcher> watcher = std::make_shared<Watcher>();
};

TEST_F(LargeStoredArrayController, IsArrangedOverSeveralTurnsAndChangesOnceWhole) {
    bool done = false;
    int turns = 0;
    // Posts itself again on the main queue each turn until done, so turns counts the main-queue
    // turns that pass while the content is arranged.
    std::function<void()> countTurns = [&] {
        ++turns;
        if (!done) core::DispatchQueue::main().async(countTurns);
    };
    core::DispatchQueue::main().async(countTurns);
    controller->setContentArrangingOverTurns(core::Value(content), [&] { done = true; });
    // Nothing changes in the caller's turn.
    EXPECT_FALSE(done);
    EXPECT_TRUE(controller->contentArray().empty());
    EXPECT_TRUE(controller->arrangedObjects().empty());
    ASSERT_TRUE(testsupport::runUntil([&] { return done; }));

    EXPECT_GE(turns, 3) << "the content's objects are read in several turns";
    // One change, straight to the whole result.
    std::vector<std::size_t> whole = {static_cast<std::size_t>(kCount - kCount / 10)};
    // kCount - kCount / 10 counts the items that pass the filter, so the single recorded size
    // equals the full filtered arrangement.
    EXPECT_EQ(watcher->arrangedSizes, whole);
    EXPECT_EQ(controller->contentArray().size(), content.size());
    auto identifiers = identifiersOf(controller->arrangedObjects());
    ASSERT_EQ(identifiers.size(), whole[0]);
    // Sorted up from identifier 1, with no multiple of 10 left.
    EXPECT_TRUE(std::is_sorted(identifiers.begin(), identifiers.end()));
    EXPECT_EQ(identifiers.front(), 1);
    EXPECT_EQ(std::count_if(identifiers.begin(), identifiers.end(), [](std::int64_t i) { return i % 10 == 0; }), 0);
}

TEST_F(LargeStoredArrayController, AChangeBetweenTurnsIsInTheArrangement) {
    bool done = false;
    controller->setContentArrangingOverTurns(core::Value(content), [&] { done = true; });
    // After the first turn's share is read: the first item read (the
    // highest identifier) is left out from now on, one not read yet (10) is kept.
    core::DispatchQueue::main().async([&] {
        // content.front() is identifier kCount; content[kCount - 10] is identifier 10, a multiple
        // of 10 that started as skip.
        content.front().objectAs<store::ManagedObject>()->setValueForKey(core::Value("skip"), "title");
        content[kCount - 10].objectAs<store::ManagedObject>()->setValueForKey(core::Value("item"), "title");
    });
    ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
    EXPECT_FALSE(controller->arrangedObjects().empty());
    auto identifiers = identifiersOf(controller->arrangedObjects());
    EXPECT_EQ(std::count(identifiers.begin(), identifiers.end(), kCount), 0);
    EXPECT_EQ(std::count(identifiers.begin(), identifiers.end(), 10), 1);
    // Even with edits between turns there is one arrangedObjects change.
    EXPECT_EQ(watcher->arrangedSizes.size(), 1u);
}

TEST_F(LargeStoredArrayController, AnotherContentMeanwhileEndsThePendingOneFirst) {
    bool done = false;
    controller->setContentArrangingOverTurns(core::Value(content), [&] { done = true; });
    core::Array few(content.end() - 5, content.end());  // identifiers 5 to 1
    controller->setContent(core::Value(few));
    // The pending content was set, its read ended, then the new one set.
    EXPECT_TRUE(done);
    EXPECT_EQ(identifiersOf(controller->arrangedObjects()), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    // One notice for the pending content's whole arrangement, one for the five items.
    EXPECT_EQ(watcher->arrangedSizes.size(), 2u);
    // Its turns left behind change nothing.
    bool later = false;
    // A block queued from a block waits past the turns the superseded arrangement had queued.
    core::DispatchQueue::main().async([&] { core::DispatchQueue::main().async([&] { later = true; }); });
    ASSERT_TRUE(testsupport::runUntil([&] { return later; }));
    EXPECT_EQ(controller->arrangedObjects().size(), 5u);
    EXPECT_EQ(watcher->arrangedSizes.size(), 2u);
}

// A fetch of more than a turn's share is read off the main thread, its
// objects made a share per turn: nothing changes in the caller's turn, then
// the content and the arrangement change once, to what fetch() gives, and
// `done` runs. With the filter for fetch predicate the store's answer is
// the arrangement itself; with another, it is arranged over turns too.
TEST_F(LargeStoredArrayController, AFetchOfMoreThanAShareIsSetOverTurnsAsFetchSetsIt) {
    core::ErrorPtr error;
    ASSERT_TRUE(context->save(&error));
    const std::vector<store::PredicateRef> fetchPredicates{controller->filterPredicate(), nullptr};
    for (const auto& fetchPredicate : fetchPredicates) {
        // The content is emptied and notices cleared first, so each pass starts from nothing and
        // counts only its own change.
        controller->setContent(core::Value(core::Array{}));
        watcher->arrangedSizes.clear();
        controller->setFetchPredicate(fetchPredicate);
        bool done = false;
        controller->fetchOverTurns([&] { done = true; });
        EXPECT_FALSE(done);
        EXPECT_TRUE(controller->isFetchingOverTurns());
        EXPECT_TRUE(controller->arrangedObjects().empty());
        ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
        EXPECT_FALSE(controller->isFetchingOverTurns());
        std::vector<std::size_t> whole = {static_cast<std::size_t>(kCount - kCount / 10)};
        EXPECT_EQ(watcher->arrangedSizes, whole) << "one change, to the whole";
        auto overTurns = identifiersOf(controller->arrangedObjects());
        controller->fetch();
        // fetch() done at once must give the same arrangement as the fetch over turns.
        EXPECT_EQ(identifiersOf(controller->arrangedObjects()), overTurns);
        // With the filter as fetch predicate the store leaves skip out of the content; with no
        // fetch predicate the content holds every item.
        EXPECT_EQ(controller->contentArray().size(), fetchPredicate ? whole[0] : content.size());
    }
}

// Each `done` waiting on a fetch over turns runs in a turn of its own, after
// the turn that set the content, in the order given: what each does with
// the objects never adds up to one long turn with the change.
TEST_F(LargeStoredArrayController, EachDoneOfAFetchOverTurnsRunsInATurnOfItsOwnAfterTheContent) {
    core::ErrorPtr error;
    ASSERT_TRUE(context->save(&error));
    int turn = 0;
    bool counting = true;
    std::function<void()> countTurns = [&] {
        ++turn;
        if (counting) core::DispatchQueue::main().async(countTurns);
    };
    core::DispatchQueue::main().async(countTurns);
    int changedAt = -1;
    // Records the counter's turn at which arrangedObjects changes.
    watcher->onChange = [&] { changedAt = turn; };
    std::vector<std::pair<int, int>> dones;  // which, at which turn
    // Two fetches over turns in a row: the test expects one change, then each done in a later turn
    // than the one before, in call order.
    controller->fetchOverTurns([&] { dones.emplace_back(1, turn); });
    controller->fetchOverTurns([&] { dones.emplace_back(2, turn); });
    ASSERT_TRUE(testsupport::runUntil([&] { return dones.size() == 2; }));
    counting = false;
    // Lets the counter's last posted block run, so nothing queued by this test is left for the
    // next.
    testsupport::drainMainLoop();
    ASSERT_GE(changedAt, 0);
    EXPECT_EQ(dones[0].first, 1);
    EXPECT_EQ(dones[1].first, 2);
    EXPECT_GT(dones[0].second, changedAt);
    EXPECT_GT(dones[1].second, dones[0].second);
    EXPECT_EQ(watcher->arrangedSizes, (std::vector<std::size_t>{static_cast<std::size_t>(kCount - kCount / 10)}));
    watcher->onChange = nullptr;
}

// Another fetch (or content) meanwhile takes the place of the fetch under
// way: its objects never land, and its `done` runs once, after the content
// that took its place.
TEST_F(LargeStoredArrayController, AnotherFetchMeanwhileTakesThePlaceOfThePendingOne) {
    core::ErrorPtr error;
    ASSERT_TRUE(context->save(&error));
    int firstDone = 0;
    controller->fetchOverTurns([&] { ++firstDone; });
    controller->setFetchPredicate(store::Predicate::withFormat("identifier <= 5"));
    // fetch() at once takes the place of the fetch over turns; its done still runs once, and the
    // arrangement stays the five items the synchronous fetch gave.
    controller->fetch();
    EXPECT_EQ(identifiersOf(controller->arrangedObjects()), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    bool later = false;
    core::DispatchQueue::main().async([&] { core::DispatchQueue::main().async([&] { later = true; }); });
    // Waits until the superseded fetch has wound down, then drains what it queued, before counting
    // its done.
    ASSERT_TRUE(testsupport::runUntil([&] { return later && !controller->isFetchingOverTurns(); }));
    testsupport::drainMainLoop();
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(identifiersOf(controller->arrangedObjects()), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
}

// Objects that only the content before held are let go of a share per turn
// once the new content is set, not all in the turn that sets it; none stays.
TEST_F(LargeStoredArrayController, ObjectsOnlyTheContentBeforeHeldAreLetGoOfOverTurns) {
    core::ErrorPtr error;
    ASSERT_TRUE(context->save(&error));
    bool done = false;
    controller->setContentArrangingOverTurns(core::Value(content), [&] { done = true; });
    ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
    // Weak pointers see when the old objects go without keeping them.
    std::vector<std::weak_ptr<core::Object>> before;
    for (const auto& object : content) before.push_back(object.object());
    content.clear();
    context->reset();  // the fetch makes new objects; the controller holds the old ones alone
    auto gone = [&] {
        return std::count_if(before.begin(), before.end(), [](const auto& object) { return object.expired(); });
    };
    long goneInTheTurnOfTheChange = -1;
    // The count is taken in a turn queued from the change notice, so it shows what is gone just
    // after the change; fewer than half means the release is spread over later turns.
    watcher->onChange = [&] { core::DispatchQueue::main().async([&] { goneInTheTurnOfTheChange = gone(); }); };
    done = false;
    controller->fetchOverTurns([&] { done = true; });
    ASSERT_TRUE(testsupport::runUntil([&] { return done && goneInTheTurnOfTheChange >= 0; }));
    watcher->onChange = nullptr;
    EXPECT_EQ(controller->arrangedObjects().size(), static_cast<std::size_t>(kCount - kCount / 10));
    EXPECT_LT(goneInTheTurnOfTheChange, static_cast<long>(before.size()) / 2);
    // All old objects are let go of in the end.
    ASSERT_TRUE(testsupport::runUntil([&] { return gone() == static_cast<long>(before.size()); }));
}

TEST_F(StoredArrayController, AFetchOfAFewObjectsOverTurnsIsSetAtOnce) {
    insertItem(2, "b");
    insertItem(1, "a");
    core::ErrorPtr error;
    ASSERT_TRUE(context->save(&error));
    controller->setSortDescriptors({store::SortDescriptor("identifier")});
    bool done = false;
    controller->fetchOverTurns([&] { done = true; });
    // Below a turn's share the fetch completes in the caller's turn, so done has already run.
    EXPECT_TRUE(done);
    EXPECT_EQ(titlesOf(controller->arrangedObjects()), titles({"a", "b"}));
}

TEST_F(StoredArrayController, AddInsertsAndRemoveDeletes) {
    controller->setEditable(true);
    // On a store-backed controller add inserts a new Item into the context, one inserted object
    // and the only content.
    controller->add();
    ASSERT_EQ(controller->contentArray().size(), 1u);
    auto item = controller->contentArray()[0].objectAs<store::ManagedObject>();
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isInserted());
    EXPECT_EQ(context->insertedObjects().size(), 1u);

    auto kept = insertItem(7, "kept");
    core::ErrorPtr error;
    item->setValueForKey(core::Value(6), "identifier");
    ASSERT_TRUE(context->save(&error));
    controller->setContent(core::Value(core::Array{core::Value(item), core::Value(kept)}));
    // Both items are saved, so removing item deletes it from the context; after the next save one
    // Item is left in the store.
    controller->removeObject(core::Value(item));
    EXPECT_TRUE(item->isDeleted());
    EXPECT_EQ(controller->contentArray().size(), 1u);
    ASSERT_TRUE(context->save(&error));
    store::FetchRequest all("Item");
    EXPECT_EQ(context->executeFetchRequest(all, &error)->size(), 1u);
}

TEST_F(StoredArrayController, ContentSetDeletesOnlyWhenTheBindingSaysSo) {
    auto first = insertItem(1, "first");
    auto second = insertItem(2, "second");
    auto holder = TestNode::make();
    // The controller's own "contentSet" binding carries the option.
    auto plain = std::make_shared<HSArrayController>();
    plain->setContentSet(core::Set{core::Value(first), core::Value(second)});
    // plain has no contentSet binding, so removal only drops first from the content and does not
    // delete it.
    plain->removeObject(core::Value(first));
    EXPECT_FALSE(first->isDeleted());
    EXPECT_EQ(plain->contentArray().size(), 1u);

    auto deleting = std::make_shared<HSArrayController>();
    holder->setTitle(core::Value(core::Set{core::Value(second)}));
    // holder's title carries the set so it can be bound; with the deleting option, removing second
    // also deletes it.
    HSBindings::bind(*deleting, "contentSet", *holder, "title",
                     core::Dictionary{{HSDeletesObjectsOnRemoveBindingsOption, true}});
    ASSERT_EQ(deleting->contentArray().size(), 1u);
    deleting->removeObject(core::Value(second));
    EXPECT_TRUE(second->isDeleted());
    EXPECT_TRUE(deleting->contentArray().empty());
    HSBindings::unbind(*deleting, "contentSet");
}

}  // namespace
