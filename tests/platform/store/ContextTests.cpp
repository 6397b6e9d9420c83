// Contexts: inserting, fetching, saving, IDs, change sets, child contexts,
// did-save notifications and merges, validation, lifecycle hooks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/ProgramEnd.h"
#include "platform/store/SQLiteDatabase.h"
#include "platform/store/StoreError.h"
#include "tests/platform/store/StoreTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

using store::ManagedObject;
using store::ManagedObjectContext;

// Every ContextTest starts with the store opened by open(). ValidationTest derives from StoreTest
// directly and calls open() itself.
class ContextTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        open();
    }
};

TEST_F(ContextTest, SavedValuesOfEveryKindComeBackFromTheFile) {
    auto track = insert("Track", {{"identifier", 7},
                                  {"title", "Étoile"},
                                  {"small", -3},
                                  {"duration", 215},
                                  {"rating", 4.25},
                                  {"weight", 0.5},
                                  {"price", core::Decimal(1999, -2)},
                                  {"dateCreated", core::Date{1700000000.5}},
                                  {"artwork", core::Data{0, 1, 255}},
                                  {"scratch", "kept in memory only"}});
    // Empty text and data are values, not NULL.
    auto empty = insert("Track", {{"identifier", 8}, {"title", ""}, {"artwork", core::Data{}}});
    // IDs stay temporary until a save. The save gives the object a permanent ID whose primaryKey
    // identifies its row.
    EXPECT_TRUE(track->objectID().isTemporaryID());
    save();
    EXPECT_FALSE(track->objectID().isTemporaryID());
    auto id = track->objectID();

    open();  // a new coordinator on the same file: nothing cached
    core::ErrorPtr error;
    // The ID is rebuilt from the entity and the bare primary key, showing that the key alone finds
    // the row through the new coordinator.
    auto again = context->existingObjectWithID(
        store::ManagedObjectID::permanent(*model->entityNamed("Track"), id.primaryKey()), &error);
    ASSERT_TRUE(again) << error->localizedDescription();
    EXPECT_EQ(again->valueForKey("identifier"), core::Value(7));
    EXPECT_EQ(again->valueForKey("title"), core::Value("Étoile"));
    EXPECT_EQ(again->valueForKey("small"), core::Value(-3));
    EXPECT_EQ(again->valueForKey("duration"), core::Value(215));
    EXPECT_EQ(again->valueForKey("rating"), core::Value(4.25));
    EXPECT_EQ(again->valueForKey("weight"), core::Value(0.5));
    // Decimal(1999, -2) stands for 1999 × 10^-2 = 19.99, compared here through doubleValue.
    EXPECT_EQ(again->valueForKey("price").doubleValue(), 19.99);
    EXPECT_EQ(again->valueForKey("dateCreated"), core::Value(core::Date{1700000000.5}));
    EXPECT_EQ(again->valueForKey("artwork"), core::Value(core::Data{0, 1, 255}));
    // scratch comes back nil, so it is not written to the file. album was never set and also reads
    // nil.
    EXPECT_TRUE(again->valueForKey("scratch").isNil());
    EXPECT_TRUE(again->valueForKey("album").isNil());
    // The date reads back as a Date value, not as a plain number.
    EXPECT_TRUE(again->valueForKey("dateCreated").isDate());

    auto emptyAgain = context->existingObjectWithID(
        store::ManagedObjectID::permanent(*model->entityNamed("Track"), empty->objectID().primaryKey()), &error);
    ASSERT_TRUE(emptyAgain) << error->localizedDescription();
    // An empty title reads back as "" and empty data as empty Data, neither as nil.
    EXPECT_EQ(emptyAgain->valueForKey("title"), core::Value(""));
    EXPECT_EQ(emptyAgain->valueForKey("artwork"), core::Value(core::Data{}));
}

// A context keeps one object per ID. objectWithID and a fetch give the same instance before and
// after the save. Another context gets a fault of the model's class, which loads its values when a
// key is first read.
TEST_F(ContextTest, OneObjectPerIDAndDefaultsAndClassesFromTheModel) {
    auto radio = insert("Radio", {{"identifier", 1}});
    EXPECT_TRUE(std::dynamic_pointer_cast<TestRadio>(radio));
    EXPECT_EQ(radio->valueForKey("enabled"), core::Value(false));  // the model's default
    EXPECT_EQ(radio->valueForKey("listeners"), core::Value(0));
    EXPECT_EQ(context->objectWithID(radio->objectID()), radio);
    save();
    EXPECT_EQ(context->objectWithID(radio->objectID()), radio);
    auto fetched = fetch("Radio");
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0], radio);

    auto other = newRootContext();
    auto fault = other->objectWithID(radio->objectID());
    EXPECT_TRUE(fault->isFault());
    EXPECT_TRUE(std::dynamic_pointer_cast<TestRadio>(fault));
    EXPECT_EQ(fault->valueForKey("identifier"), core::Value(1));
    EXPECT_FALSE(fault->isFault());
    // The fault is the only object the other context has registered.
    EXPECT_EQ(other->registeredObjects().size(), 1u);
}

// The inserted, updated and deleted sets track each change and are emptied by a save.
TEST_F(ContextTest, ChangeSetsFollowInsertUpdateDeleteAndSave) {
    EXPECT_FALSE(context->hasChanges());
    auto a = insert("Radio", {{"identifier", 1}, {"title", "A"}});
    auto b = insert("Radio", {{"identifier", 2}});
    EXPECT_TRUE(context->hasChanges());
    EXPECT_EQ(context->insertedObjects().size(), 2u);
    EXPECT_TRUE(a->isInserted());
    save();
    EXPECT_FALSE(context->hasChanges());
    EXPECT_FALSE(a->isInserted());
    EXPECT_TRUE(a->changedValues().empty());

    a->setValueForKey(core::Value("A"), "title");  // the same value changes nothing
    EXPECT_FALSE(context->hasChanges());
    a->setValueForKey(core::Value("A2"), "title");
    EXPECT_TRUE(a->isUpdated());
    // Only the object whose value really changed is listed as updated.
    EXPECT_EQ(context->updatedObjects(), std::vector<core::Ref<ManagedObject>>{a});
    EXPECT_EQ(a->changedValues(), (core::Dictionary{{"title", "A2"}}));
    context->deleteObject(b);
    EXPECT_TRUE(b->isDeleted());
    EXPECT_EQ(context->deletedObjects(), std::vector<core::Ref<ManagedObject>>{b});
    save();
    EXPECT_FALSE(context->hasChanges());
    // A saved delete detaches the object from its context.
    EXPECT_EQ(b->managedObjectContext(), nullptr);
    EXPECT_EQ(fetch("Radio").size(), 1u);

    // An object inserted and deleted before a save leaves no trace.
    auto c = insert("Radio", {{"identifier", 3}});
    context->deleteObject(c);
    EXPECT_FALSE(context->hasChanges());
    save();
    EXPECT_EQ(fetch("Radio").size(), 1u);
}

