/*
 * Tests the limit-offset paging of KRLimitOffsetRemoteArrayController through ScriptedPages, a
 * subclass that queues each remote request instead of sending it, so a test chooses when each is
 * answered, with what, and in which order. PagedList::list() starts a list and counts the
 * completions, keeping the last success flag. Completions are awaited with runUntil or settle(),
 * which turn the main loop, so results are checked only after the loop has run. The tests pin down
 * a page of 30, offsets moved by setNextRange, the end of the list, and how late, failed, repeated
 * or empty answers are treated.
 */
#include <gtest/gtest.h>

#include <deque>

#include "radio/core/lists/KRLimitOffsetRemoteArrayController.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

// A paged list whose client answers only when the test says so.
class ScriptedPages : public KRLimitOffsetRemoteArrayController {
    CORE_OBJECT(ScriptedPages)
public:
    // One queued call: the options it was asked with and the completion that answer() or
    // answerWith() later runs.
    struct Request {
        core::Dictionary options;
        RemoteCompletion completion;
    };
    std::deque<Request> requests;

    // Sends nothing. Each call is queued at the back, so the front of `requests` is always the
    // oldest call still unanswered.
    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override {
        requests.push_back({options, std::move(completion)});
    }
    // Answers the oldest request with `count` objects numbered from `first`.
    void answer(int first, int count) {
        core::Array objects;
        // For example, answer(30, 30) builds the values 30 to 59.
        for (int i = 0; i < count; ++i) objects.push_back(core::Value(first + i));
        answerWith(core::Value(std::move(objects)), nullptr);
    }
    void answerWith(const core::Value& objects, core::ErrorPtr error) {
        // Needs at least one queued request. The request is taken off the queue before its
        // completion runs, so a completion that lists again queues behind the requests already
        // waiting.
        Request request = std::move(requests.front());
        requests.pop_front();
        request.completion(objects, std::move(error));
    }
    long offsetAsked(std::size_t index) const {
        // Reads the "de" option, which these tests treat as the page's offset. at() throws
        // std::out_of_range when `index` is past the queue.
        return static_cast<long>(requests.at(index).options.get("de").integerValue());
    }
};
CORE_DEFINE_CLASS(ScriptedPages, KRLimitOffsetRemoteArrayController)

class PagedList : public ::testing::Test {
protected:
    // Lists and counts the completions; answers whether the list started.
    bool list() {
        // Returns what listObjectsWithCompletionBlock returns, which tells whether a request was
        // started.
        return pages->listObjectsWithCompletionBlock([this](bool success, core::ErrorPtr) {
            ++completions;
            lastSuccess = success;
        });
    }
    void settle() { testsupport::drainMainLoop(); }
    // Requests left unanswered hold completions that hold the list.
    void TearDown() override { pages->requests.clear(); }
    std::size_t contentSize() const { return pages->contentArray().size(); }

    core::Ref<ScriptedPages> pages = std::make_shared<ScriptedPages>();
    int completions = 0;
    bool lastSuccess = false;
};

TEST_F(PagedList, AsksPageByPageAndKnowsWhenAllIsRetrieved) {
    ASSERT_TRUE(list());
    // The first list asks for 30 objects at offset 0.
    EXPECT_TRUE(pages->requests.at(0).options == (core::Dictionary{{"a", core::Value(30u)}, {"de", core::Value(0u)}}));
    pages->answer(0, 30);
    ASSERT_TRUE(testsupport::runUntil([&] { return completions == 1; }));
    EXPECT_TRUE(lastSuccess);
    EXPECT_EQ(contentSize(), 30u);
    EXPECT_FALSE(pages->hasRetrievedAll());

    // Each setNextRange moves the offset by one page: 0, then 30, then 60.
    pages->setNextRange();
    list();
    EXPECT_EQ(pages->offsetAsked(0), 30);
    pages->answer(30, 30);
    pages->setNextRange();
    list();
    EXPECT_EQ(pages->offsetAsked(0), 60);
    // An empty third page: 30 + 30 objects are kept and the list counts as complete.
    pages->answer(60, 0);
    ASSERT_TRUE(testsupport::runUntil([&] { return completions == 3; }));
    EXPECT_EQ(contentSize(), 60u);
    EXPECT_TRUE(pages->contentArray()[59].isEqual(core::Value(59)));
    EXPECT_TRUE(pages->hasRetrievedAll()) << "an empty page ends the list";

    // Paging on after the end still asks the service; the screens check hasRetrievedAll first.
    pages->setNextRange();
    // A third setNextRange moves the offset to 60 + 30 = 90, even past the end.
    EXPECT_EQ(pages->range().location, 90u);
    list();
    EXPECT_EQ(pages->offsetAsked(0), 90);
    EXPECT_TRUE(pages->hasRetrievedAll());
}

