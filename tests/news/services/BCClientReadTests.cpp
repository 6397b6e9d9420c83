// The news web client's reads: every operation's method, path, query, host
// and User-Agent as the server gets them, the steps after an answer, and the
// failures of the service reaching the caller with the store unchanged.
#include <gtest/gtest.h>

#include "news/services/model/BCArticle.h"
#include "news/services/service/BCBaseDecoderWorker.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "news/services/model/BCInstance.h"
#include "platform/core/formats/JSON.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/net/URLError.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

using namespace newstest;

namespace {

class NewsClientReads : public NewsClientTest {
protected:
    // Answers every path the read cases use; the two dossier listings are separate paths because
    // the identifiers and the unread flag go into the path itself.
    void serveReads() {
        // The instance listing is answered with an empty list, enough for the request checks.
        server.answer("/actu/mobile/arbo/", json(listAnswer({}, "instances")));
        for (const char* path :
             {"/actu/mobile/get_fil.json", "/actu/mobile/search/", "/actu/mobile/get_fil.json/argv/id_world_index/3,7",
              "/actu/mobile/get_fil.json/argv/id_world_index/3/unread/1/"}) {
            server.answer(path, json(dataAnswer({articleItem(101)})));
        }
        server.answer("/world/api/search_and_sort_by_interest.json/", json(listAnswer({dossierItem(501)})));
        server.answer("/actu/mobile/get_article/", json(envelope(articleItem(101), core::Value(1), "article")));
        server.answer("/world/api/get_info", json(envelope(dossierItem(501), core::Value(1), "world")));
        server.answer("/like/api/get_membre_world.json", json(listAnswer({dossierItem(501)})));
        server.answer("/diz/api/get", json(dataAnswer({commentItem(7001)}, "comments")));
        // The session read is answered with the user item under "info".
        server.answer("/sess", json(envelope(userItem(), core::Value(1), "info")));
    }
};

TEST_F(NewsClientReads, EachOperationAsksForItsPathQueryAndHostWithTheUserAgent) {
    serveReads();
    auto fr = instanceHost();
    struct Case {
        std::function<void(BCClient::Completion)> operation;
        std::string path;
        std::string query;
        std::string host;
    };
    // Each case gives the exact query string, order included, so the client's parameter order is
    // checked as well as its content.
    std::vector<Case> cases{
        {[&](auto done) { client->listInstance(done); }, "/actu/mobile/arbo/", "", "www.brivo.test"},
        {[&](auto done) {
             // The caller's page parameters come first and the client appends v=2.
             client->listLatestArticlesFromHostname(fr, {{"de", 0}, {"a", 15}}, done);
         },
         "/actu/mobile/get_fil.json", "de=0&a=15&v=2", "fr.brivo.test"},
        // A thema of no instance is read from the client's own host.
        {[&](auto done) {
             // The thema's identifier is put before the caller's parameters.
             client->listArticlesForThema(core::Value("12"), std::nullopt, {{"de", 0}, {"a", 15}}, done);
         },
         "/actu/mobile/get_fil.json", "id_thema=12&de=0&a=15&v=2", "www.brivo.test"},
        // The caller's own "v" gives way to 2, and the pattern is escaped.
        {[&](auto done) {
             client->searchArticlesWithSearchPattern("rock & roll", fr, {{"v", "9"}, {"a", 15}}, done);
         },
         "/actu/mobile/search/", "q=rock%20%26%20roll&v=2&a=15", "fr.brivo.test"},
        // The dossier search never adds "v": the caller's stays.
        {[&](auto done) {
             client->searchDossiersWithSearchPattern("a=b", fr, {{"v", "9"}}, done);
         },
         "/world/api/search_and_sort_by_interest.json/", "search=a%3Db&v=9", "fr.brivo.test"},
        {[&](auto done) {
             // The dossier identifiers are joined with commas into the path, and only v=2 goes
             // into the query.
             client->listArticlesFromDossiers({core::Value("3"), core::Value("7")}, fr, {}, done);
         },
         "/actu/mobile/get_fil.json/argv/id_world_index/3,7", "v=2", "fr.brivo.test"},
        {[&](auto done) { client->listUnreadArticlesFromDossiers({core::Value("3")}, fr, {}, done); },
         "/actu/mobile/get_fil.json/argv/id_world_index/3/unread/1/", "", "fr.brivo.test"},
        {[&](auto done) { client->readArticle(core::Value(101), std::nullopt, done); }, "/actu/mobile/get_article/",
         "id_article=101", "www.brivo.test"},
        {[&](auto done) { client->readDossier(core::Value("a/b&c"), fr, done); }, "/world/api/get_info",
         "id_world_index=a%2Fb%26c", "fr.brivo.test"},
        {[&](auto done) { client->listDossiersForUser(core::Value(42), host(), done); },
         "/like/api/get_membre_world.json", "id_membre=42", "www.brivo.test"},
        {[&](auto done) {
             // The space in the identifier becomes %20; type=article goes first, then the caller's
             // de, then v=2.
             client->listCommentsForArticle(core::Value("1 0"), fr, {{"de", 15}}, done);
         },
         "/diz/api/get", "type=article&id_type=1%200&de=15&v=2", "fr.brivo.test"},
        {[&](auto done) { client->currentSessionWithCompletion(done); }, "/sess", "", "www.brivo.test"},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        // Each case must succeed and send exactly one GET carrying the client's User-Agent.
        Result result = run(c.operation);
        EXPECT_FALSE(result.error) << c.path << ": " << (result.error ? result.error->description() : "");
        ASSERT_EQ(server.requestCount(), 1u) << c.path;
        auto request = server.requests().at(0);
        EXPECT_EQ(request.method, "GET") << c.path;
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.query, c.query) << c.path;
        EXPECT_EQ(request.header("Host"), c.host) << c.path;
        EXPECT_EQ(request.header("User-Agent"), BCClient::userAgent()) << c.path;
    }
}