// Saved titles are b, c, d, e, f for ids 1 to 5. Pending changes add id 6 "a" and id 7 "zz",
// retitle id 2 "zz" and id 5 "b", and delete id 3. Under title < 'y' the survivors are 1 b, 4 e, 5
// b and 6 a. Sorted by title, then by identifier descending, that gives 6, 5, 1, 4.
TEST_F(ContextTest, FetchesSeeUnsavedInsertsChangesAndDeletes) {
    for (int i = 1; i <= 5; ++i) insert("Track", {{"identifier", i}, {"title", std::string(1, char('a' + i))}});
    save();
    auto tracks = fetch("Track", "", {}, {{"identifier"}});
    ASSERT_EQ(tracks.size(), 5u);
    insert("Track", {{"identifier", 6}, {"title", "a"}});   // new, matches
    insert("Track", {{"identifier", 7}, {"title", "zz"}});  // new, does not match
    tracks[1]->setValueForKey(core::Value("zz"), "title");  // no longer matches
    tracks[4]->setValueForKey(core::Value("b"), "title");   // matched already
    context->deleteObject(tracks[2]);                       // gone

    store::FetchRequest request("Track");
    request.setPredicate(store::Predicate::withFormat("title < 'y'"));
    request.setSortDescriptors({{"title"}, {"identifier", false}});
    core::ErrorPtr error;
    auto result = context->executeFetchRequest(request, &error);
    ASSERT_TRUE(result);
    std::vector<std::int64_t> ids;
    for (const auto& t : *result) ids.push_back(t->valueForKey("identifier").integerValue());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{6, 5, 1, 4}));
    EXPECT_EQ(context->countForFetchRequest(request, &error), 4u);

    // Offset 1 and limit 2 on 6, 5, 1, 4 leave 5 and 1, and the count obeys the same window.
    request.setFetchOffset(1);
    request.setFetchLimit(2);
    result = context->executeFetchRequest(request, &error);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), 2u);
    EXPECT_EQ((*result)[0]->valueForKey("identifier"), core::Value(5));
    EXPECT_EQ(context->countForFetchRequest(request, &error), 2u);

    // Without pending changes only the file's five rows count. Their titles b to f all sort before
    // 'y'. Limit 0 here means no limit.
    request.setIncludesPendingChanges(false);
    request.setFetchOffset(0);
    request.setFetchLimit(0);
    EXPECT_EQ(context->countForFetchRequest(request, &error), 5u);
}

// With nothing pending the store applies the window. Identifiers 10 down to 1, with offset 2
// skipping 10 and 9 and limit 3, give 8, 7, 6.
TEST_F(ContextTest, LimitAndOffsetAreAppliedByTheStoreWhenNothingIsPending) {
    for (int i = 1; i <= 10; ++i) insert("Track", {{"identifier", i}});
    save();
    store::FetchRequest request("Track");
    request.setSortDescriptors({{"identifier", false}});
    request.setFetchLimit(3);
    request.setFetchOffset(2);
    core::ErrorPtr error;
    auto result = context->executeFetchRequest(request, &error);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), 3u);
    EXPECT_EQ((*result)[0]->valueForKey("identifier"), core::Value(8));
    EXPECT_EQ((*result)[2]->valueForKey("identifier"), core::Value(6));
    EXPECT_EQ(context->countForFetchRequest(request, &error), 3u);
}

// Without sort descriptors a fetch answers in the order the rows were
// stored, also when the store reads them through an index in another order.
TEST_F(ContextTest, UnsortedFetchesAnswerInTheOrderTheRowsWereStored) {
    auto first = insert("Radio", {{"identifier", 1}});
    auto second = insert("Radio", {{"identifier", 2}});
    // Odd identifiers go to the first radio and even ones to the second.
    for (int i = 1; i <= 6; ++i) insert("Track", {{"identifier", i}, {"radio", i % 2 ? first : second}});
    save();
    auto reader = newRootContext();
    // A fresh root context registers none of the tracks, so the rows come from the store. The IN
    // list names the second radio first, yet the answer stays 1 to 6.
    auto tracks = fetch("Track", "radio IN %@", {core::Value(core::Array{second, first})}, {}, reader);
    ASSERT_EQ(tracks.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tracks[i]->valueForKey("identifier"), core::Value(i + 1)) << i;
}

