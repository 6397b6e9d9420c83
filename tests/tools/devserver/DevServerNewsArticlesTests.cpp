// The development server's news lists and article pages as the news client
// reads them: each thema lists its own articles (none for a thema without
// any, which is no failure), dated back from the server's moment, and each
// article identifier opens its own article. Also the web pages it serves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "news/services/model/BCArticle.h"
#include "news/services/service/BCClient.h"
#include "platform/core/files/Bundle.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/net/URLRequest.h"
#include "tests/news/services/NewsTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"
#include "tools/devserver/DevServerNewsArticles.h"
#include "tools/devserver/DevServerNewsDossier.h"
#include "tools/devserver/DevServerPresent.h"

namespace {

constexpr std::time_t kNow = 1765800000;

class DevServerNewsArticles : public testing::Test {
protected:
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    std::optional<core::URL> host = core::URL::parse("http://www.brivo.test");

    void SetUp() override {
        devserver::installNewsArticles(server, server.baseURL(), [] { return kNow; });
        net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("www.brivo.test")});
        BCClient::resetSharedClient();
        newstest::newsContext();
    }
    void TearDown() override {
        net::HTTPFetcher::setConnectToForTesting({});
        BCClient::resetSharedClient();
    }

    struct Result {
        core::Value value;
        core::ErrorPtr error;
    };
    template <typename Call>
    Result run(Call call) {
        Result result;
        bool done = false;
        call([&](const core::Value& value, core::ErrorPtr error) {
            result = {value, std::move(error)};
            done = true;
        });
        EXPECT_TRUE(testsupport::runUntil([&] { return done; }, 60));
        return result;
    }
    static std::vector<long> identifiers(const core::Value& articles) {
        std::vector<long> out;
        if (articles.isArray())
            for (const core::Value& object : articles.array())
                if (auto article = object.objectAs<BCArticle>())
                    out.push_back(static_cast<long>(article->identifier().integerValue()));
        return out;
    }
};

TEST_F(DevServerNewsArticles, EachThemaListsItsOwnArticlesAndAnEmptyThemaIsNoFailure) {
    struct Case {
        const char* thema;
        std::vector<long> expected;
    };
    for (const Case& c : {Case{"10", {101, 102}}, Case{"11", {103}}, Case{"12", {}}, Case{"20", {}}}) {
        Result result = run([&](BCClient::Completion done) {
            BCClient::sharedClient()->listArticlesForThema(core::Value(c.thema), host, {{"de", 0u}, {"a", 15u}},
                                                           std::move(done));
        });
        EXPECT_EQ(result.error, nullptr) << c.thema;
        EXPECT_EQ(identifiers(result.value), c.expected) << c.thema;
    }
    Result latest = run([&](BCClient::Completion done) {
        BCClient::sharedClient()->listLatestArticlesFromHostname(host, {{"de", 0u}, {"a", 15u}}, std::move(done));
    });
    EXPECT_EQ(identifiers(latest.value), (std::vector<long>{101, 102, 103}));
}

// Every sample's date form (local text, seconds) reads as its age before
// the server's moment.
TEST_F(DevServerNewsArticles, DatesCountBackFromTheServersMoment) {
    Result latest = run([&](BCClient::Completion done) {
        BCClient::sharedClient()->listLatestArticlesFromHostname(host, {{"de", 0u}, {"a", 15u}}, std::move(done));
    });
    ASSERT_TRUE(latest.value.isArray());
    ASSERT_EQ(latest.value.array().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        auto article = latest.value.array()[i].objectAs<BCArticle>();
        ASSERT_TRUE(article && article->publishedDate().isDate()) << i;
        EXPECT_DOUBLE_EQ(article->publishedDate().date().secondsSince1970,
                         static_cast<double>(kNow - devserver::SampleArticleAges[i]))
            << i;
    }
}

TEST_F(DevServerNewsArticles, EachIdentifierOpensItsOwnArticle) {
    for (long identifier : {101L, 103L, devserver::FirstDossierArticle + 5}) {
        Result result = run([&](BCClient::Completion done) {
            BCClient::sharedClient()->readArticle(core::Value(static_cast<std::int64_t>(identifier)), host,
                                                  std::move(done));
        });
        EXPECT_EQ(result.error, nullptr) << identifier;
        auto article = result.value.objectAs<BCArticle>();
        ASSERT_TRUE(article) << identifier;
        EXPECT_EQ(article->identifier().integerValue(), identifier);
        EXPECT_FALSE(article->title().empty()) << identifier;
    }
    Result unknown = run([&](BCClient::Completion done) {
        BCClient::sharedClient()->readArticle(core::Value(std::int64_t{4242}), host, std::move(done));
    });
    EXPECT_NE(unknown.error, nullptr);
}

// Every page the application's table names (registration, contest, the two
// channels' sites) is a French page of the development server.
TEST(DevServerPages, EveryPageTheTableNamesAnswersFrenchHTML) {
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    auto bundle = core::Bundle::mainBundle();
    for (const char* key : {"registration_relative_url", "concours_relative_url", "Live.Website", "TV.Website"}) {
        std::string path = bundle->localizedString(key, "", "Localizable");
        ASSERT_EQ(path.rfind('/', 0), 0u) << key << " is not a path: " << path;
        auto request = net::URLRequest::requestWithURL(*core::URL::parse(server.url(path)));
        auto fetcher = net::HTTPFetcher::fetcherWithRequest(*request);
        std::string body;
        bool done = false;
        core::ErrorPtr error;
        fetcher->beginFetch([&](core::Data data, core::ErrorPtr failure) {
            body.assign(data.begin(), data.end());
            error = std::move(failure);
            done = true;
        });
        ASSERT_TRUE(testsupport::runUntil([&] { return done; }, 60)) << key;
        EXPECT_EQ(error, nullptr) << key;
        EXPECT_NE(body.find("<html lang=\"fr\">"), std::string::npos) << key;
        EXPECT_EQ(fetcher->responseHeaders().value("Content-Type").value_or("").rfind("text/html", 0), 0u) << key;
    }
}

}  // namespace