TEST_F(NewsClientReads, SingleReadsGiveTheObjectAndListsTheObjectsInAnswerOrder) {
    serveReads();
    // Answered as 102 then 101, so the first listed object must be 102, showing the list keeps
    // answer order.
    server.answer("/actu/mobile/get_fil.json", json(dataAnswer({articleItem(102), articleItem(101)})));
    Result list = run([&](auto done) { client->listLatestArticlesFromHostname(instanceHost(), {}, done); });
    ASSERT_EQ(list.value.count(), 2u);
    EXPECT_EQ(list.value[std::size_t{0}].objectAs<BCArticle>()->identifier(), core::Value(102));

    Result article = run([&](auto done) { client->readArticle(core::Value(101), std::nullopt, done); });
    ASSERT_TRUE(article.value.objectAs<BCArticle>());
    EXPECT_EQ(article.value.objectAs<BCArticle>()->title(), "Article 101");

    // An answer with no object gives none, and no error.
    server.answer("/actu/mobile/get_article/", json(envelope(core::Value(core::Array{}), core::Value(1), "article")));
    // 999 is asked for, but the answer's object is an empty array.
    Result none = run([&](auto done) { client->readArticle(core::Value(999), std::nullopt, done); });
    EXPECT_TRUE(none.value.isNilOrNull());
    EXPECT_FALSE(none.error) << none.error->description();
}

TEST_F(NewsClientReads, AThemaOfNoInstanceAndTheOwnFeedThemaAreLogged) {
    serveReads();
    testsupport::LogCapture log;
    // Thema 12 has no instance and no host is given: the read goes on, and the check is only on
    // the log line, matched as written.
    run([&](auto done) { client->listArticlesForThema(core::Value("12"), std::nullopt, {}, done); });
    EXPECT_TRUE(log.contains("Invalid thema (12), it doesn't belong to any instance !")) << log.text();
    run([&](auto done) {
        // The identifier of the user's own feed thema is logged even when a host is given.
        client->listArticlesForThema(core::Value(BCThemaMyThemaIdentifier), instanceHost(), {}, done);
    });
    EXPECT_TRUE(log.contains("Abnormal request to interrnal thema !!")) << log.text();
}

TEST_F(NewsClientReads, UnreadArticlesAreMarkedUnread) {
    serveReads();
    auto article =
        run([&](auto done) { client->readArticle(core::Value(101), std::nullopt, done); }).value.objectAs<BCArticle>();
    // The stored article is flagged read before the unread listing names it again.
    article->setRead(true);
    Result result =
        run([&](auto done) { client->listUnreadArticlesFromDossiers({core::Value("3")}, instanceHost(), {}, done); });
    ASSERT_EQ(result.value.count(), 1u);
    // The unread listing clears the flag on the same stored object the earlier read returned.
    EXPECT_FALSE(article->read());
}