TEST_F(ContextTest, UnknownEntitiesAndAbstractEntitiesAreErrors) {
    core::ErrorPtr error;
    // An unknown entity name gives no object and UnknownEntityError.
    EXPECT_FALSE(context->insertNewObject("Nope", &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(store::ErrorDomain, store::UnknownEntityError));
    error = nullptr;
    // Paragraph is refused too, with an error set.
    EXPECT_FALSE(context->insertNewObject("Paragraph", &error));
    EXPECT_TRUE(error);
    auto radio = insert("Radio", {{"identifier", 1}});
    // Reading or writing an undefined key throws UndefinedKeyError, not an error value.
    EXPECT_THROW(radio->setValueForKey(core::Value(1), "nope"), core::UndefinedKeyError);
    EXPECT_THROW(radio->valueForKey("nope"), core::UndefinedKeyError);
    error = nullptr;
    store::ManagedObjectID missing = store::ManagedObjectID::permanent(*model->entityNamed("Radio"), 999);
    // Primary key 999 has no row, so existingObjectWithID fails with ObjectNotFoundError.
    EXPECT_FALSE(context->existingObjectWithID(missing, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(store::ErrorDomain, store::ObjectNotFoundError));
    // A fault for a row that does not exist reads as empty instead of stopping the program, and says why.
    testsupport::LogCapture log;
    EXPECT_TRUE(context->objectWithID(missing)->valueForKey("title").isNil());
    // The log names the object by its x-store URI and says it exactly once.
    EXPECT_EQ(log.count("cannot load x-store://Radio/p999"), 1u) << log.text();
}

// One invalid insert. code is the error code the failing save must report.
struct Invalid {
    const char* name;
    const char* entity;
    core::Dictionary values;
    long code;
};

class ValidationTest : public StoreTest, public ::testing::WithParamInterface<Invalid> {};

// A valid radio is saved in the same call as the bad object. The failure writes neither: another
// context counts no radios, the bad object keeps its temporary ID, and the context keeps its
// changes.
TEST_P(ValidationTest, SaveFailsWritesNothingAndKeepsTheChanges) {
    open();
    insert("Radio", {{"identifier", 100}});  // a valid object saved in the same transaction
    const Invalid& c = GetParam();
    auto bad = insert(c.entity, c.values);
    core::ErrorPtr error;
    EXPECT_FALSE(context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), c.code) << error->description();
    EXPECT_TRUE(context->hasChanges());
    EXPECT_TRUE(bad->objectID().isTemporaryID());
    auto other = newRootContext();
    store::FetchRequest request("Radio");
    EXPECT_EQ(other->countForFetchRequest(request, &error), 0u);
}

// TooBigForInteger16 uses 40000, above the Integer16 maximum of 32767. TwoErrorsAtOnce lacks the
// identifier and gives a number for the title, so the errors are combined into one.
// RefusedByTheClass expects code 7, the refusing class's own code, not a store code.
INSTANTIATE_TEST_SUITE_P(
    BadValues, ValidationTest,
    ::testing::Values(
        Invalid{"RequiredAttributeMissing", "Radio", {{"title", "x"}}, store::ValidationMissingMandatoryPropertyError},
        Invalid{"RequiredTextMissing",
                "Show",
                {{"identifier", 1}, {"name", core::Value::null()}},
                store::ValidationMissingMandatoryPropertyError},
        Invalid{"TextForANumber", "Radio", {{"identifier", "twelve"}}, store::ValidationError},
        Invalid{"NumberForAText", "Radio", {{"identifier", 1}, {"title", 12}}, store::ValidationError},
        Invalid{"FractionForAnInteger", "Radio", {{"identifier", 1.5}}, store::ValidationError},
        Invalid{"TooBigForInteger16", "Track", {{"identifier", 1}, {"small", 40000}}, store::ValidationError},
        Invalid{"TextForADate", "Track", {{"identifier", 1}, {"dateCreated", "2024-01-01"}}, store::ValidationError},
        Invalid{"ArrayForAText", "Track", {{"identifier", 1}, {"title", core::Array{1}}}, store::ValidationError},
        Invalid{"TwoErrorsAtOnce", "Track", {{"title", 3}}, store::ValidationMultipleErrorsError},
        Invalid{"RefusedByTheClass", "Radio", {{"identifier", 1}, {"title", "forbidden"}}, 7}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ContextTest, ValidationErrorsNameTheObjectAndTheKey) {
    auto radio = insert("Radio", {{"identifier", "x"}});
    core::ErrorPtr error;
    ASSERT_FALSE(context->save(&error));
    // The error's userInfo names the failing key and the object itself.
    EXPECT_EQ(error->userInfo()[store::ValidationKeyErrorKey], core::Value("identifier"));
    EXPECT_EQ(error->userInfo()[store::ValidationObjectErrorKey].objectAs<ManagedObject>(), radio);
    radio->setValueForKey(core::Value(5), "identifier");
    // Once the value is valid the same pending insert saves.
    save();  // fixed, the save goes through
}

// Counters on the TestRadio object: inserts after insertion; fetches after loading in another
// context and again when a fault is refired; willFault and didFault on turning into a fault.
// didFault grows again on a delete save or a context reset, which also detaches the object.
TEST_F(ContextTest, LifecycleHooksRunAtInsertFetchAndFault) {
    auto radio = std::dynamic_pointer_cast<TestRadio>(insert("Radio", {{"identifier", 1}}));
    EXPECT_EQ(radio->inserts, 1);
    save();
    EXPECT_EQ(radio->fetches, 0);

    auto other = newRootContext();
    auto fetched = std::dynamic_pointer_cast<TestRadio>(fetch("Radio", "", {}, {}, other).at(0));
    EXPECT_EQ(fetched->inserts, 0);
    EXPECT_EQ(fetched->fetches, 1);
    // A refresh without merging turns the object back into a fault.
    other->refreshObject(fetched, false);
    EXPECT_TRUE(fetched->isFault());
    EXPECT_EQ(fetched->willFault, 1);
    EXPECT_EQ(fetched->didFault, 1);
    EXPECT_EQ(fetched->identifier(), 1);  // reading fires the fault again
    EXPECT_EQ(fetched->fetches, 2);

    context->deleteObject(radio);
    save();
    EXPECT_EQ(radio->didFault, 1);
    other->reset();
    EXPECT_EQ(fetched->didFault, 2);
    EXPECT_EQ(fetched->managedObjectContext(), nullptr);
}

// refreshObject with merging keeps the unsaved title "mine" and takes the listeners value 9 saved
// by the other context. Without merging the unsaved title is dropped and the context has no
// changes left.
TEST_F(ContextTest, RefreshDropsOrMergesUnsavedChanges) {
    auto radio = insert("Radio", {{"identifier", 1}, {"title", "old"}, {"listeners", 5}});
    save();
    radio->setValueForKey(core::Value("mine"), "title");
    auto other = newRootContext();
    auto same = other->objectWithID(radio->objectID());
    same->setValueForKey(core::Value(9), "listeners");
    save(other);

    context->refreshObject(radio, true);  // keeps the changed title, takes the stored listeners
    EXPECT_EQ(radio->valueForKey("title"), core::Value("mine"));
    EXPECT_EQ(radio->valueForKey("listeners"), core::Value(9));
    context->refreshObject(radio, false);
    EXPECT_EQ(radio->valueForKey("title"), core::Value("old"));
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(ContextTest, AttributeChangesAreObservable) {
    class Observer : public core::Object {
    public:
        void observeValueForKeyPath(std::string_view keyPath, core::Object&, const core::Change& change,
                                    core::ObservationContext) override {
            // Records key path and new value, so a second notice for an unchanged value would show
            // up as an extra entry.
            seen.push_back(std::string(keyPath) + "=" + change.newValue.description());
        }
        std::vector<std::string> seen;
    };
    auto observer = std::make_shared<Observer>();
    auto radio = insert("Radio", {{"identifier", 1}});
    radio->addObserver(*observer, "title", core::ObservingOptionNew);
    radio->setValueForKey(core::Value("On air"), "title");
    radio->setValueForKey(core::Value("On air"), "title");  // unchanged: no notice
    save();
    auto other = newRootContext();
    auto same = other->objectWithID(radio->objectID());
    same->setValueForKey(core::Value("Merged"), "title");
    // The other context's save is merged into this one through DidSaveNotification, so the value
    // merged in reaches the observer like a local change.
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        ManagedObjectContext::DidSaveNotification, other.get(),
        [&](const core::Notification& n) { context->mergeChangesFromContextDidSaveNotification(n); });
    save(other);
    // The observer is removed right after the save so it cannot merge later saves from other
    // tests.
    core::NotificationCenter::defaultCenter().removeObserver(token);
    // One notice for the local change and one for the merged value, none for the repeated "On
    // air".
    EXPECT_EQ(observer->seen, (std::vector<std::string>{"title=On air", "title=Merged"}));
    radio->removeObserver(*observer, "title");
}

// The DidSave notification's userInfo holds the inserted, updated and deleted objects as sets.
// Merging it into another context updates that context's copy, detaches its copy of the deleted
// one, and leaves radios 1 and 3.
TEST_F(ContextTest, DidSaveCarriesTheSavedObjectsAndAnotherContextMergesIt) {
    auto keep = insert("Radio", {{"identifier", 1}, {"title", "one"}});
    auto drop = insert("Radio", {{"identifier", 2}});
    save();
    auto other = newRootContext();
    auto keepThere = other->existingObjectWithID(keep->objectID(), nullptr);
    auto dropThere = other->existingObjectWithID(drop->objectID(), nullptr);
    ASSERT_TRUE(keepThere && dropThere);

    std::optional<core::Notification> saved;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        ManagedObjectContext::DidSaveNotification, context.get(), [&](const core::Notification& n) { saved = n; });
    keep->setValueForKey(core::Value("uno"), "title");
    context->deleteObject(drop);
    auto added = insert("Radio", {{"identifier", 3}});
    save();
    core::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->object, context.get());
    EXPECT_TRUE(saved->userInfo[ManagedObjectContext::InsertedObjectsKey].set().contains(core::Value(added)));
    EXPECT_TRUE(saved->userInfo[ManagedObjectContext::UpdatedObjectsKey].set().contains(core::Value(keep)));
    EXPECT_TRUE(saved->userInfo[ManagedObjectContext::DeletedObjectsKey].set().contains(core::Value(drop)));

    other->mergeChangesFromContextDidSaveNotification(*saved);
    EXPECT_EQ(keepThere->valueForKey("title"), core::Value("uno"));
    EXPECT_EQ(dropThere->managedObjectContext(), nullptr);
    EXPECT_EQ(fetch("Radio", "", {}, {}, other).size(), 2u);
}

