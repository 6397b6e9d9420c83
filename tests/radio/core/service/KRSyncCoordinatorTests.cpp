/*
 * Tests the server clock kept by the shared KRSyncCoordinator. Fetches through the worker the
 * fetcher registry picks read each answer's Date header into an offset from the device clock, and
 * convertToLocalTime applies that offset. The coordinator is one shared instance, so the fixture
 * resets the offset before and after each test to keep one test's offset out of the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/formats/DateFormatter.h"
#include "radio/core/service/KRGoogleHTTPFetcherWorker.h"
#include "radio/core/service/KRSyncCoordinator.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

class ServerClock : public ::testing::Test {
protected:
    void SetUp() override { coordinator->setServerIntervalFromLocal(0); }
    void TearDown() override { coordinator->setServerIntervalFromLocal(0); }

    struct Answer {
        long status = -1;
        core::ErrorPtr error;
    };

    // Fetches `path` from the fixture server through the worker that the
    // registry picks for it, as the fetch stage does.
    Answer fetch(const std::string& path) {
        auto request = net::URLRequest::requestWithURL(*core::URL::parse(server.url(path)));
        // The registry chooses the worker from the request; a null worker returns status -1 before
        // any wait.
        auto worker = RUDFetcherWorker::workerForURLRequest(request);
        EXPECT_TRUE(std::dynamic_pointer_cast<KRGoogleHTTPFetcherWorker>(worker));
        Answer answer;
        bool done = false;
        if (!worker) return answer;
        worker->setUrlRequest(request);
        worker->setCompletionBlock(
            [&](long status, std::optional<core::Data>, const net::HTTPHeaders&, core::ErrorPtr error) {
                answer = {status, error};
                done = true;
            });
        worker->startFetching();
        EXPECT_TRUE(testsupport::runUntil([&] { return done; }));
        return answer;
    }

    testsupport::FixtureServer server;
    core::Ref<KRSyncCoordinator> coordinator = KRSyncCoordinator::sharedInstance();
};

TEST_F(ServerClock, ConvertsServerTimesToDeviceTimes) {
    testsupport::ScopedManualClock clock;
    coordinator->syncLocalTimeWithServerTime(clock.now().addingSeconds(30));
    EXPECT_DOUBLE_EQ(coordinator->serverIntervalFromLocal(), 30);
    core::Date serverTime{1400000000};
    // With an offset of 30, a server time of 1400000000 is 1399999970 on the device.
    EXPECT_DOUBLE_EQ(coordinator->convertToLocalTime(serverTime).secondsSince1970, 1400000000 - 30);
}

TEST_F(ServerClock, EveryAnswersDateHeaderSetsTheOffsetFailedStatusesToo) {
    const core::Date written = core::Date::now();
    server.answer("/ahead", {.body = "{}", .headers = {{"Date", core::httpDateString(written.addingSeconds(3600))}}});
    server.answer("/missing",
                  {.status = 404, .headers = {{"Date", core::httpDateString(written.addingSeconds(-600))}}});
    // The headers were written before the fetch: the offset is theirs less
    // the time gone by since (long on a loaded machine), to the second.
    auto offsetIsAbout = [&](double seconds) {
        double offset = coordinator->serverIntervalFromLocal();
        double since = core::Date::now().secondsSince1970 - written.secondsSince1970;
        // Example: a header of T+3600 read 2 s after T gives about 3598. since is at least those 2
        // s, so the bounds run from 3600 - since - 1 to 3601, the 1 covering the header's whole
        // seconds.
        return offset <= seconds + 1 && offset >= seconds - since - 1;
    };

    EXPECT_EQ(fetch("/ahead").status, 200);
    EXPECT_TRUE(offsetIsAbout(3600)) << coordinator->serverIntervalFromLocal();

    // A 404 answer still carries a Date, and it moves the offset to about -600.
    Answer missing = fetch("/missing");
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.error);
    EXPECT_TRUE(offsetIsAbout(-600)) << coordinator->serverIntervalFromLocal();
}

TEST_F(ServerClock, ADateInAnotherFormIsLoggedAndLeavesTheOffset) {
    coordinator->setServerIntervalFromLocal(12);
    server.answer("/asctime", {.body = "{}", .headers = {{"Date", "Sun Nov  6 08:49:37 1994"}}});
    testsupport::LogCapture log;
    EXPECT_EQ(fetch("/asctime").status, 200);
    EXPECT_TRUE(log.contains("cannot parse server date from headers: Sun Nov  6 08:49:37 1994")) << log.text();
    // The offset set before the fetch, 12, is kept.
    EXPECT_EQ(coordinator->serverIntervalFromLocal(), 12);
}

TEST_F(ServerClock, TheRadioWorkerFetchesEveryHTTPAndHTTPSRequest) {
    // Any HTTP or HTTPS host gets the same worker, not only the radio's.
    for (const char* url : {"https://news.test/any/path", "http://radio.test/"}) {
        auto request = net::URLRequest::requestWithURL(*core::URL::parse(url));
        EXPECT_TRUE(
            std::dynamic_pointer_cast<KRGoogleHTTPFetcherWorker>(RUDFetcherWorker::workerForURLRequest(request)))
            << url;
    }
}

}  // namespace
