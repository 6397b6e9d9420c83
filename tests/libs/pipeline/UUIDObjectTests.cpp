// UUID-keyed managed objects in a real store: find-or-insert, the duplicate
// check at save, stored duplicates reported as errors, the sanity check, the
// merge rules, and the pipeline's merge refusing an answer that would store
// a second object with a uuid already held.
#include <gtest/gtest.h>

#include "libs/pipeline/RUDClient.h"
#include "libs/pipeline/model/CDWUUIDManagedObject.h"
#include "platform/core/files/Paths.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/StoreError.h"
#include "tests/libs/pipeline/PipelineTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

using core::Value;
using testsupport::FixtureServer;

// The tracks of the test model (entity "Track", a sub-entity of "UUIDEntity").
class UUIDTrack : public CDWUUIDManagedObject {
    // Concrete subclass bound to the model's Track entity, so inserts through it know which entity
    // to create.
    CORE_OBJECT(UUIDTrack)
};
// entityName is the class function the UUID helpers need; the base class lacks it, which the death
// test relies on.
CORE_DEFINE_CLASS(UUIDTrack, CDWUUIDManagedObject, [](core::ClassBuilder<UUIDTrack>& c) {
    c.classFunction("entityName", [](const Value&) { return Value("Track"); });
})

namespace {

// Class handle passed to the static find and insert helpers to name the entity they work on.
const core::Class& Track = UUIDTrack::staticClass();

class UUIDObjects : public testing::Test {
protected:
    // Each test opens the store from the model and sqlite file names. context is the main context
    // used to insert and save.
    pipelinetest::TestStore store = pipelinetest::openStore("UUIDObjects.mom", "uuid.sqlite");
    core::Ref<store::ManagedObjectContext> context = store.context;

    // A second context on the same store, which sees only what has been saved.
    core::Ref<store::ManagedObjectContext> freshContext() { return store.newContext(); }

    // Inserts without looking for an existing object. A nil result fails the expectation, and the
    // object is cast to the UUID base type.
    core::Ref<CDWUUIDManagedObject> insert(store::ManagedObjectContext& into, const std::string& uuid) {
        core::ErrorPtr error;
        auto object = CDWUUIDManagedObject::insertedManagedObjectWithUUID(Track, uuid, into, &error);
        EXPECT_TRUE(object) << (error ? error->description() : "");
        return std::dynamic_pointer_cast<CDWUUIDManagedObject>(object);
    }

    void save(store::ManagedObjectContext& c) {
        core::ErrorPtr error;
        ASSERT_TRUE(c.save(&error)) << error->description();
    }

    // Two stored tracks with one uuid: what another program or an older
    // version may have left in the store.
    void storeDuplicates(const std::string& uuid) {
        // Turning off requiresUUIDValidation on both objects keeps the save's duplicate check from
        // rejecting them, so two rows with one uuid reach the store.
        for (int i = 0; i < 2; ++i) insert(*context, uuid)->setRequiresUUIDValidation(false);
        save(*context);
    }

    std::size_t count(store::ManagedObjectContext& c, const char* entity) {
        // A failed count, returned as nullopt, is read as 0.
        return c.countForFetchRequest(store::FetchRequest(entity), nullptr).value_or(0);
    }
};

// created reports whether a new object was inserted, and a second call for the same uuid must
// return the identical pointer. An object loaded in another context has requiresUUIDValidation
// false. makeUUID yields 36-character text that differs between calls.
TEST_F(UUIDObjects, GetOrInsertInsertsOnceThenFindsTheSameObject) {
    core::ErrorPtr error;
    bool created = false;
    auto first = CDWUUIDManagedObject::getOrInsertManagedObjectWithUUID(Track, "T-1", *context, &error, &created);
    ASSERT_TRUE(first) << error->description();
    EXPECT_TRUE(created);
    EXPECT_TRUE(std::dynamic_pointer_cast<UUIDTrack>(first));
    EXPECT_EQ(first->entity().name(), "Track");
    EXPECT_EQ(first->valueForKey("uuid"), Value("T-1"));

    auto again = CDWUUIDManagedObject::getOrInsertManagedObjectWithUUID(Track, "T-1", *context, &error, &created);
    EXPECT_EQ(again, first);
    EXPECT_FALSE(created);
    save(*context);

    auto other = freshContext();
    auto stored = CDWUUIDManagedObject::entityWithUUID(Track, "T-1", *other, &error);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->objectID(), first->objectID());
    EXPECT_FALSE(std::dynamic_pointer_cast<CDWUUIDManagedObject>(stored)->requiresUUIDValidation());
    EXPECT_EQ(CDWUUIDManagedObject::entityWithUUID(Track, "T-2", *other, &error), nullptr);