// One rule decides whether an object read again keeps its context's unsaved
// change, whichever way the new values come: the merge of another context's
// save, or a fetch of the store that finds the row at a later version. The incoming
// values win under "store trump" and "roll back"; the keys changed only
// elsewhere are taken under every policy. Under "error" a fetch reads no
// row again (the save fails instead).
TEST_F(ContextTest, OneRuleDecidesWhatAMergeAndAFetchThatReadsARowAgainKeep) {
    using store::MergePolicy;
    // The expected outcome per merge policy: whether the unsaved local title survives, and whether
    // a fetch that bypasses pending changes reads the changed row again.
    struct Case {
        MergePolicy policy;
        const char* name;
        bool keepsLocalChanges;
        bool fetchReadsAgain;
    };
    const Case cases[] = {
        {MergePolicy::Error, "error", true, false},
        {MergePolicy::MergeByPropertyStoreTrump, "store trump", false, true},
        {MergePolicy::MergeByPropertyObjectTrump, "object trump", true, true},
        {MergePolicy::Overwrite, "overwrite", true, true},
        {MergePolicy::Rollback, "rollback", false, true},
    };
    auto radio = insert("Radio", {{"identifier", 1}, {"title", "stored"}, {"listeners", 0}});
    save();
    // Each pass has the other context save listeners one higher, so the stored value grows by 1
    // per pass and each pass expects listeners + 1.
    int listeners = 0;  // as stored
    for (const Case& c : cases) {
        for (bool byFetch : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byFetch ? ", a fetch" : ", a merge"));
            // Fresh contexts on every pass, so each starts from the row as last saved.
            auto mine = newRootContext();
            mine->setMergePolicy(c.policy);
            auto local = mine->existingObjectWithID(radio->objectID(), nullptr);
            ASSERT_TRUE(local);
            local->setValueForKey(core::Value("mine"), "title");
            auto theirs = newRootContext();
            auto remote = theirs->existingObjectWithID(radio->objectID(), nullptr);
            // The title carries the pass number, so a stale title from an earlier pass cannot
            // match.
            remote->setValueForKey(core::Value("theirs " + std::to_string(listeners + 1)), "title");
            remote->setValueForKey(core::Value(listeners + 1), "listeners");
            std::optional<core::Notification> saved;
            auto token = core::NotificationCenter::defaultCenter().addObserver(
                ManagedObjectContext::DidSaveNotification, theirs.get(),
                [&](const core::Notification& n) { saved = n; });
            save(theirs);
            core::NotificationCenter::defaultCenter().removeObserver(token);
            ASSERT_TRUE(saved);
            if (byFetch) {
                // A read of the store itself, past the unsaved change.
                store::FetchRequest request("Radio");
                request.setIncludesPendingChanges(false);
                // The fetch bypasses pending changes and still returns the context's own object
                // for the one radio.
                EXPECT_EQ(mine->executeFetchRequest(request, nullptr), std::optional(std::vector{local}));
            } else
                mine->mergeChangesFromContextDidSaveNotification(*saved);

            // A merge always reads the values again. A fetch does so except under the Error
            // policy.
            bool readAgain = !byFetch || c.fetchReadsAgain;
            EXPECT_EQ(local->valueForKey("title"),
                      readAgain && !c.keepsLocalChanges ? remote->valueForKey("title") : core::Value("mine"));
            // listeners was changed only by the other context, so it is taken whenever the row is
            // read again, under every policy.
            EXPECT_EQ(local->valueForKey("listeners"), core::Value(readAgain ? listeners + 1 : listeners));
            // Changes remain when the row was not read again or the local title was kept.
            EXPECT_EQ(mine->hasChanges(), !readAgain || c.keepsLocalChanges);
            listeners += 1;
        }
    }
}

// Two contexts change the same radio. Under the Error policy the second save fails with
// MergeConflictError and writes nothing. After switching to object trump, the same save goes
// through and its title wins.
TEST_F(ContextTest, ConflictingSavesFailUnderTheErrorPolicyAndOverwriteOtherwise) {
    auto bystander = insert("Radio", {{"identifier", 0}, {"title", "z"}});
    auto radio = insert("Radio", {{"identifier", 1}, {"title", "a"}});
    save();
    auto first = newRootContext();
    auto second = newRootContext();
    auto one = first->existingObjectWithID(radio->objectID(), nullptr);
    auto two = second->existingObjectWithID(radio->objectID(), nullptr);
    one->setValueForKey(core::Value("first"), "title");
    two->setValueForKey(core::Value("second"), "title");
    // The second context also changes a bystander radio, so the test can check the failed save is
    // all or nothing.
    second->existingObjectWithID(bystander->objectID(), nullptr)->setValueForKey(core::Value("changed"), "title");
    save(first);
    core::ErrorPtr error;
    EXPECT_FALSE(second->save(&error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(store::ErrorDomain, store::MergeConflictError));
    // All or nothing: the other object of the failed save was not written either.
    EXPECT_EQ(newRootContext()->existingObjectWithID(bystander->objectID(), nullptr)->valueForKey("title"),
              core::Value("z"));
    second->setMergePolicy(store::MergePolicy::MergeByPropertyObjectTrump);
    save(second);
    auto check = newRootContext();
    EXPECT_EQ(check->existingObjectWithID(radio->objectID(), nullptr)->valueForKey("title"), core::Value("second"));
}

// A child reads its parent's unsaved state, not the file. Its save pushes changes into the parent
// only, and the file changes when the root saves.
TEST_F(ContextTest, ChildSavePushesIntoTheParentAndOnlyTheRootWritesTheFile) {
    auto stored = insert("Radio", {{"identifier", 1}, {"title", "stored"}});
    save();
    stored->setValueForKey(core::Value("parent's unsaved title"), "title");

    auto child = newChildContext();
    auto inChild = child->objectWithID(stored->objectID());
    EXPECT_EQ(inChild->valueForKey("title"),
              core::Value("parent's unsaved title"));  // the parent's state, not the file's
    EXPECT_EQ(fetch("Radio", "title == %@", {"parent's unsaved title"}, {}, child).size(), 1u);

    auto created = insert("Radio", {{"identifier", 2}, {"title", "new"}}, child);
    auto track = insert("Track", {{"identifier", 9}, {"radio", created}}, child);
    inChild->setValueForKey(core::Value("child's title"), "title");
    // Before the child saves, the parent has no object under the new radio's ID.
    EXPECT_FALSE(context->objectRegisteredForID(created->objectID()));
    core::ErrorPtr error;
    // Permanent IDs taken in the child remain valid after the push, so the same ID finds the
    // object in the parent and later in the file.
    ASSERT_TRUE(child->obtainPermanentIDsForObjects(child->insertedObjects(), &error));
    EXPECT_FALSE(created->objectID().isTemporaryID());

    std::optional<core::Notification> saved;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        ManagedObjectContext::DidSaveNotification, child.get(), [&](const core::Notification& n) { saved = n; });
    save(child);
    core::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->userInfo[ManagedObjectContext::InsertedObjectsKey].count(), 2u);
    context->mergeChangesFromContextDidSaveNotification(*saved);  // already there: changes nothing

    EXPECT_FALSE(child->hasChanges());
    // The pushed changes are now the parent's unsaved changes.
    EXPECT_TRUE(context->hasChanges());
    auto inParent = context->objectRegisteredForID(created->objectID());
    ASSERT_TRUE(inParent);
    EXPECT_TRUE(inParent->isInserted());
    EXPECT_EQ(inParent->valueForKey("title"), core::Value("new"));
    EXPECT_EQ(inParent->relatedObjects("trackSet").size(), 1u);
    EXPECT_EQ(stored->valueForKey("title"), core::Value("child's title"));
    // Only the radio saved earlier is in the file so far.
    EXPECT_EQ(newRootContext()->countForFetchRequest(store::FetchRequest("Radio"), &error), 1u);  // not in the file yet

    save();
    auto check = newRootContext();
    EXPECT_EQ(check->countForFetchRequest(store::FetchRequest("Radio"), &error), 2u);
    auto trackThere = check->existingObjectWithID(track->objectID(), nullptr);
    ASSERT_TRUE(trackThere);
    EXPECT_EQ(trackThere->valueForKeyPath("radio.title"), core::Value("new"));
}

