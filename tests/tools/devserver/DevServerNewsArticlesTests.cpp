// The development server's news lists and article pages as the news client
// reads them: each thema lists its own articles (none for a thema without
// any, which is no failure), dated back from the server's moment, and each
// article identifier opens its own article with its pictures, its related
// articles' dates and what its body names. Also the web pages it serves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "news/screens/article/BCArticleHTML.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCMediaParagraph.h"
#include "news/services/model/BCMediaURL.h"
#include "news/services/model/BCRelatedArticlesParagraph.h"
#include "platform/gfx/Image.h"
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

// Every date the routes compute counts back from this fixed moment rather than the machine's
// clock, so the expected ages below hold on any day.
constexpr std::time_t kNow = 1765800000;

// Gives each test its own server with the news routes installed and the news client's requests
// sent to it.
class DevServerNewsArticles : public testing::Test {
protected:
    // Serves the files of the development data folder; the routes installed in SetUp add the
    // computed lists and article pages.
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    // The host passed to every client call; its name reaches the server only through the
    // connect-to entry set in SetUp.
    std::optional<core::URL> host = core::URL::parse("http://www.brivo.test");

    // Routes go in with this server's base URL, so the addresses inside computed answers point
    // back at it; the connect-to entry must be in place before the shared client is rebuilt and
    // makes its first request.
    void SetUp() override {
        devserver::installNewsArticles(server, server.baseURL(), [] { return kNow; });
        net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("www.brivo.test")});
        BCClient::resetSharedClient();
        newstest::newsContext();
    }
    // Clears the routing and the shared client so that no later test reaches, or keeps state from,
    // a server that no longer exists.
    void TearDown() override {
        net::HTTPFetcher::setConnectToForTesting({});
        BCClient::resetSharedClient();
    }

    // What one client call returned: the parsed value and the error, null on success.
    struct Result {
        core::Value value;
        core::ErrorPtr error;
    };
    // Starts `call` with a completion that stores its result, then turns the run loop for up to 60
    // seconds; on a timeout the EXPECT fails and the default Result (empty value, null error)
    // comes back, so the caller's assertions report what is missing.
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
    // The instances (their media hosts, which the pictures inside a body use).
    void readInstances() {
        // Reading the instances gives the client the media hosts that body pictures are resolved
        // against; an ASSERT here ends only this helper, not the test.
        Result instances =
            run([&](BCClient::Completion done) { BCClient::sharedClient()->listInstance(std::move(done)); });
        ASSERT_EQ(instances.error, nullptr);
    }
    // The body of a GET of `url`, empty when it failed.
    static std::string fetchBody(const std::string& url) {
        // A failed fetch or a timeout both give an empty body, which the callers' checks then
        // reject.
        auto request = net::URLRequest::requestWithURL(*core::URL::parse(url));
        auto fetcher = net::HTTPFetcher::fetcherWithRequest(*request);
        std::string body;
        bool done = false;
        fetcher->beginFetch([&](core::Data data, core::ErrorPtr error) {
            if (!error) body.assign(data.begin(), data.end());
            done = true;
        });
        EXPECT_TRUE(testsupport::runUntil([&] { return done; }, 60)) << url;
        return body;
    }
    // A value that is not an array gives an empty list, and elements that are not BCArticle are
    // skipped, so a call that failed looks like an empty thema.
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
    // Thema 10 lists 101 and 102, thema 11 lists 103, and themas 12 and 20 list nothing yet must
    // still answer without an error; de=0 and a=15 ask for the first fifteen.
    for (const Case& c : {Case{"10", {101, 102}}, Case{"11", {103}}, Case{"12", {}}, Case{"20", {}}}) {
        Result result = run([&](BCClient::Completion done) {
            BCClient::sharedClient()->listArticlesForThema(core::Value(c.thema), host, {{"de", 0u}, {"a", 15u}},
                                                           std::move(done));
        });
        EXPECT_EQ(result.error, nullptr) << c.thema;
        EXPECT_EQ(identifiers(result.value), c.expected) << c.thema;
    }
    // The latest list holds all three samples, in identifier order.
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
    // Index i pairs the i-th listed article with SampleArticleAges[i], so the list order must
    // match the order of the ages.
    for (std::size_t i = 0; i < 3; ++i) {
        auto article = latest.value.array()[i].objectAs<BCArticle>();
        ASSERT_TRUE(article && article->publishedDate().isDate()) << i;
        EXPECT_DOUBLE_EQ(article->publishedDate().date().secondsSince1970,
                         static_cast<double>(kNow - devserver::SampleArticleAges[i]))
            << i;
    }
}

TEST_F(DevServerNewsArticles, EachIdentifierOpensItsOwnArticle) {
    // Two sample articles and one dossier article, five past the dossier's first identifier, each
    // of which must come back under its own identifier.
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
    // An identifier the server does not know must end in an error, not in an empty article.
    Result unknown = run([&](BCClient::Completion done) {
        BCClient::sharedClient()->readArticle(core::Value(std::int64_t{4242}), host, std::move(done));
    });
    EXPECT_NE(unknown.error, nullptr);
}