TEST_F(NewsClientReads, AUsersDossiersAreLinkedToTheCurrentUserOnly) {
    serveReads();
    // Without a current user nothing is linked.
    Result anonymous = run([&](auto done) { client->listDossiersForUser(core::Value(42), host(), done); });
    ASSERT_EQ(anonymous.value.count(), 1u);
    EXPECT_FALSE(anonymous.value[std::size_t{0}].objectAs<BCDossier>()->user());

    ASSERT_TRUE(login().success);
    auto user = BCUser::currentUser();
    ASSERT_TRUE(user);
    // 502 was followed; the answer names 501 only.
    server.answer("/like/api/get_membre_world.json", json(listAnswer({dossierItem(502)})));
    // Once logged in, listing 42's dossiers links each of them to the current user.
    Result before = run([&](auto done) { client->listDossiersForUser(core::Value(42), host(), done); });
    auto dossier502 = before.value[std::size_t{0}].objectAs<BCDossier>();
    EXPECT_EQ(dossier502->user(), user);
    server.answer("/like/api/get_membre_world.json", json(listAnswer({dossierItem(501)})));
    Result after = run([&](auto done) { client->listDossiersForUser(core::Value(42), host(), done); });
    EXPECT_EQ(after.value[std::size_t{0}].objectAs<BCDossier>()->user(), user);
    // A later listing for 42 that no longer names 502 unlinks it, while 501 becomes linked.
    EXPECT_FALSE(dossier502->user());

    // The dossiers of another user are not linked to the current one.
    server.answer("/like/api/get_membre_world.json", json(listAnswer({dossierItem(503)})));
    // A listing for 77 links nothing and leaves 501's link to the current user in place.
    Result other = run([&](auto done) { client->listDossiersForUser(core::Value(77), host(), done); });
    EXPECT_FALSE(other.value[std::size_t{0}].objectAs<BCDossier>()->user());
    EXPECT_EQ(after.value[std::size_t{0}].objectAs<BCDossier>()->user(), user);
}

TEST_F(NewsClientReads, CommentsBelongToTheStoredArticleOrToNone) {
    serveReads();
    // The article is not stored yet, so the comment has no article.
    Result orphan = run([&](auto done) { client->listCommentsForArticle(core::Value(101), instanceHost(), {}, done); });
    ASSERT_EQ(orphan.value.count(), 1u);
    EXPECT_FALSE(
        orphan.value[std::size_t{0}].objectAs<store::ManagedObject>()->valueForKey("article").objectAs<BCArticle>());

    auto article =
        run([&](auto done) { client->readArticle(core::Value(101), std::nullopt, done); }).value.objectAs<BCArticle>();
    // After the read has stored article 101, the same listing links the comment to that stored
    // object.
    Result linked = run([&](auto done) { client->listCommentsForArticle(core::Value(101), instanceHost(), {}, done); });
    EXPECT_EQ(
        linked.value[std::size_t{0}].objectAs<store::ManagedObject>()->valueForKey("article").objectAs<BCArticle>(),
        article);
}

TEST_F(NewsClientReads, FailuresReachTheCallerAndLeaveTheStoreUnchanged) {
    struct Case {
        const char* name;
        Answer answer;
        const char* domain;
        long code;
    };
    // A page of 15 answered with thousands of articles: refused as it
    // arrives, past the page's bound, before anything of it is read.
    core::Array articles;
    // 12000 articles with identifiers 1000 to 12999 make the body larger than the bound for the
    // page asked for.
    for (int i = 0; i < 12000; ++i) articles.push_back(articleItem(1000 + i));
    std::string hugePage = dataAnswer(articles);
    // The bound is computed from the same page parameters the request uses (de=0, a=15).
    ASSERT_GT(hugePage.size(), BCClient::maximumBodySizeForPage({{"de", 0}, {"a", 15}}));
    std::vector<Case> cases{
        {"401", json("{}", 401), net::HTTPFetcher::StatusDomain, 401},
        {"404", json("{}", 404), net::HTTPFetcher::StatusDomain, 404},
        {"409", json("{}", 409), net::HTTPFetcher::StatusDomain, 409},
        {"500", json("{}", 500), net::HTTPFetcher::StatusDomain, 500},
        {"errno as text", json(R"({"errno_tab": {"sess": {"errno": "-3"}}, "root_tab": {"articles": {"data": []}}})"),
         BCDecoderErrorDomain, -3},
        {"dropped", Answer{.body = std::string(4000, 'x'), .drop = Answer::Drop::MidBody}, nullptr, 0},
        {"not JSON", Answer{.contentType = "application/json", .body = "<html>oops</html>"}, nullptr, 0},
        {"a page far past its size", json(hugePage), net::URLErrorDomain, net::URLErrorDataLengthExceedsMaximum},
    };
    // Each case asks for the same page; none may give a value or leave any article in the store.
    for (const Case& c : cases) {
        server.answer("/actu/mobile/get_fil.json", c.answer);
        Result result = run([&](auto done) {
            client->listLatestArticlesFromHostname(instanceHost(), {{"de", 0}, {"a", 15}}, done);
        });
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_TRUE(result.value.isNilOrNull()) << c.name;
        if (c.domain) {
            EXPECT_EQ(result.error->domain(), c.domain) << c.name;
            EXPECT_EQ(result.error->code(), c.code) << c.name;
        }
        // No article is stored, so a failure stores nothing at all, not even part of an answer.
        EXPECT_TRUE(fetch("Article").empty()) << c.name;
    }
}