// saveHandingObjectsToParent moves the child's new objects themselves into the parent, not copies.
// Links to objects the child had read are redirected to the parent's own objects, in both
// directions, including a relationship with no inverse.
TEST_F(ContextTest, AChildHandingOverItsNewObjectsGivesTheParentThoseObjectsLinkedToItsOwn) {
    auto stored = insert("Radio", {{"identifier", 1}, {"title", "stored"}});
    auto storedTrack = insert("Track", {{"identifier", 7}});
    save();
    auto child = newChildContext();
    auto storedInChild = child->objectWithID(stored->objectID());
    auto storedTrackInChild = child->objectWithID(storedTrack->objectID());
    auto created = insert("Radio", {{"identifier", 2}, {"title", "new"}}, child);
    auto first = insert("Track", {{"identifier", 8}, {"radio", created}}, child);         // new to new
    auto second = insert("Track", {{"identifier", 9}, {"radio", storedInChild}}, child);  // new to read
    created->setValueForKey(core::Value(storedTrackInChild), "currentTrack");             // no inverse
    storedInChild->setValueForKey(core::Value(second), "currentTrack");                   // read to new

    core::ErrorPtr error;
    ASSERT_TRUE(child->saveHandingObjectsToParent(&error)) << error->description();
    EXPECT_FALSE(child->hasChanges());
    // The child unregisters the handed-over objects, so releasing it afterwards leaves them
    // intact.
    EXPECT_FALSE(child->objectRegisteredForID(created->objectID())) << "the child forgets what it handed over";
    child.reset();

    EXPECT_EQ(context->objectRegisteredForID(created->objectID()), created) << "the object itself, not a copy";
    EXPECT_EQ(created->managedObjectContext(), context.get());
    EXPECT_TRUE(created->isInserted());
    EXPECT_EQ(created->valueForKey("title"), core::Value("new"));
    EXPECT_EQ(created->relatedObjects("trackSet"), std::vector<core::Ref<ManagedObject>>{first});
    EXPECT_EQ(created->valueForKey("currentTrack").objectAs<ManagedObject>(), storedTrack);
    EXPECT_EQ(second->valueForKey("radio").objectAs<ManagedObject>(), stored) << "linked to the parent's object";
    EXPECT_EQ(stored->relatedObjects("trackSet"), std::vector<core::Ref<ManagedObject>>{second});
    EXPECT_EQ(stored->valueForKey("currentTrack").objectAs<ManagedObject>(), second);

    save();
    auto check = newRootContext();
    // identifier > 7 selects the child's tracks 8 and 9.
    auto tracks = fetch("Track", "identifier > 7", {}, {}, check);
    ASSERT_EQ(tracks.size(), 2u);
    for (const auto& track : tracks) {
        bool isFirst = track->valueForKey("identifier") == core::Value(8);
        EXPECT_EQ(track->valueForKeyPath("radio.title"), core::Value(isFirst ? "new" : "stored"));
    }
    auto radios = fetch("Radio", "", {}, {}, check);
    ASSERT_EQ(radios.size(), 2u);
    // Radio 1's current track is 9 (read to new) and radio 2's is 7 (no inverse).
    for (const auto& radio : radios)
        EXPECT_EQ(radio->valueForKeyPath("currentTrack.identifier"),
                  core::Value(radio->valueForKey("identifier") == core::Value(1) ? 9 : 7));
}

// forSomeRegisteredObjects visits the registered objects in shares and advances the cursor it is
// given. It returns true while objects remain, and every object is visited exactly once over the
// calls.
TEST_F(ContextTest, RegisteredObjectsAreVisitedAShareAtATime) {
    std::vector<core::Ref<ManagedObject>> objects;
    for (int i = 0; i < 1000; ++i) objects.push_back(context->insertNewObject("Radio"));
    std::map<const ManagedObject*, int> visits;
    auto visit = [&](const ManagedObject& object) { ++visits[&object]; };
    std::size_t cursor = 0;
    int calls = 0;
    bool remain = true;
    while (remain) {
        std::size_t before = visits.size();
        // Asks for about 100 objects per call out of 1000.
        remain = context->forSomeRegisteredObjects(cursor, 100, visit);
        ++calls;
        // A share is at least the count asked for, unless it is the last,
        // and never the whole at once.
        if (remain) {
            EXPECT_GE(visits.size() - before, 100u);
        }
        EXPECT_LT(visits.size() - before, objects.size());
    }
    // With 1000 objects and shares of at least 100, never all at once, the walk takes several
    // calls.
    EXPECT_GE(calls, 3);
    for (const auto& object : objects) EXPECT_EQ(visits[object.get()], 1) << "each object visited once";
    // A finished cursor visits nothing more.
    EXPECT_FALSE(context->forSomeRegisteredObjects(cursor, 100, visit));
}

// Fetches over several turns, over 10,000 stored tracks (three shares).
class FetchOverTurnsTest : public ContextTest {
protected:
    // Titles cycle t0 to t6 by i % 7. The predicate title < 't5' keeps i % 7 below 5.
    static constexpr int kTracks = 10000;
    void SetUp() override {
        ContextTest::SetUp();
        for (int i = 1; i <= kTracks; ++i) insert("Track", {{"identifier", i}, {"title", "t" + std::to_string(i % 7)}});
        save();
        request.setPredicate(store::Predicate::withFormat("title < 't5'"));
        request.setSortDescriptors({{"title"}, {"identifier", false}});
    }
    // Reads each element's identifier for comparing answers.
    static std::vector<std::int64_t> identifiers(const core::Array& objects) {
        std::vector<std::int64_t> ids;
        for (const auto& o : objects) ids.push_back(core::valueForKey(o, "identifier").integerValue());
        return ids;
    }
    // The synchronous answer used as the reference. A failed fetch gives an empty list.
    std::vector<std::int64_t> fetchedNow(const core::Ref<ManagedObjectContext>& from) {
        auto objects = from->executeFetchRequest(request, nullptr);
        return identifiers(objects ? core::Array(objects->begin(), objects->end()) : core::Array{});
    }
    // One request shared by the set-up and the tests: title < 't5', sorted by title then
    // identifier descending.
    store::FetchRequest request{"Track"};
};

// The answer is executeFetchRequest's, the objects the context's own (one
// per ID), made a share per turn; a second caller asking for the same
// objects meanwhile gets the same answer, and a cancelled one nothing.
TEST_F(FetchOverTurnsTest, AnswersAsAFetchDoesAShareAtATime) {
    // The answers come from executeFetchRequestOverTurns, a share per turn, and must equal a
    // synchronous fetch. Three are queued; the middle one is cancelled through its handle before
    // any turn runs and must never answer.
    auto reader = newRootContext();  // holds none of them: every object is made
    std::optional<core::Array> first, second;
    bool cancelledAnswered = false;
    reader->executeFetchRequestOverTurns(request, [&](std::optional<core::Array> objects, core::ErrorPtr error) {
        EXPECT_FALSE(error);
        first = std::move(objects);
    });
    auto cancelled = reader->executeFetchRequestOverTurns(
        request, [&](std::optional<core::Array>, core::ErrorPtr) { cancelledAnswered = true; });
    reader->executeFetchRequestOverTurns(
        request, [&](std::optional<core::Array> objects, core::ErrorPtr) { second = std::move(objects); });
    ManagedObjectContext::cancelFetch(cancelled);
    EXPECT_FALSE(first) << "never within the call";
    int turns = 0;
    ASSERT_TRUE(testsupport::runUntil([&] {
        ++turns;
        return first && second;
    }));
    EXPECT_GE(turns, 3) << "a share per turn";
    EXPECT_FALSE(cancelledAnswered);
    // The answer must equal a synchronous fetch from a fresh root context.
    EXPECT_EQ(identifiers(*first), fetchedNow(newRootContext()));
    std::size_t matching = 0;
    // 1 to 9996 hold 1428 full cycles of 7 with 5 matches each, 7140 in all. 9997 to 10000 have
    // remainders 1 to 4, all matching, so the expected count is 7144.
    for (int i = 1; i <= kTracks; ++i) matching += i % 7 < 5 ? 1 : 0;
    EXPECT_EQ(first->size(), matching);
    EXPECT_EQ(identifiers(*second), identifiers(*first));
    auto again = reader->executeFetchRequest(request, nullptr);
    ASSERT_TRUE(again);
    // The first element is the very object a synchronous fetch of the same context returns.
    EXPECT_EQ((*first)[0].objectAs<ManagedObject>(), (*again)[0]) << "the context's objects, one per ID";
}