// Every picture the screens ask for a sample article (the list's row, the
// article page's header and picture, a related article's, a picture inside
// the body), at both screen scales, is a picture of the server; and a
// related article carries its date, as its own list item does.
TEST_F(DevServerNewsArticles, EveryArticlesPicturesAreServedAndRelatedArticlesHaveTheirDates) {
    // The instances come first because a picture inside a body is resolved against their media
    // hosts.
    readInstances();
    Result latest = run([&](BCClient::Completion done) {
        BCClient::sharedClient()->listLatestArticlesFromHostname(host, {{"de", 0u}, {"a", 15u}}, std::move(done));
    });
    ASSERT_EQ(latest.error, nullptr);
    std::vector<core::Ref<BCArticle>> articles;
    for (long identifier : {101L, 102L, 103L}) {
        Result page = run([&](BCClient::Completion done) {
            BCClient::sharedClient()->readArticle(core::Value(static_cast<std::int64_t>(identifier)), host,
                                                  std::move(done));
        });
        ASSERT_EQ(page.error, nullptr) << identifier;
        articles.push_back(page.value.objectAs<BCArticle>());
        ASSERT_TRUE(articles.back()) << identifier;
    }

    std::vector<std::string> paths;
    // The screen scale is a process-wide setting, so the same URLs are collected at 1x and 2x and
    // the scale is set back to 1.0 afterwards for later tests.
    for (double scale : {1.0, 2.0}) {
        BCMediaURL::setScreenScale(scale);
        for (const auto& article : articles) {
            // Article 103 has no media and adds nothing.
            if (!article->hasMediaURL()) continue;
            for (const auto& url : {article->mediaURL(), article->media320x213URL(), article->media100x177URL(),
                                    article->media640x2URL()})
                if (url) paths.push_back(url->path());
            for (const auto& paragraph : article->orderedParagraphs())
                if (auto image = std::dynamic_pointer_cast<BCMediaParagraph>(paragraph))
                    if (auto source = image->_computeMediaURLString())
                        paths.push_back(core::URL::parse(*source)->path());
        }
    }
    BCMediaURL::setScreenScale(1.0);
    // Two articles with four picture URLs each at two scales make 16 paths, and 101's body picture
    // at two scales adds 2, giving 18.
    EXPECT_GE(paths.size(), 18u) << "articles 101 and 102 have pictures, and 101 one in its body";
    for (const auto& path : paths) {
        std::string body = fetchBody(server.url(path));
        // A body that decodes as an image proves the path is a picture, not an error page.
        EXPECT_TRUE(gfx::Image::fromData(body.data(), body.size())) << path;
    }

    // articles[0] is 101, the article that carries the related-articles block.
    auto first = articles[0];
    std::vector<core::Ref<BCArticle>> related;
    for (const auto& paragraph : first->orderedParagraphs())
        if (auto block = std::dynamic_pointer_cast<BCRelatedArticlesParagraph>(paragraph))
            related = block->relatedArticleSet();
    ASSERT_EQ(related.size(), 2u);
    for (const auto& other : related) {
        ASSERT_TRUE(other->publishedDate().isDate()) << other->title();
        // The related articles are 102 and 103, whose ages sit at indexes 1 and 2 of
        // SampleArticleAges, the same indexes their list items use.
        std::size_t index = other->identifier().integerValue() == 102 ? 1 : 2;
        EXPECT_DOUBLE_EQ(other->publishedDate().date().secondsSince1970,
                         static_cast<double>(kNow - devserver::SampleArticleAges[index]))
            << other->title();
    }
}

// The article page shows what the article's data carries in its body: the
// heading, the picture's caption and the embedded page the server holds.
TEST_F(DevServerNewsArticles, TheArticlePageShowsTheHeadingTheCaptionAndTheEmbeddedPage) {
    readInstances();
    Result page = run([&](BCClient::Completion done) {
        BCClient::sharedClient()->readArticle(core::Value(std::int64_t{101}), host, std::move(done));
    });
    auto article = page.value.objectAs<BCArticle>();
    ASSERT_TRUE(article);
    auto html = toHTML(*article);
    ASSERT_TRUE(html);
    // These strings come from the body of article 101; the apostrophe appears escaped as &#39; in
    // the produced HTML.
    EXPECT_NE(html->find("<h2>Au programme</h2>"), std::string::npos) << *html;
    EXPECT_NE(html->find("<p class=\"caption\">La grande scène</p>"), std::string::npos) << *html;
    EXPECT_NE(html->find("Les artistes de l&#39;édition"), std::string::npos) << *html;
    auto frame = html->find("<iframe src=\"");
    ASSERT_NE(frame, std::string::npos);
    // 13 is the length of `<iframe src="`, so frame now points at the first character of the
    // embedded URL.
    frame += 13;
    // The URL runs up to the next double quote.
    std::string embedded = html->substr(frame, html->find('"', frame) - frame);
    // Only the path is kept and fetched from this server, whatever host the embedded address
    // names.
    std::string body = fetchBody(server.url(core::URL::parse(embedded)->path()));
    EXPECT_NE(body.find("<html lang=\"fr\">"), std::string::npos) << embedded;
}

// Every page the application's table names (registration, contest, the two
// channels' sites) is a French page of the development server.
TEST(DevServerPages, EveryPageTheTableNamesAnswersFrenchHTML) {
    // No routes are installed here, so these pages must come from the data folder's files.
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    auto bundle = core::Bundle::mainBundle();
    for (const char* key : {"registration_relative_url", "concours_relative_url", "Live.Website", "TV.Website"}) {
        std::string path = bundle->localizedString(key, "", "Localizable");
        // A match of '/' at index 0 means the localized value starts with a slash and is therefore
        // a path.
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
        // A missing Content-Type header becomes "", for which rfind returns npos, so the check
        // fails.
        EXPECT_EQ(fetcher->responseHeaders().value("Content-Type").value_or("").rfind("text/html", 0), 0u) << key;
    }
}

}  // namespace