// The listing of instances answered with far more themas than a site has:
// refused as it arrives, past its bound, before anything of it is read, and
// the instances and themas stored stay; thousands of themas within the bound
// are read.
TEST_F(NewsClientReads, AnInstanceListingPastItsBoundIsRefusedAndTheStoredOneStays) {
    // listingOf builds one instance with `themas` themas numbered from 1, each using its number as
    // its order.
    auto listingOf = [](int themas) {
        core::Array items;
        for (int i = 1; i <= themas; ++i)
            items.push_back(core::Value(core::Dictionary{
                {"model", "thema"}, {"id_type", i}, {"name", "Thema " + std::to_string(i)}, {"order", i}}));
        return listAnswer({core::Value(core::Dictionary{{"model", "instance"},
                                                        {"id_type", 1},
                                                        {"name", "Brivo Actu"},
                                                        {"sub_domain", "fr"},
                                                        {"domain", "brivo.test"},
                                                        {"items", items}})},
                          "instances");
    };
    std::string thousands = listingOf(2000);
    // 2000 themas stay under the listing's bound and are all read.
    ASSERT_LT(thousands.size(), BCClient::InstanceListingMaximumBodySize);
    server.answer("/actu/mobile/arbo/", json(thousands));
    Result read = run([&](auto done) { client->listInstance(done); });
    ASSERT_FALSE(read.error) << read.error->description();
    ASSERT_EQ(read.value.count(), 1u);
    EXPECT_EQ(read.value[std::size_t{0}].objectAs<BCInstance>()->themaSet().size(), 2000u);

    std::string huge = listingOf(10000);
    // 10000 themas go past the bound.
    ASSERT_GT(huge.size(), BCClient::InstanceListingMaximumBodySize);
    server.answer("/actu/mobile/arbo/", json(huge));
    Result refused = run([&](auto done) { client->listInstance(done); });
    ASSERT_TRUE(refused.error);
    EXPECT_TRUE(refused.error->is(net::URLErrorDomain, net::URLErrorDataLengthExceedsMaximum))
        << refused.error->description();
    EXPECT_TRUE(refused.value.isNilOrNull());
    // The refused listing leaves the one instance and 2000 themas of the first read in the store.
    EXPECT_EQ(fetch("Instance").size(), 1u);
    EXPECT_EQ(fetch("Thema").size(), 2000u);
}

// The server chooses the models of nested items: one the mapper does not know
// ("nosuch") or one of another entity than the relationship's ("diz", a
// comment among an instance's themas) is skipped with one log line, and the
// rest of the answer lands.
TEST_F(NewsClientReads, ANestedItemOfAnUnknownOrWrongModelIsSkippedAndTheRestLands) {
    for (const char* model : {"nosuch", "diz"}) {
        SCOPED_TRACE(model);
        // The model under test is spliced into the first nested item; the second is a valid thema
        // 11.
        std::string answer = R"({"errno_tab":{"sess":{"errno":1}},"root_tab":{"instances":{"1":{"model":"instance",)"
                             R"("id_type":1,"name":"Brivo","items":[{"model":")" +
                             std::string(model) +
                             R"(","id_type":10},{"model":"thema","id_type":11,"name":"Jazz"}]}}}})";
        server.answer("/actu/mobile/arbo/", json(answer));
        testsupport::LogCapture log;
        Result result = run([&](auto done) { client->listInstance(done); });
        ASSERT_FALSE(result.error) << result.error->description();
        ASSERT_EQ(result.value.count(), 1u);
        auto instance = result.value[std::size_t{0}].objectAs<BCInstance>();
        ASSERT_TRUE(instance);
        ASSERT_EQ(instance->themaSet().size(), 1u);
        // Only thema 11 is kept, and its identifier is the text "11" although the answer sends a
        // number.
        EXPECT_EQ(instance->themaSet().front()->identifier(), "11");
        // Exactly one log line is written for the skipped item.
        EXPECT_EQ(log.count("skipping a nested"), 1u) << log.text();
        // The "diz" item among the themas is not stored as a comment.
        EXPECT_TRUE(fetch("Comment").empty());
    }
}

TEST_F(NewsClientReads, AHostTheDataLeavesEmptyEndsWithAnErrorAndNoRequest) {
    // No host is given and none can be derived, so the read ends with the missing-host error.
    Result result = run([&](auto done) { client->listLatestArticlesFromHostname(std::nullopt, {}, done); });
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->is(BCClientErrorDomain, BCClientErrorMissingHost));
    Result search = run([&](auto done) { client->searchArticlesWithSearchPattern("x", std::nullopt, {}, done); });
    EXPECT_TRUE(search.error && search.error->is(BCClientErrorDomain, BCClientErrorMissingHost));
    // Neither call reaches the server.
    EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