// The context's unsaved changes are laid over the rows as a fetch lays
// them, as they are when the answer comes; a save to the store made while
// the rows were read has them read again.
TEST_F(FetchOverTurnsTest, SeesTheChangesAndTheSavesMadeMeanwhile) {
    // Tracks 1, 2 and 3, with titles t1, t2 and t3, all matching the shared request.
    auto tracks = fetch("Track", "identifier <= 3", {}, {{"identifier"}});
    ASSERT_EQ(tracks.size(), 3u);
    std::optional<core::Array> answer;
    context->executeFetchRequestOverTurns(
        request, [&](std::optional<core::Array> objects, core::ErrorPtr) { answer = std::move(objects); });
    // While the rows are read, on another thread:
    tracks[0]->setValueForKey(core::Value("zz"), "title");  // no longer matches
    // Titled "a", track 2 sorts before every "t…" title, so it comes first.
    tracks[1]->setValueForKey(core::Value("a"), "title");   // first by title now
    context->deleteObject(tracks[2]);
    insert("Track", {{"identifier", kTracks + 1}, {"title", "t0"}});  // new, matches
    auto writer = newRootContext();
    insert("Track", {{"identifier", kTracks + 2}, {"title", "t1"}}, writer);
    save(writer);  // another context: its rows are read only by a later read
    save();        // this context's save: the rows are read again
    // Track 10 has 10 % 7 = 3, so title t3, and would match. Its unsaved deletion must remove it.
    context->deleteObject(fetch("Track", "identifier == 10", {}, {}).at(0));  // unsaved
    ASSERT_TRUE(testsupport::runUntil([&] { return answer.has_value(); }));
    // The reference is taken when the answer arrives, with all of the above in place.
    EXPECT_EQ(identifiers(*answer), fetchedNow(context));
    std::vector<std::int64_t> ids = identifiers(*answer);
    EXPECT_EQ(ids.front(), 2);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kTracks + 1), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kTracks + 2), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 3), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 10), 0);
}

// A context that holds the objects loaded (a listing just saved) gets its
// own objects with their values, which it keeps: the rows of those it holds
// are read without their values. A row another writer changed since is read
// whole, and an object that let its values go meanwhile reads them when used.
TEST_F(FetchOverTurnsTest, ObjectsTheContextHoldsKeepTheirValues) {
    // Object trump lets the context's own values stand when a changed row is read.
    context->setMergePolicy(store::MergePolicy::MergeByPropertyObjectTrump);
    // All 10000 tracks are held, in identifier order, so held[id - 1] is track id.
    auto held = fetch("Track", "", {}, {{"identifier"}});
    ASSERT_EQ(held.size(), static_cast<std::size_t>(kTracks));
    auto writer = newRootContext();
    // Track 4 becomes "a4", still under 't5' and now first by title.
    fetch("Track", "identifier == 4", {}, {}, writer).at(0)->setValueForKey(core::Value("a4"), "title");
    save(writer);  // stored anew: track 4's row is read whole
    std::optional<core::Array> answer;
    context->executeFetchRequestOverTurns(
        request, [&](std::optional<core::Array> objects, core::ErrorPtr) { answer = std::move(objects); });
    // Track 2 becomes a fault mid-read. Its title must still read t2 when used.
    context->refreshObject(held[1], false);  // track 2 lets its values go while the rows are read
    ASSERT_TRUE(held[1]->isFault());
    ASSERT_TRUE(testsupport::runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(identifiers(*answer), fetchedNow(newRootContext()));
    for (const auto& object : *answer) {
        auto track = object.objectAs<ManagedObject>();
        std::int64_t id = track->valueForKey("identifier").integerValue();
        EXPECT_EQ(track, held.at(static_cast<std::size_t>(id - 1))) << "the context's own object";
        // Every track keeps "t" + id % 7, except track 4, which must show the writer's "a4".
        std::string title = id == 4 ? "a4" : "t" + std::to_string(id % 7);
        EXPECT_EQ(track->valueForKey("title"), core::Value(title)) << "track " << id;
    }
}

// A child's object pushed under its temporary ID keeps that ID after the root saves it. A later
// change from the child must still reach the same row, leaving one radio, not two.
TEST_F(ContextTest, AChildFindsItsObjectAgainAfterTheRootGaveItAPermanentID) {
    auto child = newChildContext();
    auto radio = insert("Radio", {{"identifier", 1}, {"title", "first"}}, child);
    save(child);  // pushed under its temporary ID
    save();       // the root gives it its row key
    EXPECT_TRUE(radio->objectID().isTemporaryID());
    radio->setValueForKey(core::Value("second"), "title");
    save(child);
    save();
    auto check = newRootContext();
    auto radios = fetch("Radio", "", {}, {}, check);
    ASSERT_EQ(radios.size(), 1u);
    EXPECT_EQ(radios[0]->valueForKey("title"), core::Value("second"));
}

// Deleting the radio in a child cascades there to its track. The child's save carries both
// deletions to the parent, and the root's save to the file.
TEST_F(ContextTest, ChildDeletesReachTheStoreThroughTheParent) {
    auto radio = insert("Radio", {{"identifier", 1}});
    insert("Track", {{"identifier", 1}, {"radio", radio}});
    save();
    auto child = newChildContext();
    child->deleteObject(fetch("Radio", "", {}, {}, child).at(0));
    EXPECT_EQ(fetch("Track", "", {}, {}, child).size(), 0u);  // cascaded in the child
    save(child);
    EXPECT_TRUE(radio->isDeleted());
    EXPECT_EQ(fetch("Track").size(), 0u);
    save();
    EXPECT_EQ(fetch("Track", "", {}, {}, newRootContext()).size(), 0u);
}

// A PrivateQueue child of a MainQueue parent. performBlockAndWait runs the block on the child's
// queue and returns only after it finishes, so the saved object can be looked up in the parent
// afterwards.
TEST_F(ContextTest, ChildContextOnItsOwnQueueTalksToAMainQueueParent) {
    auto main = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::MainQueue);
    main->setPersistentStoreCoordinator(coordinator);
    auto child = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::PrivateQueue);
    child->setParentContext(main);
    // The test runs on the main thread, so the parent is used directly; the
    // child works on its own queue and waits for it.
    core::Ref<ManagedObject> created;
    child->performBlockAndWait([&] {
        created = child->insertNewObject("Radio");
        created->setValueForKey(core::Value(5), "identifier");
        core::ErrorPtr error;
        EXPECT_TRUE(child->save(&error));
    });
    auto inMain = main->objectRegisteredForID(created->objectID());
    ASSERT_TRUE(inMain);
    EXPECT_EQ(inMain->valueForKey("identifier"), core::Value(5));
    core::ErrorPtr error;
    EXPECT_TRUE(main->save(&error));
}

using ContextDeathTest = ContextTest;

// A main-queue context used from another thread stops the process with the thread checker's
// message. A context made with create() and no concurrency type is still usable from another
// thread.
TEST_F(ContextDeathTest, AMainQueueContextUsedFromAnotherThreadStopsWithTheCheckersMessage) {
    auto main = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::MainQueue);
    main->setPersistentStoreCoordinator(coordinator);
    EXPECT_DEATH(std::thread([&] { main->insertNewObject("Radio"); }).join(),
                 "used on thread [0-9]+.*, but it belongs to thread [0-9]+ \\(the main thread\\)");
    // A confinement context belongs to whichever thread uses it.
    std::thread([&] { EXPECT_TRUE(context->insertNewObject("Radio")); }).join();
}

