// The paged remote list shared by the radio's and the news' lists, with a
// page size of its own; its paging rules are tested through the radio's
// subclass (tests/radio/core/lists) and against a fixture server through the
// news' lists (tests/news/services).
#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "libs/controllers/HSLimitOffsetRemoteArrayController.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

class PagesOfSeven : public HSLimitOffsetRemoteArrayController {
    CORE_OBJECT(PagesOfSeven)
public:
    PagesOfSeven() : HSLimitOffsetRemoteArrayController(7) {}
    std::deque<std::pair<core::Dictionary, RemoteCompletion>> requests;
    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override {
        requests.emplace_back(options, std::move(completion));
    }
    // Answers the oldest request with the given objects.
    void answer(std::initializer_list<int> numbers) {
        core::Array objects;
        for (int number : numbers) objects.push_back(core::Value(number));
        auto completion = std::move(requests.front().second);
        requests.pop_front();
        completion(core::Value(std::move(objects)), nullptr);
    }
    // Fails the oldest request.
    void fail() {
        auto completion = std::move(requests.front().second);
        requests.pop_front();
        completion(core::Value(), core::Error::make("test", 1));
    }
};
CORE_DEFINE_CLASS(PagesOfSeven, HSLimitOffsetRemoteArrayController)

class LimitOffset : public ::testing::Test {
protected:
    void listAndWait(std::initializer_list<int> answer) {
        bool done = false;
        pages->listObjectsWithCompletionBlock([&](bool, core::ErrorPtr) { done = true; });
        pages->answer(answer);
        ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
    }
    std::vector<long> content() const {
        std::vector<long> numbers;
        for (const auto& value : pages->contentArray()) numbers.push_back(static_cast<long>(value.integerValue()));
        return numbers;
    }
    // A request left unanswered holds its controller through its completion,
    // which the controller holds here: dropped at the end, as a client drops
    // the requests it never answers.
    void TearDown() override { pages->requests.clear(); }
    core::Ref<PagesOfSeven> pages = std::make_shared<PagesOfSeven>();
};

TEST_F(LimitOffset, ObjectsAlreadyListedAreNotAppendedAgainAndAPageWithNothingNewEndsTheList) {
    EXPECT_EQ(pages->range().length, 7u) << "the page size given at construction";
    listAndWait({1, 2, 3, 4, 5, 6, 7});
    EXPECT_FALSE(pages->hasRetrievedAll());

    // Objects moved down by a newer one: the page repeats some, brings others.
    pages->setNextRange();
    bool asked = false;
    pages->listObjectsWithCompletionBlock([&](bool, core::ErrorPtr) { asked = true; });
    EXPECT_TRUE(pages->requests.front().first == (core::Dictionary{{"a", core::Value(7u)}, {"de", core::Value(7u)}}));
    pages->answer({6, 7, 8, 9, 9, 10, 11});
    ASSERT_TRUE(testsupport::runUntil([&] { return asked; }));
    EXPECT_EQ(content(), (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_FALSE(pages->hasRetrievedAll()) << "a full page with new objects goes on";

    pages->setNextRange();
    listAndWait({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(content().size(), 11u);
    EXPECT_TRUE(pages->hasRetrievedAll()) << "a page with nothing new is the last";

    // Starting again forgets what was listed.
    pages->resetRange();
    listAndWait({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(content().size(), 7u);
    EXPECT_FALSE(pages->hasRetrievedAll());
}

TEST(LimitOffsetDeathTest, UseFromAnotherThreadStopsWithTheCheckersMessage) {
    auto pages = std::make_shared<PagesOfSeven>();
    EXPECT_DEATH(std::thread([&] { pages->setNextRange(); }).join(),
                 "used on thread [0-9]+.*, but it belongs to thread [0-9]+");
}

// A list started again whose first page fails is still the pages it
// showed: whether more follow and which page comes next are theirs again,
// and the content is those pages again, also when other objects were shown
// meanwhile (stored ones a refresh shows at once), unless the content lost
// some of them meanwhile (another subject's objects), and when the list
// starts again twice (what the first reset knew still holds).
TEST_F(LimitOffset, AFailedFirstPageAfterAResetKeepsWhatThePagingKnew) {
    struct Case {
        const char* name;
        std::vector<int> first;    // the answer before the reset
        std::vector<int> content;  // set before the failure, when not empty
        int resets;
        bool retrievedAll;        // after the failure
        std::uint32_t nextAsked;  // the offset of the next page asked for
        std::vector<long> shown;  // the content after the failure
    };
    const Case cases[] = {
        {"a short list", {1, 2, 3}, {}, 1, true, 7, {1, 2, 3}},
        {"a full page", {1, 2, 3, 4, 5, 6, 7}, {}, 1, false, 7, {1, 2, 3, 4, 5, 6, 7}},
        {"started again twice", {1, 2, 3}, {}, 2, true, 7, {1, 2, 3}},
        {"another subject's objects", {1, 2, 3}, {8, 9}, 1, false, 0, {8, 9}},
        {"stored objects beside the pages", {1, 2, 3}, {0, 3, 9, 1, 2}, 1, true, 7, {1, 2, 3}},
        {"stored objects beside a full page",
         {1, 2, 3, 4, 5, 6, 7},
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         1,
         false,
         7,
         {1, 2, 3, 4, 5, 6, 7}},
        {"one of the pages' objects gone", {1, 2, 3}, {1, 2, 9}, 1, false, 0, {1, 2, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pages = std::make_shared<PagesOfSeven>();
        bool done = false;
        pages->listObjectsWithCompletionBlock([&](bool, core::ErrorPtr) { done = true; });
        core::Array first;
        for (int n : c.first) first.push_back(core::Value(n));
        auto completion = std::move(pages->requests.front().second);
        pages->requests.pop_front();
        completion(core::Value(first), nullptr);
        ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
        // Started again (twice: before the first one's answer), then failed.
        int completions = 0;
        for (int i = 0; i < c.resets; ++i) {
            pages->resetRange();
            EXPECT_FALSE(pages->hasRetrievedAll()) << "unknown until the first page answers";
            if (!c.content.empty()) {
                core::Array other;
                for (int n : c.content) other.push_back(core::Value(n));
                pages->setContent(core::Value(other));
            }
            pages->listObjectsWithCompletionBlock([&](bool, core::ErrorPtr) { ++completions; });
        }
        while (!pages->requests.empty()) pages->fail();
        ASSERT_TRUE(testsupport::runUntil([&] { return completions == 1; }));
        EXPECT_EQ(pages->hasRetrievedAll(), c.retrievedAll);
        EXPECT_EQ(content(), c.shown);
        pages->setNextRange();
        pages->listObjectsWithCompletionBlock(nullptr);
        ASSERT_FALSE(pages->requests.empty());
        EXPECT_EQ(pages->requests.back().first.get("de"), core::Value(c.nextAsked));
        pages->requests.clear();
    }
}

}  // namespace
