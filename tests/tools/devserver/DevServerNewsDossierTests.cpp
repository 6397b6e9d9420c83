// The development server's dossier articles as the news client reads them:
// dossier 501 in pages (15, then the 5 left, then none), newest first with
// dates counting back from the request; the other sample dossiers empty;
// the reader's feed, all followed dossiers at once, paged the same way.
#include <gtest/gtest.h>

#include <vector>

#include "news/services/model/BCArticle.h"
#include "news/services/service/BCClient.h"
#include "platform/net/HTTPFetcher.h"
#include "tests/news/services/NewsTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"
#include "tools/devserver/DevServerNewsDossier.h"

namespace {

TEST(DevServerNewsDossier, DossierArticlesComeInPagesNewestFirst) {
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    devserver::installNewsDossier(server, [] { return std::time_t{1750000000}; });
    net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("www.brivo.test")});
    BCClient::resetSharedClient();
    newstest::newsContext();
    auto client = BCClient::sharedClient();
    auto host = core::URL::parse("http://www.brivo.test");

    auto listAll = [&](std::vector<long> dossiers, unsigned offset) {
        core::Array identifiers;
        for (long dossier : dossiers) identifiers.push_back(core::Value(std::to_string(dossier)));
        core::Array articles;
        bool done = false;
        client->listArticlesFromDossiers(identifiers, host, {{"de", offset}, {"a", 15u}},
                                         [&](const core::Value& result, core::ErrorPtr error) {
                                             EXPECT_EQ(error, nullptr) << dossiers.front() << " from " << offset;
                                             if (result.isArray()) articles = result.array();
                                             done = true;
                                         });
        EXPECT_TRUE(testsupport::runUntil([&] { return done; }));
        return articles;
    };
    auto list = [&](long dossier, unsigned offset) { return listAll({dossier}, offset); };

    auto first = list(devserver::ManyArticlesDossier, 0);
    ASSERT_EQ(first.size(), 15u);
    auto newest = first.front().objectAs<BCArticle>();
    auto next = first[1].objectAs<BCArticle>();
    ASSERT_TRUE(newest && next);
    EXPECT_EQ(newest->identifier().integerValue(), 1100);
    ASSERT_TRUE(newest->publishedDate().isDate());
    EXPECT_DOUBLE_EQ(newest->publishedDate().date().secondsSince1970, 1750000000.0 - 600);
    EXPECT_GT(newest->publishedDate().date().secondsSince1970, next->publishedDate().date().secondsSince1970);

    auto second = list(devserver::ManyArticlesDossier, 15);
    ASSERT_EQ(second.size(), 5u);
    EXPECT_EQ(second.back().objectAs<BCArticle>()->identifier().integerValue(), 1119);
    EXPECT_TRUE(list(devserver::ManyArticlesDossier, 30).empty());
    EXPECT_TRUE(list(502, 0).empty());

    // The reader's feed names every followed dossier at once: the same
    // pages, and the list ends after the last one.
    const std::vector<long> followed{501, 502, 503};
    EXPECT_EQ(listAll(followed, 0).size(), 15u);
    EXPECT_EQ(listAll(followed, 15).size(), 5u);
    EXPECT_TRUE(listAll(followed, 30).empty());
    EXPECT_EQ(listAll({501, 503}, 15).size(), 5u);
    EXPECT_TRUE(listAll({502, 503}, 0).empty());

    net::HTTPFetcher::setConnectToForTesting({});
    BCClient::resetSharedClient();
}

}  // namespace
