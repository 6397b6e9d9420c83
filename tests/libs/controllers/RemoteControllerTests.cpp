/*
 * Tests the remote array and object controllers through subclasses whose remote reads park their
 * completions in `pending`, so each test decides when and how every read ends: answered oldest or
 * newest first, failed, or aborted without an answer. The array fixture installs a manual clock as
 * the current clock before it builds the controller. On teardown it drops the parked completions
 * before the controller, then clears the simulated reachability and the clock. Each test drives
 * list, update or read calls, then checks the remote state, the reports, the content, the last
 * remote error and whether the context still has unsaved changes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "libs/controllers/HSRemoteArrayController.h"
#include "libs/controllers/HSRemoteObjectController.h"
#include "platform/core/threads/Clock.h"
#include "platform/core/threads/ManualClock.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/store/ManagedObject.h"
#include "tests/libs/controllers/ControllersTestSupport.h"

namespace {

// A small client: each read waits in `pending` until the test answers it.
class TestRemoteArrayController : public HSRemoteArrayController {
public:
    // Returned by canListObjectsRemotelyWithError; false makes a list refused before any remote
    // call, as RefusedReadStartsNothing checks.
    bool canList = true;
    std::vector<RemoteCompletion> pending;
    // These count only the calls that reached the remote hooks; the throttle and reachability
    // tests wait on listCalls to see a deferred read start.
    int listCalls = 0;
    int updateCalls = 0;

    bool canListObjectsRemotelyWithError(core::ErrorPtr*) override { return canList; }
    void listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) override {
        ++listCalls;
        pending.push_back(std::move(completion));
    }
    void updateObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) override {
        ++updateCalls;
        pending.push_back(std::move(completion));
    }
    // Answers the oldest read still waiting.
    void answer(core::Value objects, core::ErrorPtr error = nullptr) {
        // ASSERT_FALSE in a void helper returns from the helper only, so the failure is recorded
        // and no completion is called.
        ASSERT_FALSE(pending.empty());
        // The completion is taken out of `pending` before it runs, so while it runs `pending`
        // holds only the reads still waiting.
        auto completion = std::move(pending.front());
        pending.erase(pending.begin());
        completion(objects, error);
    }
    // Answers the newest read still waiting.
    void answerNewest(core::Value objects, core::ErrorPtr error = nullptr) {
        ASSERT_FALSE(pending.empty());
        auto completion = std::move(pending.back());
        pending.pop_back();
        completion(objects, error);
    }
    // Drops the oldest completion without calling it and tells the controller through
    // requestWasAborted; the dropped read's report block is never called, so its calls count stays
    // 0.
    void abortOldest() {
        pending.erase(pending.begin());
        requestWasAborted();
    }
};

// Keeps what a completion block received: how many times it was called, plus the last success flag
// and error; the block captures `this`, so the Report must outlive every use of the block.
struct Report {
    int calls = 0;
    bool success = false;
    core::ErrorPtr error;
    HSRemoteArrayController::CompletionBlock block() {
        return [this](bool s, core::ErrorPtr e) {
            ++calls;
            success = s;
            error = std::move(e);
        };
    }
};

core::ErrorPtr remoteError() { return core::Error::make("test.remote", 7); }

// Builds an array value of integers, e.g. {1, 2} gives [1, 2], which tests compare against
// contentArray().
core::Value items(std::initializer_list<int> ids) {
    core::Array out;
    for (int id : ids) out.emplace_back(id);
    return core::Value(std::move(out));
}

class RemoteArrayController : public StoreFixture {
protected:
    core::Ref<TestRemoteArrayController> controller;
    std::shared_ptr<core::ManualClock> clock;

    void SetUp() override {
        StoreFixture::SetUp();
        clock = std::make_shared<core::ManualClock>();
        core::Clock::setCurrent(clock);
        controller = std::make_shared<TestRemoteArrayController>();
    }
    // Parked completions hold the controller, so they are cleared first; the simulated
    // reachability and the clock are then reset so later tests see neither.
    void TearDown() override {
        // A read left unanswered holds the controller through its completion.
        controller->pending.clear();
        controller.reset();
        net::Reachability::setSimulatedStatusForTesting(std::nullopt);
        core::Clock::setCurrent(nullptr);
        StoreFixture::TearDown();
    }
};

// A stored item is answered back; after a successful read the state is Read, the context has no
// unsaved changes, and no remote read is required before presenting.
TEST_F(RemoteArrayController, ListGoesThroughTheStatesAndSaves) {
    controller->setManagedObjectContext(context);
    EXPECT_TRUE(controller->requiresRemoteReadBeforePresentedToTheUser());
    auto item = insertItem(1, "stored");
    Report report;
    EXPECT_TRUE(controller->listObjectsWithCompletionBlock(report.block()));
    EXPECT_EQ(controller->remoteState(), HSRemoteStateReading);
    EXPECT_TRUE(controller->isSyncing());

    controller->answer(core::Value(core::Array{core::Value(item)}));
    EXPECT_EQ(controller->remoteState(), HSRemoteStateRead);
    EXPECT_EQ(report.calls, 1);
    EXPECT_TRUE(report.success);
    EXPECT_FALSE(report.error);
    EXPECT_FALSE(controller->lastRemoteError());
    EXPECT_FALSE(context->hasChanges()) << "the context is saved after a successful read";
    EXPECT_FALSE(controller->requiresRemoteReadBeforePresentedToTheUser());
}

TEST_F(RemoteArrayController, RefusedReadStartsNothing) {
    controller->canList = false;
    Report report;
    EXPECT_FALSE(controller->listObjectsWithCompletionBlock(report.block()));
    EXPECT_EQ(controller->listCalls, 0);
    EXPECT_EQ(report.calls, 0);
    EXPECT_EQ(controller->remoteState(), HSRemoteStateIdle);
}

// The first answer reports success to its own block but leaves the state Reading while the second
// read waits; the second read's failure sets Idle and lastRemoteError yet keeps content [1, 2].
TEST_F(RemoteArrayController, OverlappingListsEndWithTheLast) {
    Report first, second;
    controller->listObjectsWithCompletionBlock(first.block());
    controller->listObjectsWithCompletionBlock(second.block());
    controller->answer(items({1, 2}));
    EXPECT_EQ(controller->remoteState(), HSRemoteStateReading);
    EXPECT_TRUE(first.success);
    controller->answer(core::Value(), remoteError());
    EXPECT_EQ(controller->remoteState(), HSRemoteStateIdle);
    EXPECT_TRUE(controller->contentArray() == items({1, 2}).array());
    EXPECT_FALSE(second.success);
    ASSERT_TRUE(second.error);
    EXPECT_TRUE(second.error->is("test.remote", 7));
    EXPECT_TRUE(controller->lastRemoteError()->is("test.remote", 7));
}

// An update appends and a list replaces: [1, 2] plus update [3] gives [1, 2, 3], then list [9]
// gives [9].
TEST_F(RemoteArrayController, UpdateAppendsAndListReplaces) {
    controller->listObjectsWithCompletionBlock(nullptr);
    controller->answer(items({1, 2}));
    controller->updateObjectsWithCompletionBlock(nullptr);
    EXPECT_EQ(controller->updateCalls, 1);
    controller->answer(items({3}));
    EXPECT_TRUE(controller->contentArray() == items({1, 2, 3}).array());
    controller->listObjectsWithCompletionBlock(nullptr);
    controller->answer(items({9}));
    EXPECT_TRUE(controller->contentArray() == items({9}).array());
}

// The remote answer succeeds but the save fails, so the save's error is both reported and stored
// as lastRemoteError, while content [1] is still shown.
TEST_F(RemoteArrayController, FailedSaveReportsTheSaveError) {
    controller->setManagedObjectContext(context);
    context->insertNewObject("Item");  // no identifier: the save must fail
    Report report;
    controller->listObjectsWithCompletionBlock(report.block());
    controller->answer(items({1}));
    EXPECT_FALSE(report.success);
    ASSERT_TRUE(report.error) << "a failed save is reported with its error";
    EXPECT_EQ(report.error, controller->lastRemoteError());
    EXPECT_TRUE(controller->contentArray() == items({1}).array());
}

// With two lists waiting, aborting one leaves Reading; aborting the last returns to Read, the
// state from before, with no reads in flight and no block called.
TEST_F(RemoteArrayController, AbortedLastReadEndsReading) {
    controller->listObjectsWithCompletionBlock(nullptr);
    controller->answer(items({1}));
    ASSERT_EQ(controller->remoteState(), HSRemoteStateRead);

    Report report;
    controller->listObjectsWithCompletionBlock(report.block());
    controller->listObjectsWithCompletionBlock(report.block());
    controller->abortOldest();
    EXPECT_EQ(controller->remoteState(), HSRemoteStateReading) << "another read is still in flight";
    controller->abortOldest();
    EXPECT_EQ(controller->remoteState(), HSRemoteStateRead);
    EXPECT_EQ(controller->readsInFlight(), 0);
    EXPECT_EQ(report.calls, 0);
}

// The newer read is answered first, so its block succeeds, but the save waits: the context keeps
// changes until the older read is aborted and the overlap ends.
TEST_F(RemoteArrayController, ADroppedOlderReadNeverUndoesTheAnswerOfANewerOne) {
    controller->setManagedObjectContext(context);
    auto item = insertItem(1, "fresh");
    Report older, newer;
    controller->listObjectsWithCompletionBlock(older.block());
    controller->listObjectsWithCompletionBlock(newer.block());
    controller->answerNewest(core::Value(core::Array{core::Value(item)}));
    EXPECT_TRUE(newer.success);
    EXPECT_EQ(controller->remoteState(), HSRemoteStateReading) << "the older read is still in flight";
    EXPECT_TRUE(context->hasChanges());

    controller->abortOldest();
    EXPECT_EQ(controller->remoteState(), HSRemoteStateRead);
    EXPECT_FALSE(context->hasChanges()) << "the answered read's objects are saved when the overlap ends";
    EXPECT_FALSE(controller->lastRemoteError());
    EXPECT_EQ(older.calls, 0);
    EXPECT_TRUE(controller->contentArray() == core::Array{core::Value(item)});

    // A newer read that failed ends the overlap as failed, even after an
    // earlier success.
    controller->listObjectsWithCompletionBlock(older.block());
    // Second round: the newer read fails and the older is aborted, so the overlap ends Idle with
    // the remote error, although the first round succeeded.
    controller->listObjectsWithCompletionBlock(newer.block());
    controller->answerNewest(core::Value(), remoteError());
    controller->abortOldest();
    EXPECT_EQ(controller->remoteState(), HSRemoteStateIdle);
    EXPECT_EQ(controller->readsInFlight(), 0);
    EXPECT_TRUE(controller->lastRemoteError()->is("test.remote", 7));
}

// With throttling on, only the first list starts; the second and third return false, and the third
// replaces the second as the pending one.
TEST_F(RemoteArrayController, ThrottleDelaysAndReplacesPendingReads) {
    controller->setThrottlesReadRequests(true);
    Report first, second, third;
    EXPECT_TRUE(controller->listObjectsWithCompletionBlock(first.block()));
    EXPECT_FALSE(controller->listObjectsWithCompletionBlock(second.block()));
    EXPECT_FALSE(controller->listObjectsWithCompletionBlock(third.block()));
    EXPECT_EQ(controller->listCalls, 1);
    controller->answer(items({1}));

    // The delayed read runs one interval later; the replaced one never runs.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return controller->listCalls == 2; }));
    // The delayed read runs with the third block, so third reports once and second is never
    // called.
    controller->answer(items({2}));
    EXPECT_EQ(third.calls, 1);
    EXPECT_EQ(second.calls, 0);
    // Five more seconds of run loop confirm the replaced read never starts.
    core::RunLoop::main().runFor(5);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(controller->listCalls, 2);
}

TEST_F(RemoteArrayController, ThrottleCountsFromTheLastStart) {
    controller->setThrottlesReadRequests(true);
    // With a 2.0 s interval, a list refused 0.5 s after the first start runs once 2.0 s have
    // passed since the refusal, as EXPECT_NEAR checks to 1e-6.
    controller->setReadRequestThrottleTimeInterval(2.0);
    controller->listObjectsWithCompletionBlock(nullptr);
    controller->answer(items({1}));
    clock->advance(0.5);
    EXPECT_FALSE(controller->listObjectsWithCompletionBlock(nullptr)) << "0.5 s after the last start";
    double start = clock->monotonicSeconds();
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return controller->listCalls == 2; }));
    EXPECT_NEAR(clock->monotonicSeconds() - start, 2.0, 1e-6);
}

// Unreachable, a list with delay-on-connection-error makes no remote call, flags the connection
// error and reports error code 0 in "diz.tenvora.error" to the list handler; reachability via WiFi
// then starts the read.
TEST_F(RemoteArrayController, DeferredListRunsWhenTheNetworkReturns) {
    net::Reachability::setSimulatedStatusForTesting(net::NotReachable);
    Report report;
    controller->setListCompletionHandler(report.block());
    controller->setDelayListRequestsOnConnectionError(true);
    EXPECT_TRUE(controller->observeReachability());

    controller->list();
    EXPECT_EQ(controller->listCalls, 0);
    EXPECT_TRUE(controller->connectionErrorOnListRequest());
    EXPECT_EQ(report.calls, 1);
    ASSERT_TRUE(report.error);
    EXPECT_TRUE(report.error->is("diz.tenvora.error", 0));

    net::Reachability::setSimulatedStatusForTesting(net::ReachableViaWiFi);
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return controller->listCalls == 1; }));
    EXPECT_FALSE(controller->connectionErrorOnListRequest());
    controller->answer(items({1}));
    // The handler is called a second time, now with success, after the deferred read is answered.
    EXPECT_EQ(report.calls, 2);
    EXPECT_TRUE(report.success);

    // Turning the delay off stops the reachability observation.
    controller->setDelayListRequestsOnConnectionError(false);
    EXPECT_FALSE(controller->observeReachability());
}

// ---- remote object controller ----------------------------------------------------------------

class TestRemoteObjectController : public HSRemoteObjectController {
public:
    std::vector<RemoteCompletion> pending;
    // Set when a remote read starts, from the context's unsaved changes, so a test can see whether
    // content was saved before the read.
    bool contextHadChangesAtRead = false;

    void readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) override {
        // Only a controller with a context records it; otherwise the flag keeps its last value.
        if (managedObjectContext()) contextHadChangesAtRead = managedObjectContext()->hasChanges();
        pending.push_back(std::move(completion));
    }
    void answer(core::Value object, core::ErrorPtr error = nullptr) {
        auto completion = std::move(pending.front());
        pending.erase(pending.begin());
        completion(object, error);
    }
};

// Each test gets a fresh controller; teardown drops parked completions before the store fixture is
// torn down.
class RemoteObjectController : public StoreFixture {
protected:
    core::Ref<TestRemoteObjectController> controller = std::make_shared<TestRemoteObjectController>();

    void TearDown() override {
        controller->pending.clear();
        StoreFixture::TearDown();
    }
};

// The unsaved content is saved before the remote read starts, and the answered object becomes the
// content with the context saved.
TEST_F(RemoteObjectController, ReadSetsContentStateAndSaves) {
    controller->setManagedObjectContext(context);
    auto fresh = insertItem(1, "new");
    controller->setContent(core::Value(fresh));
    Report report;
    EXPECT_TRUE(controller->readObjectWithCompletionBlock(report.block()));
    EXPECT_FALSE(controller->contextHadChangesAtRead) << "an unsaved content is saved before the read";
    EXPECT_EQ(controller->remoteState(), HSRemoteStateReading);

    auto answer = insertItem(2, "answer");
    controller->answer(core::Value(answer));
    EXPECT_TRUE(controller->content() == core::Value(answer));
    EXPECT_EQ(controller->remoteState(), HSRemoteStateRead);
    EXPECT_TRUE(report.success);
    EXPECT_FALSE(report.error);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_FALSE(controller->requiresRemoteReadBeforePresentedToTheUser());
}

// A remote failure keeps the old content and returns to Idle with the remote error.
TEST_F(RemoteObjectController, FailuresKeepTheContent) {
    auto kept = TestNode::make(core::Value("kept"));
    controller->setContent(core::Value(kept));
    Report report;
    controller->readObjectWithCompletionBlock(report.block());
    controller->answer(core::Value(), remoteError());
    EXPECT_TRUE(controller->content() == core::Value(kept));
    EXPECT_EQ(controller->remoteState(), HSRemoteStateIdle);
    EXPECT_FALSE(report.success);
    EXPECT_TRUE(report.error->is("test.remote", 7));

    controller->setManagedObjectContext(context);
    // Here the remote answer succeeds but the save fails, so the reported and stored error is the
    // save error.
    context->insertNewObject("Item");  // no identifier: the save fails
    controller->readObjectWithCompletionBlock(report.block());
    controller->answer(core::Value(TestNode::make(core::Value("new"))));
    EXPECT_FALSE(report.success);
    ASSERT_TRUE(report.error);
    EXPECT_FALSE(report.error->is("test.remote", 7)) << "the save error, not the remote one";
    EXPECT_EQ(controller->lastRemoteError(), report.error);
}

// read() with no completion handler set still finishes the read and reaches Read.
TEST_F(RemoteObjectController, ReadActionWithoutHandlerReportsToNobody) {
    controller->read();
    controller->answer(core::Value(TestNode::make()));
    EXPECT_EQ(controller->remoteState(), HSRemoteStateRead);
}

// The item is saved first, then fetch with entity "Item" and predicate identifier == 4 makes it
// the content, whose title is read by key path.
TEST_F(RemoteObjectController, FetchShowsTheStoredObject) {
    insertItem(4, "stored");
    core::ErrorPtr error;
    ASSERT_TRUE(context->save(&error));
    controller->setManagedObjectContext(context);
    controller->setEntityName("Item");
    controller->setFetchPredicate(store::Predicate::withFormat("identifier == %@", {core::Value(4)}));
    controller->fetch();
    EXPECT_TRUE(controller->valueForKeyPath("content.title") == core::Value("stored"));
}

}  // namespace
