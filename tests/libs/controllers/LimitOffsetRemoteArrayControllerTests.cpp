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

}  // namespace