// The merge stage's road: a confinement child used on a serial queue of its
// own, over a main-queue context on the main thread. The child reaches its
// parent through the main queue, and the result is handed over on the main
// thread, which runs its loop meanwhile.
TEST_F(ContextTest, AChildOnAWorkQueueMergesIntoTheMainQueueContext) {
    auto main = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::MainQueue);
    main->setPersistentStoreCoordinator(coordinator);
    auto existing = insert("Radio", {{"identifier", 1}, {"title", "old"}}, main);
    save(main);

    core::DispatchQueue mergeQueue("test.merge");
    bool finished = false;
    std::vector<core::Ref<ManagedObject>> handedOver;
    mergeQueue.async([&] {
        // The confinement context is made inside the queue's block, so it belongs to that queue's
        // thread.
        auto child = ManagedObjectContext::create();
        child->setParentContext(main);
        std::optional<core::Notification> saved;
        auto token = core::NotificationCenter::defaultCenter().addObserver(
            ManagedObjectContext::DidSaveNotification, child.get(), [&](const core::Notification& n) { saved = n; });
        store::FetchRequest prefetch("Radio");
        // Only radio 1 exists, so IN {1, 2} finds one object.
        prefetch.setPredicate(store::Predicate::withFormat("identifier IN %@", {core::Array{1, 2}}));
        auto found = child->executeFetchRequest(prefetch, nullptr);
        EXPECT_TRUE(found && found->size() == 1);
        if (found && !found->empty()) found->front()->setValueForKey(core::Value("new"), "title");
        auto created = child->insertNewObject("Radio");
        created->setValueForKey(core::Value(2), "identifier");
        // Permanent IDs are taken before the save, so the IDs passed to the main thread find the
        // same objects there.
        EXPECT_TRUE(child->obtainPermanentIDsForObjects(child->insertedObjects(), nullptr));
        EXPECT_TRUE(child->save(nullptr));
        std::vector<store::ManagedObjectID> ids{existing->objectID(), created->objectID()};
        // This call waits until the main thread runs the block. The main thread is inside runUntil
        // below, turning its loop, so the block gets to run.
        core::DispatchQueue::main().sync([&] {
            if (saved) main->mergeChangesFromContextDidSaveNotification(*saved);
            for (const auto& id : ids) handedOver.push_back(main->objectWithID(id));
            finished = true;
        });
        // The observer is removed only after the main thread has used the notification.
        core::NotificationCenter::defaultCenter().removeObserver(token);
    });
    ASSERT_TRUE(testsupport::runUntil([&] { return finished; }));
    ASSERT_EQ(handedOver.size(), 2u);
    EXPECT_EQ(handedOver[0], existing);
    EXPECT_EQ(existing->valueForKey("title"), core::Value("new"));
    EXPECT_EQ(handedOver[1]->valueForKey("identifier"), core::Value(2));
    EXPECT_TRUE(main->hasChanges());
    core::ErrorPtr error;
    EXPECT_TRUE(main->save(&error));
    mergeQueue.sync([] {});  // the queue's block has returned
}

}  // namespace

// ---- saving in the background ----------------------------------------------------------

class BackgroundSaveTest : public ContextTest {
protected:
    // The radios stored in the file, as another context reads them: identifier -> (title, enabled).
    std::map<std::int64_t, std::pair<std::string, bool>> stored() {
        // Maps each radio's identifier to its title, or "" if unset, and whether enabled is true.
        std::map<std::int64_t, std::pair<std::string, bool>> out;
        auto reader = newRootContext();  // its objects read as empty once it is gone
        for (const auto& radio : fetch("Radio", "", {}, {}, reader)) {
            core::Value title = radio->valueForKey("title"), enabled = radio->valueForKey("enabled");
            // A title that is not a string reads as "", and enabled counts only when it is a
            // number that is true.
            out[radio->valueForKey("identifier").integerValue()] = {title.isString() ? title.string() : "",
                                                                    enabled.isNumber() && enabled.boolValue()};
        }
        return out;
    }
    // A batch update on Radio that sets enabled to false on every enabled radio whose identifier
    // is not in the list.
    ManagedObjectContext::BatchUpdate disableAllBut(core::Array identifiers) {
        ManagedObjectContext::BatchUpdate update;
        update.entityName = "Radio";
        update.predicate = store::Predicate::withFormat("enabled == YES AND NOT (identifier IN %@)",
                                                        {core::Value(std::move(identifiers))});
        update.values.set(core::Value("enabled"), core::Value(false));
        return update;
    }
};

// The rows and the update reach the file together; while they are written
// the objects read as saved, every fetch of the context and of its children
// still finds them, and a change made meanwhile stays for the next save.
TEST_F(BackgroundSaveTest, RowsAndUpdatesAreWrittenTogetherWhileTheContextReadsAsSaved) {
    // Radios 1 and 2 are enabled and 5 keeps the default. disableAllBut({2, 3}) therefore switches
    // off only radio 1.
    auto stale = insert("Radio", {{"identifier", 1}, {"title", "stale"}, {"enabled", true}});
    auto kept = insert("Radio", {{"identifier", 2}, {"title", "kept"}, {"enabled", true}});
    auto gone = insert("Radio", {{"identifier", 5}, {"title", "gone"}});
    save();
    auto added = insert("Radio", {{"identifier", 3}, {"title", "new"}, {"enabled", true}});
    kept->setValueForKey(core::Value("renamed"), "title");
    context->deleteObject(gone);

    // Another connection holds the file's write lock, so the write waits
    // while the context is looked at.
    store::SQLiteDatabase blocker;
    // BEGIN IMMEDIATE takes the file's write lock on a separate connection, so the background
    // write must wait until the ROLLBACK.
    ASSERT_TRUE(blocker.open(storePath, nullptr, false));
    ASSERT_TRUE(blocker.execute("BEGIN IMMEDIATE", nullptr));

    std::optional<core::Notification> didSave;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        ManagedObjectContext::DidSaveNotification, context.get(), [&](const core::Notification& n) { didSave = n; });
    int completions = 0;
    bool saved = false;
    // Saves the context's changes together with the batch update, with the completion called on a
    // later turn.
    context->saveInBackground({disableAllBut({2, 3})}, [&](bool ok, core::ErrorPtr) {
        saved = ok;
        ++completions;
    });
    EXPECT_FALSE(context->hasChanges()) << "the objects read as saved while they are written";
    EXPECT_FALSE(added->isInserted());
    EXPECT_EQ(fetch("Radio", "identifier == 3"), std::vector{added}) << "a fetch still finds the new object";
    EXPECT_TRUE(fetch("Radio", "identifier == 5").empty()) << "nor the deleted one";
    EXPECT_EQ(fetch("Radio", "title == %@", {"renamed"}), std::vector{kept});
    auto child = newChildContext();
    auto inChild = fetch("Radio", "identifier == 3", {}, {}, child);
    ASSERT_EQ(inChild.size(), 1u);
    EXPECT_EQ(inChild[0]->valueForKey("title"), core::Value("new")) << "a child reads what is being written";
    added->setValueForKey(core::Value("changed meanwhile"), "title");
    EXPECT_EQ(completions, 0);
    // Releasing the lock lets the background write go ahead.
    ASSERT_TRUE(blocker.execute("ROLLBACK", nullptr));

    ASSERT_TRUE(testsupport::runUntil([&] { return completions > 0; }, 60));
    core::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_TRUE(saved);
    EXPECT_EQ(completions, 1);
    // Radio 1 was changed only by the batch update, yet it reads the new value and is listed as
    // updated.
    EXPECT_EQ(stale->valueForKey("enabled"), core::Value(false)) << "the updated row is reloaded";
    EXPECT_FALSE(stale->hasChanges());
    EXPECT_EQ(gone->managedObjectContext(), nullptr);
    EXPECT_FALSE(added->objectID().isTemporaryID());
    EXPECT_TRUE(added->isUpdated()) << "the change made meanwhile is kept for the next save";
    EXPECT_TRUE(context->hasChanges());
    ASSERT_TRUE(didSave);
    EXPECT_TRUE(didSave->userInfo[ManagedObjectContext::InsertedObjectsKey].set().contains(core::Value(added)));
    EXPECT_TRUE(didSave->userInfo[ManagedObjectContext::UpdatedObjectsKey].set().contains(core::Value(kept)));
    EXPECT_TRUE(didSave->userInfo[ManagedObjectContext::UpdatedObjectsKey].set().contains(core::Value(stale)));
    EXPECT_TRUE(didSave->userInfo[ManagedObjectContext::DeletedObjectsKey].set().contains(core::Value(gone)));
    using Row = std::pair<std::string, bool>;
    // Radio 5 is gone, 1 is disabled by the update, and radio 3 still has the title it had when
    // the background save began.
    std::map<std::int64_t, Row> expected{{1, Row{"stale", false}}, {2, Row{"renamed", true}}, {3, Row{"new", true}}};
    EXPECT_EQ(stored(), expected);

    save();
    expected[3].first = "changed meanwhile";
    EXPECT_EQ(stored(), expected);
}

