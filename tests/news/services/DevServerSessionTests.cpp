// The development server's news session, as the application meets it: the
// sample reader logs in, posts with the session and logs out.
#include <gtest/gtest.h>

#include "news/services/service/BCClient.h"
#include "news/services/model/BCUser.h"
#include "platform/net/HTTPFetcher.h"
#include "tests/news/services/NewsTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"
#include "tools/devserver/DevServerNewsSession.h"

namespace {

struct Outcome {
    bool done = false;
    bool success = false;
    core::ErrorPtr error;
};

Outcome wait(const std::function<void(BCClient::PostCompletion)>& operation) {
    Outcome outcome;
    operation([&](bool success, core::ErrorPtr error) { outcome = {true, success, error}; });
    EXPECT_TRUE(testsupport::runUntil([&] { return outcome.done; }, 20));
    return outcome;
}

TEST(NewsDevServerSession, TheSampleReaderLogsInPostsAndLogsOut) {
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, "sample-for-tests");
    net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("www.brivo.test")});
    BCClient::resetSharedClient();
    auto client = BCClient::sharedClient();

    Outcome refused = wait([&](auto done) {
        client->loginWithOptions({{BCClientLoginKey, devserver::SampleLogin}, {BCClientPasswordKey, "wrong"}}, done);
    });
    EXPECT_FALSE(refused.success);
    EXPECT_TRUE(refused.error && refused.error->is(BCAccountErrorDomain, BCAccountErrorRefused));

    Outcome login = wait([&](auto done) {
        client->loginWithOptions(
            {{BCClientLoginKey, devserver::SampleEmail}, {BCClientPasswordKey, "sample-for-tests"}}, done);
    });
    ASSERT_TRUE(login.success) << (login.error ? login.error->description() : "");
    ASSERT_TRUE(BCUser::currentUser());
    EXPECT_EQ(BCUser::currentUser()->login(), "lea");
    EXPECT_TRUE(wait([&](auto done) { client->addDossier("501", done); }).success);
    EXPECT_TRUE(wait([&](auto done) { client->updatePassword("sample-for-tests", "new-sample", done); }).success);

    EXPECT_TRUE(wait([&](auto done) { client->logoutCompletion(done); }).success);
    // Without the session the service refuses the posts.
    Outcome anonymous = wait([&](auto done) { client->addDossier("501", done); });
    EXPECT_FALSE(anonymous.success);
    EXPECT_TRUE(anonymous.error && anonymous.error->domain() == BCClientAPIErrorDomain);

    net::HTTPFetcher::setConnectToForTesting({});
    BCClient::resetSharedClient();
}

}  // namespace
