// The development server's comment pages, comment posts and search, as the
// news client meets them: pages of the article with 40 comments, a blank
// post refused even with a session, and the search's matching rule.
#include <gtest/gtest.h>

#include "news/services/service/BCClient.h"
#include "platform/net/HTTPFetcher.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"
#include "tools/devserver/DevServerNewsComments.h"
#include "tools/devserver/DevServerNewsSession.h"

namespace {

// Counts each occurrence of the comment model's marker, restarting the search one character past
// the previous match; an answer with no items gives 0.
std::size_t itemCount(const std::string& answer) {
    std::size_t count = 0;
    for (std::size_t at = answer.find("\"model\": \"diz\""); at != std::string::npos;
         at = answer.find("\"model\": \"diz\"", at + 1))
        ++count;
    return count;
}

TEST(DevServerNewsComments, PagesOfTheArticleWithFortyCommentsThenThePostedOnesFirst) {
    EXPECT_EQ(itemCount(devserver::commentsAnswer(devserver::ManyCommentsArticle, 0, 15, {}, 0)), 15u);
    // 40 comments paged by 15: offset 30 leaves the last 10, and offset 45 (line below) lies past
    // the end, so it gives none.
    EXPECT_EQ(itemCount(devserver::commentsAnswer(devserver::ManyCommentsArticle, 30, 15, {}, 0)), 10u);
    EXPECT_EQ(itemCount(devserver::commentsAnswer(devserver::ManyCommentsArticle, 45, 15, {}, 0)), 0u);
    // Any article other than the one with many comments answers its 2 sample comments.
    EXPECT_EQ(itemCount(devserver::commentsAnswer(102, 0, 15, {}, 0)), 2u);
    // A page of one holds the posted comment only if posted comments are placed before the stored
    // ones.
    std::string withPosted =
        devserver::commentsAnswer(102, 0, 1, {R"({"model": "diz", "id_type": 1, "texte": "new"})"}, 0);
    EXPECT_NE(withPosted.find("\"new\""), std::string::npos) << "the posted comment comes first";
}

TEST(DevServerNewsComments, SearchMatchesTitlesAndAbstractsInAnyCase) {
    EXPECT_EQ(devserver::searchMatches("FESTIVAL", 0, 15).size(), 1u);
    // Surrounding spaces are ignored, so " e " matches like "e": 3 matches, and from offset 2 just
    // the last one.
    EXPECT_EQ(devserver::searchMatches("  e  ", 0, 15).size(), 3u);
    EXPECT_EQ(devserver::searchMatches("e", 2, 15).size(), 1u);
    EXPECT_TRUE(devserver::searchMatches("   ", 0, 15).empty());
    EXPECT_TRUE(devserver::searchMatches("AC/DC", 0, 15).empty());
}

TEST(DevServerNewsComments, ABlankPostIsRefusedEvenWithASession) {
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, "sample-for-tests");
    devserver::installNewsComments(server);
    // Sends requests for the test host to the fixture server; the connect list and shared client
    // are reset at the end so later tests start clean.
    net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("www.brivo.test")});
    BCClient::resetSharedClient();
    auto client = BCClient::sharedClient();
    auto host = core::URL::parse("http://www.brivo.test");
    struct Outcome {
        bool done = false;
        bool success = false;
        core::ErrorPtr error;
    };
    // Blocks until the completion handler runs, then returns a copy of what it recorded.
    auto post = [&](const std::string& text) {
        Outcome outcome;
        client->postComment(text, core::Value(102), host, [&](bool success, core::ErrorPtr error) {
            outcome = {true, success, error};
        });
        EXPECT_TRUE(testsupport::runUntil([&] { return outcome.done; }));
        return outcome;
    };
    Outcome anonymous = post("Bonjour");
    EXPECT_FALSE(anonymous.success);
    ASSERT_TRUE(anonymous.error);
    EXPECT_EQ(anonymous.error->localizedDescription(), "Non connecté");

    bool signedIn = false;
    client->loginWithOptions({{BCClientLoginKey, devserver::SampleLogin}, {BCClientPasswordKey, "sample-for-tests"}},
                             [&](bool success, core::ErrorPtr) { signedIn = success; });
    // Asserted so the blank post below is known to be refused for its text, not for a missing
    // session.
    ASSERT_TRUE(testsupport::runUntil([&] { return signedIn; }));
    Outcome blank = post(" \n\t ");
    EXPECT_FALSE(blank.success);
    ASSERT_TRUE(blank.error);
    EXPECT_EQ(blank.error->localizedDescription(), "Commentaire vide");
    // The same text refused anonymously now succeeds, so the session is what changed.
    EXPECT_TRUE(post("Bonjour").success);

    net::HTTPFetcher::setConnectToForTesting({});
    BCClient::resetSharedClient();
}

}  // namespace