    std::string uuid = CDWUUIDManagedObject::makeUUID();
    EXPECT_EQ(uuid.size(), 36u);
    EXPECT_NE(uuid, CDWUUIDManagedObject::makeUUID());
}

// The base class has no entityName, so inserting through it aborts with the quoted message.
TEST_F(UUIDObjects, InsertingThroughTheBaseClassIsAnAssertion) {
    EXPECT_DEATH(CDWUUIDManagedObject::insertedManagedObjectWithUUID(CDWUUIDManagedObject::staticClass(), "X", *context,
                                                                     nullptr),
                 "please provide a \\+entityName method");
}

TEST_F(UUIDObjects, SavingASecondObjectWithAUUIDFailsWithTheDuplicateError) {
    // Two new objects in one context: each sees the other.
    insert(*context, "T-1");
    insert(*context, "T-1");
    core::ErrorPtr error;
    EXPECT_FALSE(context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_NE(error->description().find("duplicate uuid T-1"), std::string::npos) << error->description();
    // reset discards both unsaved inserts, so the store is empty before the second case.
    context->reset();
    EXPECT_EQ(count(*context, "Track"), 0u);

    // A new object against a stored one.
    insert(*context, "T-1");
    save(*context);
    auto other = freshContext();
    insert(*other, "T-1");
    error = nullptr;
    EXPECT_FALSE(other->save(&error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(UUIDDuplicateErrorDomain, UUIDDuplicateErrorCode)) << error->description();
    EXPECT_EQ(count(*freshContext(), "Track"), 1u);
}

// Sorted by uuid, fetched holds T-1 and T-1 at indexes 0 and 1 and T-2 at index 2. Changing only a
// title does not recheck a stored uuid, but setting a uuid marks the object for the check again.
TEST_F(UUIDObjects, OnlyNewAndChangedUUIDsAreCheckedAtSave) {
    storeDuplicates("T-1");
    insert(*context, "T-2");
    save(*context);

    auto other = freshContext();
    store::FetchRequest byUUID("Track");
    byUUID.setSortDescriptors({{"uuid", true}});
    auto fetched = other->executeFetchRequest(byUUID, nullptr).value();
    ASSERT_EQ(fetched.size(), 3u);
    auto duplicate = std::dynamic_pointer_cast<CDWUUIDManagedObject>(fetched[0]);
    ASSERT_EQ(duplicate->uuid(), Value("T-1"));
    EXPECT_FALSE(duplicate->requiresUUIDValidation());
    duplicate->setValueForKey(Value("Renamed"), "title");
    save(*other);  // its uuid is not looked at again

    auto second = std::dynamic_pointer_cast<CDWUUIDManagedObject>(fetched[2]);
    second->setUuid("T-1");
    EXPECT_TRUE(second->requiresUUIDValidation()) << "a changed uuid is checked";
    core::ErrorPtr error;
    EXPECT_FALSE(other->save(&error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(UUIDDuplicateErrorDomain, UUIDDuplicateErrorCode)) << error->description();
    second->setUuid("T-3");
    save(*other);
}

TEST_F(UUIDObjects, StoredDuplicatesAreReportedAsErrorsNotFatal) {
    // Collects log output so the end of the test can look for the sanity check's message.
    testsupport::LogCapture log;
    storeDuplicates("T-1");
    auto other = freshContext();
    core::ErrorPtr error;
    EXPECT_EQ(CDWUUIDManagedObject::entityWithUUID(Track, "T-1", *other, &error), nullptr);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(UUIDDuplicateErrorDomain, UUIDDuplicateErrorCode)) << error->description();

    error = nullptr;
    bool created = true;
    EXPECT_EQ(CDWUUIDManagedObject::getOrInsertManagedObjectWithUUID(Track, "T-1", *other, &error, &created), nullptr);
    EXPECT_TRUE(error && error->is(UUIDDuplicateErrorDomain, UUIDDuplicateErrorCode));
    // With two stored T-1 tracks the lookup fails, and getOrInsert must then insert nothing rather
    // than create a third.
    EXPECT_FALSE(other->hasChanges()) << "a failed lookup inserts no third object";
    EXPECT_EQ(CDWUUIDManagedObject::getOrInsertManagedObjectWithUUID(Track, "T-1", *other, nullptr, nullptr), nullptr)
        << "not even when the caller asks for no error";

    error = nullptr;
    EXPECT_EQ(CDWUUIDManagedObject::sanityCheckInManagedObjectContext(*other, &error), std::nullopt);
    EXPECT_TRUE(error && error->is(UUIDDuplicateErrorDomain, UUIDDuplicateErrorCode));
    EXPECT_TRUE(log.contains("found too many entities with uuid T-1"));
}

TEST_F(UUIDObjects, SanityCheckCountsTheObjectsOfEverySubEntity) {
    insert(*context, "T-1");
    insert(*context, "T-2");
    auto station = context->insertNewObject("Station");
    station->setValueForKey(Value("S-1"), "uuid");
    context->insertNewObject("Station");  // without uuid: counted, not looked up
    save(*context);
    core::ErrorPtr error;
    // The expected 4 is both tracks plus both stations, including the station that has no uuid.
    EXPECT_EQ(CDWUUIDManagedObject::sanityCheckInManagedObjectContext(*freshContext(), &error),
              std::optional<std::size_t>(4));
}

TEST_F(UUIDObjects, MergeValueFollowsTheMergeRules) {
    auto track = insert(*context, "T-1");
    // A decimal 2.5 is stored as a double. Merging values equal to the stored ones later leaves
    // the object unchanged, and a null clears the title to nil.
    track->mergeValue(Value(core::Decimal::parse("2.5").value()), "rating");
    EXPECT_TRUE(track->valueForKey("rating").isDouble());
    EXPECT_EQ(track->valueForKey("rating"), Value(2.5));
    track->mergeValue(Value("Matin"), "title");
    save(*context);

    track->mergeValue(Value("Matin"), "title");
    track->mergeValue(Value(core::Decimal::parse("2.5").value()), "rating");
    EXPECT_FALSE(track->hasChanges()) << "equal values are not written";
    track->mergeValue(Value::null(), "title");
    EXPECT_TRUE(track->valueForKey("title").isNil());
    EXPECT_TRUE(track->hasChanges());
}

// The pipeline's default mapping ({"uuid": identifier} as keys) fits these
// objects; an answer whose fields would give a second object a stored uuid
// fails the merge's save and leaves the caller's context as it was.
TEST_F(UUIDObjects, PipelineMergesByUUIDAndRefusesAnAnswerThatDuplicatesOne) {
    insert(*context, "T-1")->setValueForKey(Value("Old"), "title");
    save(*context);
    FixtureServer server;
    net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("tracks.test")});
    auto client = std::make_shared<RUDClient>(context);
    // Serves body at path, asks the client for that URL, and spins the run loop until the
    // completion has run, returning its result and error.
    auto get = [&](const std::string& path, const std::string& body) {
        server.answer(path, {.contentType = "application/json", .body = body});
        int calls = 0;
        std::pair<Value, core::ErrorPtr> outcome;
        client->getURL(*core::URL::parse("http://tracks.test" + path), [&](const Value& result, core::ErrorPtr error) {
            ++calls;
            outcome = {result, error};
        });
        EXPECT_TRUE(testsupport::runUntil([&] { return calls > 0; }));
        return outcome;
    };

    // T-5 is new and T-1 is the stored track. The results come back as managed objects in answer
    // order, and the second carries the new title.
    auto [merged, error] = get("/tracks", R"([
        {"model":"Track","pk":"T-5","fields":{"uuid":"T-5","title":"New"}},
        {"model":"Track","pk":"T-1","fields":{"uuid":"T-1","title":"Renamed"}}])");
    ASSERT_FALSE(error) << error->description();
    ASSERT_EQ(merged.count(), 2u);
    EXPECT_TRUE(merged[0].objectAs<UUIDTrack>());
    EXPECT_EQ(merged[1].objectAs<store::ManagedObject>()->valueForKey("title"), Value("Renamed"));
    save(*context);

    testsupport::LogCapture log;
    // pk T-9 with uuid T-1 in its fields would store a second T-1 track. The merge's save fails
    // with the duplicate error, the result is nil, and the caller's context stays unchanged with 2
    // tracks.
    auto [refused, duplicateError] = get("/stolen", R"([{"model":"Track","pk":"T-9","fields":{"uuid":"T-1"}}])");
    net::HTTPFetcher::setConnectToForTesting({});
    ASSERT_TRUE(duplicateError);
    EXPECT_TRUE(duplicateError->is(UUIDDuplicateErrorDomain, UUIDDuplicateErrorCode)) << duplicateError->description();
    EXPECT_TRUE(refused.isNil());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(count(*context, "Track"), 2u);
}

}  // namespace