// A write that fails leaves the file as it was and gives the objects their
// changes back (with one made meanwhile), so that the next save writes them.
TEST_F(BackgroundSaveTest, AFailedWriteGivesTheObjectsTheirChangesBack) {
    // The batch update's predicate uses a key that does not exist, so the transaction fails after
    // the rows are written, and everything is rolled back.
    auto kept = insert("Radio", {{"identifier", 2}, {"title", "kept"}, {"enabled", true}});
    save();
    auto added = insert("Radio", {{"identifier", 3}, {"title", "new"}});
    kept->setValueForKey(core::Value("renamed"), "title");
    ManagedObjectContext::BatchUpdate broken = disableAllBut({2});
    broken.predicate = store::Predicate::withFormat("noSuchKey == 1");  // fails inside the transaction
    bool done = false, saved = true;
    core::ErrorPtr error;
    context->saveInBackground({broken}, [&](bool ok, core::ErrorPtr e) {
        saved = ok;
        error = e;
        done = true;
    });
    kept->setValueForKey(core::Value(true), "enabled");
    ASSERT_TRUE(testsupport::runUntil([&] { return done; }, 60));
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error);
    EXPECT_TRUE(added->isInserted());
    EXPECT_TRUE(kept->isUpdated());
    using Row = std::pair<std::string, bool>;
    // The file still holds only the state saved before the background save.
    EXPECT_EQ(stored(), (std::map<std::int64_t, Row>{{2, Row{"kept", true}}})) << "nothing was written";

    save();
    // The next save writes the changes the failure gave back. Radio 3 gets the default enabled
    // value, false.
    EXPECT_EQ(stored(), (std::map<std::int64_t, Row>{{2, Row{"renamed", true}}, {3, Row{"new", false}}}));
}

// A large save of a main-queue context is validated and copied over several
// turns of the main loop, then written. A change made meanwhile (the rows
// copied so far may be stale) makes it prepare again, whole, and the change
// is written; save() in the middle finishes the preparation first.
TEST_F(BackgroundSaveTest, ALargeSaveIsPreparedOverSeveralTurnsAndAChangeMeanwhileIsWritten) {
    constexpr int kRadios = 12000;  // two turns of preparation
    auto main = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::MainQueue);
    main->setPersistentStoreCoordinator(coordinator);
    auto insertRadios = [&](int first) {
        std::vector<core::Ref<store::ManagedObject>> radios;
        for (int i = first; i < first + kRadios; ++i)
            radios.push_back(insert("Radio", {{"identifier", i}, {"title", "radio"}, {"enabled", true}}, main));
        return radios;
    };
    enum class Change { None, Title, Save };
    for (Change change : {Change::None, Change::Title, Change::Save}) {
        SCOPED_TRACE(static_cast<int>(change));
        // Each round uses new identifiers (1, 12001, 24001), so the three rounds leave 36000
        // distinct rows.
        int first = 1 + static_cast<int>(change) * kRadios;
        auto radios = insertRadios(first);
        bool done = false, saved = false, turnedBetween = false;
        main->saveInBackground({}, [&](bool ok, core::ErrorPtr) {
            saved = ok;
            done = true;
        });
        // The save is still in progress when saveInBackground returns.
        EXPECT_TRUE(main->isSavingInBackground());
        // Runs on a later turn. If done is still false then, the loop turned while the save was
        // being prepared.
        core::DispatchQueue::main().async([&] { turnedBetween = !done; });
        // Between the first turn of preparation (which copied this radio's
        // row) and the second.
        if (change == Change::Title)
            core::DispatchQueue::main().async(
                [&] { radios.front()->setValueForKey(core::Value("changed meanwhile"), "title"); });
        // A save() in the middle first finishes the background save's preparation, then saves.
        if (change == Change::Save) save(main);
        ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
        EXPECT_TRUE(saved);
        if (change == Change::None) {
            EXPECT_TRUE(turnedBetween) << "the main loop turned while the save was prepared";
        }
        EXPECT_FALSE(main->hasChanges());
        EXPECT_FALSE(radios.front()->objectID().isTemporaryID());
    }
    auto rows = stored();
    EXPECT_EQ(rows.size(), 3u * kRadios);
    // Radio 12001 is the first radio of the Title round, so its row must hold the title changed
    // mid-preparation.
    EXPECT_EQ(rows[1 + kRadios].first, "changed meanwhile");
}

using BackgroundSaveDeathTest = BackgroundSaveTest;

// A background save begun before the program ends reaches the file, even a
// large one still being prepared over turns of the main loop, which turns no
// more: the store's first background save registered its wait with the
// program's end (core::ProgramEnd), which runs it before the queues stop.
// The end is for good, so a copy of the test program ends.
TEST_F(BackgroundSaveDeathTest, ASaveBegunBeforeTheProgramEndsReachesTheFile) {
    constexpr int kRadios = 12000;  // prepared over two turns
    // EXPECT_EXIT runs the block in a child process. _exit(0) ends it without further cleanup, so
    // any rows counted can only have been written by the time ProgramEnd::end returned. The
    // printed count must be all 12000.
    EXPECT_EXIT(
        {
            auto main = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::MainQueue);
            main->setPersistentStoreCoordinator(coordinator);
            for (int i = 1; i <= kRadios; ++i) insert("Radio", {{"identifier", i}, {"title", "radio"}}, main);
            main->saveInBackground({}, nullptr);
            core::ProgramEnd::end();
            std::fprintf(stderr, "rows in the file: %zu\n", stored().size());
            std::fflush(stderr);
            ::_exit(0);
        },
        testing::ExitedWithCode(0), "rows in the file: 12000\n");
}

// save() while a write runs waits for it, so rows are written in the order
// of the saves; the background save's completion still comes.
TEST_F(BackgroundSaveTest, ASaveWhileAWriteRunsComesAfterIt) {
    auto added = insert("Radio", {{"identifier", 3}, {"title", "first"}});
    bool done = false;
    // A background save is started for radio 3 titled "first".
    context->saveInBackground({}, [&](bool ok, core::ErrorPtr) { done = ok; });
    added->setValueForKey(core::Value("second"), "title");
    // This save waits for the background write, then writes "second", so the later title is the
    // one in the file.
    save();
    EXPECT_FALSE(context->isSavingInBackground());
    using Row = std::pair<std::string, bool>;
    EXPECT_EQ(stored(), (std::map<std::int64_t, Row>{{3, Row{"second", false}}}));
    // The background save's completion still comes, and reports success.
    EXPECT_TRUE(testsupport::runUntil([&] { return done; }, 60));
}