TEST_F(PagedList, AShortFirstPageRetrievesAllAtOnceAndResetStartsAgain) {
    list();
    // 29 objects, one fewer than the page of 30, are enough to end the list.
    pages->answer(0, 29);
    ASSERT_TRUE(testsupport::runUntil([&] { return completions == 1; }));
    EXPECT_TRUE(pages->hasRetrievedAll());

    pages->resetRange();
    EXPECT_FALSE(pages->hasRetrievedAll());
    list();
    EXPECT_EQ(pages->offsetAsked(0), 0);
    // Numbered from 100, so the check below can tell the new page from the old one.
    pages->answer(100, 30);
    ASSERT_TRUE(testsupport::runUntil([&] { return completions == 2; }));
    EXPECT_EQ(contentSize(), 30u);
    EXPECT_TRUE(pages->contentArray()[0].isEqual(core::Value(100))) << "the first page replaces the content";
}

TEST_F(PagedList, TwoListsOfTheFirstPageBothReplaceTheContent) {
    // Both calls queue a request at offset 0. They are answered oldest first, so the page numbered
    // from 200 is the one left.
    list();
    list();
    pages->answer(0, 30);
    pages->answer(200, 30);
    ASSERT_TRUE(testsupport::runUntil([&] { return completions == 2; }));
    EXPECT_EQ(contentSize(), 30u);
    EXPECT_TRUE(pages->contentArray()[0].isEqual(core::Value(200)));
}

TEST_F(PagedList, AnOvertakenAnswerIsDroppedAndDoesNotLeaveTheListReading) {
    // One stored object, so a dropped answer leaves the content size at 1 rather than 30.
    pages->setContent(core::Value(core::Array{core::Value("stored")}));
    list();
    EXPECT_EQ(pages->remoteState(), HSRemoteStateReading);
    // The range moves while the offset-0 request is still unanswered, so its answer comes in after
    // it has been overtaken.
    pages->setNextRange();
    pages->answer(0, 30);
    settle();
    EXPECT_EQ(completions, 0) << "no completion for a dropped answer";
    EXPECT_EQ(contentSize(), 1u);
    EXPECT_EQ(pages->remoteState(), HSRemoteStateIdle) << "nothing is being read any more";
    EXPECT_EQ(pages->readsInFlight(), 0);
}

TEST_F(PagedList, APageIsNeverAppendedOverAMissingEarlierPage) {
    list();
    pages->answer(0, 30);
    ASSERT_TRUE(testsupport::runUntil([&] { return completions == 1; }));

    // The second page fails; the screen pages on all the same.
    pages->setNextRange();
    list();
    // An empty value together with an error is how a failed page is answered here.
    pages->answerWith(core::Value(), core::Error::make("net", 1));
    ASSERT_TRUE(testsupport::runUntil([&] { return completions == 2; }));
    EXPECT_FALSE(lastSuccess);
    EXPECT_EQ(contentSize(), 30u);

    pages->setNextRange();
    list();
    EXPECT_EQ(pages->offsetAsked(0), 30) << "the missing page is asked for again";
    pages->answer(30, 30);
    ASSERT_TRUE(testsupport::runUntil([&] { return completions == 3; }));
    EXPECT_EQ(contentSize(), 60u);
    EXPECT_TRUE(pages->contentArray()[30].isEqual(core::Value(30)));
}

TEST_F(PagedList, AFirstPageOvertakenByAPageChangeIsAskedForAgain) {
    list();
    pages->setNextRange();
    pages->answer(0, 30);  // dropped
    list();
    EXPECT_EQ(pages->offsetAsked(0), 0);
}

TEST_F(PagedList, TheSamePageAnsweredTwiceIsAppendedOnce) {
    list();
    pages->answer(0, 30);
    pages->setNextRange();
    list();
    // Two requests for offset 30. Both answers complete, but the content grows to 60 and not to
    // 90.
    list();
    pages->answer(30, 30);
    pages->answer(30, 30);
    ASSERT_TRUE(testsupport::runUntil([&] { return completions == 3; }));
    EXPECT_EQ(contentSize(), 60u);
}

TEST_F(PagedList, AnAnswerWithoutObjectsLeavesTheContent) {
    list();
    pages->answer(0, 30);
    pages->setNextRange();
    list();
    // No objects and no error: the completion reports success, yet nothing is added and the end is
    // not reached.
    pages->answerWith(core::Value(), nullptr);
    ASSERT_TRUE(testsupport::runUntil([&] { return completions == 2; }));
    EXPECT_TRUE(lastSuccess);
    EXPECT_EQ(contentSize(), 30u);
    EXPECT_FALSE(pages->hasRetrievedAll());
}

}  // namespace
