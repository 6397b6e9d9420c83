// The development server's news session, as the application meets it: the
// sample reader logs in, posts with the session and logs out.
#include <gtest/gtest.h>

#include "news/services/service/BCClient.h"
#include "news/services/model/BCUser.h"
#include "platform/core/formats/DateFormatter.h"
#include "platform/core/formats/JSON.h"
#include "platform/net/HTTPFetcher.h"
#include "tests/news/services/NewsTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"
#include "tools/devserver/DevServerNewsSession.h"

namespace {

// done tells a completion that reported failure apart from one that never ran.
struct Outcome {
    bool done = false;
    bool success = false;
    core::ErrorPtr error;
};

// Starts the operation and drives the run loop until its completion has run. On timeout the EXPECT
// fails but the default outcome is still returned, with success false.
Outcome wait(const std::function<void(BCClient::PostCompletion)>& operation) {
    Outcome outcome;
    operation([&](bool success, core::ErrorPtr error) { outcome = {true, success, error}; });
    EXPECT_TRUE(testsupport::runUntil([&] { return outcome.done; }));
    return outcome;
}

TEST(NewsDevServerSession, TheSampleReaderLogsInPostsAndLogsOut) {
    // The development server answers from its data directory, and installNewsSession makes
    // "sample-for-tests" the sample reader's password.
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, "sample-for-tests");
    net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("www.brivo.test")});
    BCClient::resetSharedClient();
    auto client = BCClient::sharedClient();

    // The sample login with a wrong password must fail as BCAccountErrorRefused, not as a server
    // or transport error.
    Outcome refused = wait([&](auto done) {
        client->loginWithOptions({{BCClientLoginKey, devserver::SampleLogin}, {BCClientPasswordKey, "wrong"}}, done);
    });
    EXPECT_FALSE(refused.success);
    EXPECT_TRUE(refused.error && refused.error->is(BCAccountErrorDomain, BCAccountErrorRefused));

    // Logs in with the sample e-mail instead of the login name, so both identifiers are accepted.
    // The current user then carries the sample login.
    Outcome login = wait([&](auto done) {
        client->loginWithOptions(
            {{BCClientLoginKey, devserver::SampleEmail}, {BCClientPasswordKey, "sample-for-tests"}}, done);
    });
    ASSERT_TRUE(login.success) << (login.error ? login.error->description() : "");
    ASSERT_TRUE(BCUser::currentUser());
    EXPECT_EQ(BCUser::currentUser()->login(), "lea");
    EXPECT_TRUE(wait([&](auto done) { client->addDossier("501", done); }).success);
    EXPECT_TRUE(wait([&](auto done) { client->updatePassword("sample-for-tests", "new-sample", done); }).success);

    // After logout the session is gone, and the service answers the same post with an error in the
    // client API domain.
    EXPECT_TRUE(wait([&](auto done) { client->logoutCompletion(done); }).success);
    // Without the session the service refuses the posts.
    Outcome anonymous = wait([&](auto done) { client->addDossier("501", done); });
    EXPECT_FALSE(anonymous.success);
    EXPECT_TRUE(anonymous.error && anonymous.error->domain() == BCClientAPIErrorDomain);

    // Removes the routing and the shared client so later tests start without this session.
    net::HTTPFetcher::setConnectToForTesting({});
    BCClient::resetSharedClient();
}

// The sample reader joined SampleMembershipDays before the server's day, at
// 8 o'clock local time; the rest of the sample answer is the file's.
TEST(NewsDevServerSession, TheMembershipDateCountsBackFromTheServersMoment) {
    // A fixed moment is passed in, so the answer does not depend on the clock.
    constexpr std::time_t now = 1765800000;
    core::Value answer =
        core::JSON::parse(devserver::sessionAnswer(std::string(KESTREL_DEVSERVER_DATA) + "/sess.json", now));
    const core::Value& info = answer["root_tab"]["info"];
    EXPECT_EQ(info["login"], core::Value(devserver::SampleLogin));
    ASSERT_TRUE(info["date_insc"].isString());
    std::string joined = info["date_insc"].string();
    EXPECT_TRUE(joined.ends_with(" 08:00:00")) << joined;
    auto date = core::DateFormatter("yyyy-MM-dd HH:mm:ss").date(joined);
    ASSERT_TRUE(date) << joined;
    // Converts the distance between now and the parsed date into days. The window of plus or minus
    // one day absorbs the 08:00 local time and the time-zone offset against the server's moment.
    double days = (static_cast<double>(now) - date->secondsSince1970) / 86400.0;
    EXPECT_GT(days, devserver::SampleMembershipDays - 1) << joined;
    EXPECT_LT(days, devserver::SampleMembershipDays + 1) << joined;
}

}  // namespace
