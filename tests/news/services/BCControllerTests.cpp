// The news controllers: the paged list (pages of 15), every list's entity,
// predicates, sort order and request, the reader's own feed, the searches,
// the lists that cannot start, the article and dossier controllers and the
// local thema and instance lists.
#include <gtest/gtest.h>

#include <thread>

#include "news/services/service/BCAccountType.h"
#include "news/services/model/BCArticle.h"
#include "news/services/lists/BCArticleCommentsRemoteArrayController.h"
#include "news/services/lists/BCArticleRemoteObjectController.h"
#include "news/services/model/BCDossier.h"
#include "news/services/lists/BCDossierArticlesRemoteArrayController.h"
#include "news/services/lists/BCDossierRemoteObjectController.h"
#include "news/services/model/BCInstance.h"
#include "news/services/lists/BCInstanceRemoteArrayController.h"
#include "news/services/lists/BCInstancesArrayController.h"
#include "news/services/lists/BCLatestArticlesRemoteArrayController.h"
#include "news/services/lists/BCMyArticlesRemoteArrayController.h"
#include "news/services/lists/BCSearchArticlesRemoteArrayController.h"
#include "news/services/lists/BCSearchDossiersRemoteArrayController.h"
#include "news/services/model/BCThema.h"
#include "news/services/lists/BCThemaArticlesRemoteArrayController.h"
#include "news/services/lists/BCThemasArrayController.h"
#include "news/services/lists/BCUnreadArticlesRemoteArrayController.h"
#include "news/services/model/BCUser.h"
#include "news/services/lists/BCUserDossiersRemoteArrayController.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

using namespace newstest;

namespace {

// Builds an instance item shaped like a decoded list answer, with its themas nested under "items".
// An empty subDomain leaves the instance without a host of its own, which the missing-host case
// relies on.
core::Value instanceItem(int identifier, const std::string& subDomain, const core::Array& themas) {
    return core::Value(core::Dictionary{{"model", "instance"},
                                        {"id_type", identifier},
                                        {"name", "Instance " + std::to_string(identifier)},
                                        {"sub_domain", subDomain},
                                        {"domain", "brivo.test"},
                                        {"items", themas}});
}

// Builds a thema item whose "order" is the first arrangement key of the local thema list, with the
// name as the tie-break. For example, orders 1, 2, 2 named Z, A, B arrange as Z, A, B.
core::Value themaItem(int identifier, int order, const std::string& name) {
    return core::Value(core::Dictionary{{"model", "thema"}, {"id_type", identifier}, {"name", name}, {"order", order}});
}

// Gives count article items with consecutive identifiers starting at first, all sharing one date
// and the dossier given. For example, articles(16, 14) gives identifiers 16 to 29, the short
// second page of the paging test.
core::Array articles(int first, int count, int dossier = 501) {
    core::Array items;
    for (int i = 0; i < count; ++i) items.push_back(articleItem(first + i, "2015-06-01 10:00:00", 10, dossier));
    return items;
}

// Fixture adding a blocking list helper, a stored pair of instances with one of their themas, and
// a filter over the fixture server's recorded requests.
class NewsControllers : public NewsClientTest {
protected:
    // Records the single completion of a listing; called stays false until it runs, and list waits
    // on it.
    struct Listed {
        bool called = false;
        bool success = false;
        core::ErrorPtr error;
    };
    // Starts the listing, expects the start to be accepted, and runs the loop until the completion
    // has set called. It then drains the main loop so work queued after the completion lands
    // before the caller checks arranged objects. A listing that ends with an error still counts as
    // started here, which the missing-subject test relies on.
    Listed list(const core::Ref<HSRemoteArrayController>& controller) {
        Listed listed;
        bool started = controller->listObjectsWithCompletionBlock([&](bool success, core::ErrorPtr error) {
            listed = {true, success, error};
        });
        EXPECT_TRUE(started);
        EXPECT_TRUE(testsupport::runUntil([&] { return listed.called; }));
        testsupport::drainMainLoop();
        return listed;
    }

    // Two instances: 1 on fr.brivo.test with themas 10 (order 2, "B"), 11
    // (order 1, "Z") and 12 (order 2, "A"); 2 on a host the data leaves
    // empty, with thema 20.
    void storeInstances() {
        // The arbo answer lists both instances under "instances"; listing them stores the
        // instances and their nested themas in the news context, where the thema fetch below finds
        // them.
        server.answer("/actu/mobile/arbo/",
                      json(listAnswer(
                          {instanceItem(1, "fr", {themaItem(10, 2, "B"), themaItem(11, 1, "Z"), themaItem(12, 2, "A")}),
                           instanceItem(2, "", {themaItem(20, 1, "Other")})},
                          "instances")));
        auto controller = BCInstanceRemoteArrayController::create();
        ASSERT_TRUE(list(controller).success);
        // The instance list sorts by identifier ascending, so instance 1 sits at index 0 and the
        // hostless instance 2 at index 1.
        ASSERT_EQ(controller->arrangedObjects().size(), 2u);
        instance = controller->arrangedObjects()[0].objectAs<BCInstance>();
        bareInstance = controller->arrangedObjects()[1].objectAs<BCInstance>();
        // The identifier is compared as text; if several themas matched, the last one would be
        // kept.
        for (const auto& object : fetch("Thema", "identifier == '10'"))
            thema = std::dynamic_pointer_cast<BCThema>(object);
        // Clearing here means each test counts only its own requests, not the arbo read.
        server.clearRequests();
    }

    // Matches on the path alone, so requests that differ only by query, such as two pages of one
    // list, are all returned.
    std::vector<testsupport::FixtureServer::Request> requestsFor(const std::string& path) {
        std::vector<testsupport::FixtureServer::Request> found;
        for (const auto& request : server.requests())
            if (request.path == path) found.push_back(request);
        return found;
    }

    // Set only by storeInstances; tests that skip it see these as null.
    core::Ref<BCInstance> instance;
    core::Ref<BCInstance> bareInstance;
    core::Ref<BCThema> thema;
};

TEST_F(NewsControllers, APagedListReadsPagesOf15UntilAShortPage) {
    storeInstances();
    auto controller = BCThemaArticlesRemoteArrayController::create(thema);
    // A new paged list starts at location 0 with a length of 15.
    EXPECT_EQ(controller->range().location, 0u);
    EXPECT_EQ(controller->range().length, 15u);

    server.answer("/actu/mobile/get_fil.json", json(dataAnswer(articles(1, 15, 501))));
    ASSERT_TRUE(list(controller).success);
    EXPECT_FALSE(controller->hasRetrievedAll());
    auto first = requestsFor("/actu/mobile/get_fil.json");
    ASSERT_EQ(first.size(), 1u);
    // The query carries the thema, the range length as "a" and its location as "de". The request
    // goes to the host built from the instance's sub-domain.
    EXPECT_EQ(first[0].query, "id_thema=10&a=15&de=0&v=2");
    EXPECT_EQ(first[0].header("Host"), "fr.brivo.test");

    // setNextRange moves the location by the length, from 0 to 15, as the second query's "de=15"
    // shows. The 14 articles are fewer than 15, so they end the paging, and pages are appended: 15
    // plus 14 gives 29.
    controller->setNextRange();
    server.clearRequests();
    server.answer("/actu/mobile/get_fil.json", json(dataAnswer(articles(16, 14, 501))));
    ASSERT_TRUE(list(controller).success);
    EXPECT_EQ(requestsFor("/actu/mobile/get_fil.json").at(0).query, "id_thema=10&a=15&de=15&v=2");
    EXPECT_TRUE(controller->hasRetrievedAll());
    EXPECT_EQ(controller->contentArray().size(), 29u);
    EXPECT_EQ(controller->arrangedObjects().size(), 29u);

    // resetRange puts the location back to 0 and clears the end flag. The empty answer to this
    // first page then replaces the content rather than being appended, which leaves it empty.
    controller->resetRange();
    EXPECT_FALSE(controller->hasRetrievedAll());
    EXPECT_EQ(controller->range().location, 0u);
    server.answer("/actu/mobile/get_fil.json", json(dataAnswer({})));
    ASSERT_TRUE(list(controller).success);
    EXPECT_TRUE(controller->hasRetrievedAll());
    EXPECT_TRUE(controller->contentArray().empty());
}

// A server that answers the same 15 articles whatever the offset: the second
// page brings nothing new, is not appended and ends the paging.
TEST_F(NewsControllers, AServerAnsweringTheSamePageForEverEndsThePaging) {
    storeInstances();
    auto controller = BCThemaArticlesRemoteArrayController::create(thema);
    server.answer("/actu/mobile/get_fil.json", json(dataAnswer(articles(1, 15, 501))));
    server.clearRequests();
    // The loop is capped at 20 listings, so a paging that never ends fails the page count below
    // instead of looping on.
    int pages = 0;
    do {
        // Each listing after the first asks for the next range.
        if (pages > 0) controller->setNextRange();
        ASSERT_TRUE(list(controller).success);
        ++pages;
    } while (!controller->hasRetrievedAll() && pages < 20);
    EXPECT_EQ(pages, 2) << "the first page, then one that brings nothing new";
    EXPECT_EQ(requestsFor("/actu/mobile/get_fil.json").size(), 2u);
    EXPECT_EQ(controller->contentArray().size(), 15u) << "every article once";
    EXPECT_EQ(controller->arrangedObjects().size(), 15u);
}

TEST_F(NewsControllers, EachListHasItsEntityPredicatesAndSortOrder) {
    storeInstances();
    // Logging in provides the current user that the user-bound lists need.
    ASSERT_TRUE(login().success);
    auto user = BCUser::currentUser();
    auto dossier = BCDossier::dossierWithIdentifier(core::Value("501"), newsContext());
    // The dossier is looked up in the context first and read through the client only when it is
    // not already stored, so the test holds whether or not the login stored it.
    if (!dossier) {
        server.answer("/world/api/get_info", json(envelope(dossierItem(501), core::Value(1), "world")));
        // run waits for the client call to complete and hands back its value, cast here to a
        // BCDossier.
        dossier = run([&](auto done) {
                      client->readDossier(core::Value("501"), std::nullopt, done);
                  }).value.objectAs<BCDossier>();
    }
    server.answer("/actu/mobile/get_article/", json(envelope(articleItem(101), core::Value(1), "article")));
    auto article =
        run([&](auto done) { client->readArticle(core::Value(101), std::nullopt, done); }).value.objectAs<BCArticle>();
    ASSERT_TRUE(user && dossier && article && thema && instance);
    // One row per controller, holding the entity it lists, the predicate text expected for both
    // its filter and its fetch, and its single sort key with direction and selection behaviour.
    struct Case {
        const char* name;
        core::Ref<HSArrayController> controller;
        std::string entity;
        std::string filter;  // empty: none
        std::string sortKey;
        bool ascending;
        bool preservesSelection;
    };
    auto articleText = core::Value(article).description();
    // Expected predicates are built from the same format and compared as printed text, so only
    // their text form must match. Without a user, the own feed expects "dossier.user != nil". The
    // four rows with an empty filter expect no predicate at all.
    std::vector<Case> cases{
        {"dossier articles", BCDossierArticlesRemoteArrayController::create(dossier), "Article",
         store::Predicate::withFormat("dossier == %@", {core::Value(dossier)})->predicateFormat(), "publishedDate",
         false, false},
        {"thema articles", BCThemaArticlesRemoteArrayController::create(thema), "Article",
         store::Predicate::withFormat("thema == %@", {core::Value(thema)})->predicateFormat(), "publishedDate", false,
         false},
        {"my feed", BCMyArticlesRemoteArrayController::create(user), "Article",
         store::Predicate::withFormat("dossier.user == %@", {core::Value(user)})->predicateFormat(), "publishedDate",
         false, true},
        {"my feed, nobody", BCMyArticlesRemoteArrayController::create(nullptr), "Article", "dossier.user != nil",
         "publishedDate", false, true},
        {"unread", BCUnreadArticlesRemoteArrayController::create(user), "Article",
         store::Predicate::withFormat("read == NO AND dossier.user == %@", {core::Value(user)})->predicateFormat(),
         "identifier", true, true},
        {"latest", BCLatestArticlesRemoteArrayController::create(instance), "Article", "", "publishedDate", true, true},
        {"article search", BCSearchArticlesRemoteArrayController::create(instance), "Article", "", "publishedDate",
         false, true},
        {"dossier search", BCSearchDossiersRemoteArrayController::create(instance), "Dossier", "", "weight", false,
         true},
        {"comments", BCArticleCommentsRemoteArrayController::create(article), "Comment",
         store::Predicate::withFormat("article == %@", {core::Value(article)})->predicateFormat(), "publishedDate",
         false, false},
        {"instances", BCInstanceRemoteArrayController::create(), "Instance", "", "identifier", true, true},
        {"user dossiers", BCUserDossiersRemoteArrayController::create(user), "Dossier",
         store::Predicate::withFormat("user == %@", {core::Value(user)})->predicateFormat(), "identifier", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.controller->entityName(), c.entity) << c.name;
        // A missing predicate prints as the empty text, which matches the rows that expect none.
        std::string filter = c.controller->filterPredicate() ? c.controller->filterPredicate()->predicateFormat() : "";
        std::string fetchFilter =
            c.controller->fetchPredicate() ? c.controller->fetchPredicate()->predicateFormat() : "";
        EXPECT_EQ(filter, c.filter) << c.name;
        EXPECT_EQ(fetchFilter, c.filter) << c.name;
        // Exactly one sort descriptor is required before its key and direction are read.
        ASSERT_EQ(c.controller->sortDescriptors().size(), 1u) << c.name;
        EXPECT_EQ(c.controller->sortDescriptors()[0].key(), c.sortKey) << c.name;
        EXPECT_EQ(c.controller->sortDescriptors()[0].ascending(), c.ascending) << c.name;
        EXPECT_TRUE(c.controller->automaticallyRearrangesObjects()) << c.name;
        EXPECT_EQ(c.controller->preservesSelection(), c.preservesSelection) << c.name;
        EXPECT_EQ(c.controller->managedObjectContext(), newsContext()) << c.name;
    }
}

TEST_F(NewsControllers, ACommentListFollowsANewArticleOnly) {
    server.answer("/actu/mobile/get_article/", json(envelope(articleItem(101), core::Value(1), "article")));
    auto first =
        run([&](auto done) { client->readArticle(core::Value(101), std::nullopt, done); }).value.objectAs<BCArticle>();
    server.answer("/actu/mobile/get_article/", json(envelope(articleItem(102), core::Value(1), "article")));
    auto second =
        run([&](auto done) { client->readArticle(core::Value(102), std::nullopt, done); }).value.objectAs<BCArticle>();
    auto controller = BCArticleCommentsRemoteArrayController::create(first);
    auto before = controller->filterPredicate();
    // Setting the same article keeps the very same predicate object, compared here as a pointer; a
    // different article replaces it.
    controller->setArticle(first);
    EXPECT_EQ(controller->filterPredicate(), before);
    controller->setArticle(second);
    EXPECT_NE(controller->filterPredicate(), before);
    // After the change, the fetch predicate prints the same as the new filter.
    EXPECT_EQ(controller->fetchPredicate()->predicateFormat(), controller->filterPredicate()->predicateFormat());
    // A null article clears both predicates instead of leaving the old article's in place.
    controller->setArticle(nullptr);
    EXPECT_FALSE(controller->filterPredicate());
    EXPECT_FALSE(controller->fetchPredicate());
}

TEST_F(NewsControllers, ListsAskTheirHostsAndTheDossierListFallsBackToTheClientsHost) {
    storeInstances();
    // Dossier 502 belongs to thema 20, whose instance has no host.
    server.answer("/world/api/get_info", json(envelope(dossierItem(502, 1, 20), core::Value(1), "world")));
    auto dossier = run([&](auto done) {
                       client->readDossier(core::Value("502"), std::nullopt, done);
                   }).value.objectAs<BCDossier>();
    // The dossier's identifier goes in the path, so the query keeps only the range. The host is
    // the one without an instance sub-domain, because the dossier's instance has none.
    server.answer("/actu/mobile/get_fil.json/argv/id_world_index/502", json(dataAnswer(articles(1, 3, 502))));
    auto controller = BCDossierArticlesRemoteArrayController::create(dossier);
    ASSERT_TRUE(list(controller).success);
    auto requests = requestsFor("/actu/mobile/get_fil.json/argv/id_world_index/502");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Host"), "www.brivo.test");
    EXPECT_EQ(requests[0].query, "a=15&de=0&v=2");
    EXPECT_EQ(controller->arrangedObjects().size(), 3u);

    // The latest articles of the instance without host end with an error,
    // without a request; those of the other arrange the oldest first.
    server.clearRequests();
    // For the hostless instance, the listing fails with BCClientErrorMissingHost before any
    // request is sent, as the zero count shows.
    Listed bare = list(BCLatestArticlesRemoteArrayController::create(bareInstance));
    EXPECT_FALSE(bare.success);
    EXPECT_TRUE(bare.error && bare.error->is(BCClientErrorDomain, BCClientErrorMissingHost));
    EXPECT_EQ(server.requestCount(), 0u);
    // Article 201 is a day newer than 202; the latest list sorts by published date ascending, so
    // 202 comes first.
    server.answer("/actu/mobile/get_fil.json",
                  json(dataAnswer({articleItem(201, "2015-06-02 10:00:00"), articleItem(202, "2015-06-01 10:00:00")})));
    auto latest = BCLatestArticlesRemoteArrayController::create(instance);
    ASSERT_TRUE(list(latest).success);
    EXPECT_EQ(requestsFor("/actu/mobile/get_fil.json").at(0).header("Host"), "fr.brivo.test");
    ASSERT_GE(latest->arrangedObjects().size(), 2u);
    EXPECT_EQ(latest->arrangedObjects()[0].objectAs<BCArticle>()->identifier(), core::Value(202));
}

TEST_F(NewsControllers, ListsWithoutTheirSubjectEndWithAnError) {
    // Each controller is given no subject. list still expects each start to be accepted, so the
    // failure must arrive through the completion as BCClientErrorMissingSubject.
    std::vector<core::Ref<HSRemoteArrayController>> controllers{
        BCDossierArticlesRemoteArrayController::create(nullptr),
        BCThemaArticlesRemoteArrayController::create(nullptr),
        BCArticleCommentsRemoteArrayController::create(nullptr),
        BCLatestArticlesRemoteArrayController::create(nullptr),
        BCSearchArticlesRemoteArrayController::create(nullptr, std::string("x")),
        BCUserDossiersRemoteArrayController::create(nullptr),
    };
    for (const auto& controller : controllers) {
        Listed listed = list(controller);
        // The controller's class name labels which one failed.
        EXPECT_FALSE(listed.success) << controller->objectClass().name();
        EXPECT_TRUE(listed.error && listed.error->is(BCClientErrorDomain, BCClientErrorMissingSubject))
            << controller->objectClass().name();
    }
    // None of the six listings sent a request.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(NewsControllers, TheOwnFeedListsTheFollowedDossiersThenTheirArticles) {
    ASSERT_TRUE(login().success);
    auto user = BCUser::currentUser();
    // The own feed reads the followed dossiers first, then fetches their articles in a single
    // request.
    auto feed = BCMyArticlesRemoteArrayController::create(user);

    // Following nothing: one request, an empty list, a success.
    server.clearRequests();
    server.answer("/like/api/get_membre_world.json", json(listAnswer({})));
    Listed nothing = list(feed);
    EXPECT_TRUE(nothing.success);
    // Only the dossiers request is sent, because with no dossier there is no article request.
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(feed->arrangedObjects().empty());

    // The dossiers' read fails: its error, and no article request.
    server.clearRequests();
    // An HTTP 500 on the dossiers read ends the listing with an error whose code is that status,
    // and the article read is never started.
    server.answer("/like/api/get_membre_world.json", json("{}", 500));
    Listed failed = list(feed);
    EXPECT_FALSE(failed.success);
    EXPECT_TRUE(failed.error && failed.error->code() == 500);
    EXPECT_EQ(server.requestCount(), 1u);

    server.clearRequests();
    server.answer("/like/api/get_membre_world.json", json(listAnswer({dossierItem(501), dossierItem(502)})));
    // With dossiers 501 and 502 followed, the article request puts both identifiers into its path,
    // joined by a comma.
    server.answer("/actu/mobile/get_fil.json/argv/id_world_index/501,502", json(dataAnswer(articles(1, 2, 501))));
    Listed listed = list(feed);
    EXPECT_TRUE(listed.success) << (listed.error ? listed.error->description() : "");
    auto requests = requestsFor("/actu/mobile/get_fil.json/argv/id_world_index/501,502");
    ASSERT_EQ(requests.size(), 1u);
    // The article request goes to the host without an instance sub-domain.
    EXPECT_EQ(requests[0].header("Host"), "www.brivo.test");
    EXPECT_EQ(feed->arrangedObjects().size(), 2u);

    // The unread list asks for the followed dossiers' unread articles and
    // arranges only those.
    server.answer("/actu/mobile/get_fil.json/argv/id_world_index/501,502/unread/1/",
                  json(dataAnswer({articleItem(1, "2015-06-01 10:00:00", 10, 501)})));
    // Article 2 was stored by the feed read above. Marking it read leaves article 1 as the only
    // one that the unread predicate, read == NO for the user's dossiers, keeps.
    auto article2 = BCArticle::articleWithIdentifier(core::Value(2), newsContext());
    article2->setRead(true);
    auto unread = BCUnreadArticlesRemoteArrayController::create(user);
    ASSERT_TRUE(list(unread).success);
    // This extra fetch reloads the list from the context under its fetch predicate before the
    // count is checked.
    unread->fetch();
    ASSERT_EQ(unread->arrangedObjects().size(), 1u);
    EXPECT_EQ(unread->arrangedObjects()[0].objectAs<BCArticle>()->identifier(), core::Value(1));
}

TEST_F(NewsControllers, SearchesListNothingForAnEmptyQueryAndEmptyOnANewOne) {
    storeInstances();
    auto search = BCSearchArticlesRemoteArrayController::create(instance);
    // With no query, the listing succeeds at once with nothing listed and no request.
    Listed empty = list(search);
    EXPECT_TRUE(empty.success);
    EXPECT_EQ(server.requestCount(), 0u);

    server.answer("/actu/mobile/search/", json(dataAnswer(articles(1, 2))));
    search->setQuery(std::string("rock & roll"));
    ASSERT_TRUE(list(search).success);
    ASSERT_EQ(search->arrangedObjects().size(), 2u);
    // The query is percent-encoded, the space as %20 and the ampersand as %26, and it comes ahead
    // of the range.
    EXPECT_EQ(requestsFor("/actu/mobile/search/").at(0).query, "q=rock%20%26%20roll&a=15&de=0&v=2");
    // Setting a query again, even the same text, empties the content until the next listing.
    search->setQuery(std::string("rock & roll"));
    EXPECT_TRUE(search->contentArray().empty());

    server.answer("/world/api/search_and_sort_by_interest.json/",
                  json(listAnswer({dossierItem(501, 1), dossierItem(502, 9)})));
    // The dossier search takes its query at creation, and its request carries no "v" parameter,
    // unlike the article lists.
    auto dossiers = BCSearchDossiersRemoteArrayController::create(instance, std::string("festival"));
    ASSERT_TRUE(list(dossiers).success);
    EXPECT_EQ(requestsFor("/world/api/search_and_sort_by_interest.json/").at(0).query, "search=festival&a=15&de=0");
    ASSERT_EQ(dossiers->arrangedObjects().size(), 2u);
    // Sorted by weight descending, dossier 502 is expected first.
    EXPECT_EQ(dossiers->arrangedObjects()[0].objectAs<BCDossier>()->identifier(), "502");
}

TEST_F(NewsControllers, ArticleAndDossierControllersReadByIdentifier) {
    server.answer("/actu/mobile/get_article/", json(envelope(articleItem(101), core::Value(1), "article")));
    // The article controller reads by identifier on the host it is given.
    auto controller = BCArticleRemoteObjectController::create(core::Value(101), instanceHost());
    bool done = false;
    // The call returns true when a read is started, and the completion reports whether the object
    // was found.
    ASSERT_TRUE(controller->readObjectWithCompletionBlock([&](bool found, core::ErrorPtr error) {
        EXPECT_TRUE(found);
        EXPECT_FALSE(error);
        done = true;
    }));
    ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
    EXPECT_EQ(controller->content().objectAs<BCArticle>()->identifier(), core::Value(101));
    EXPECT_EQ(server.requests().at(0).header("Host"), "fr.brivo.test");
    EXPECT_EQ(server.requests().at(0).query, "id_article=101");

    // A new identifier changes what is read, not what the fetch finds.
    server.answer("/actu/mobile/get_article/", json(envelope(articleItem(102), core::Value(1), "article")));
    controller->setArticleIdentifier(core::Value(102));
    done = false;
    controller->readObjectWithCompletionBlock([&](bool, core::ErrorPtr) { done = true; });
    ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
    EXPECT_EQ(server.requests().back().query, "id_article=102");
    controller->fetch();
    EXPECT_EQ(controller->content().objectAs<BCArticle>()->identifier(), core::Value(101));

    // Without an identifier nothing is read and nothing completes.
    auto none = BCArticleRemoteObjectController::create(core::Value(), std::nullopt);
    bool called = false;
    // With no identifier the call returns false. The main loop is then drained so that a late
    // completion would still be caught.
    EXPECT_FALSE(none->readObjectWithCompletionBlock([&](bool, core::ErrorPtr) { called = true; }));
    testsupport::drainMainLoop();
    EXPECT_FALSE(called);

    server.answer("/world/api/get_info", json(envelope(dossierItem(501), core::Value(1), "world")));
    // With no host given, the dossier read goes to the host without an instance sub-domain.
    auto dossier = BCDossierRemoteObjectController::create("501", std::nullopt);
    done = false;
    dossier->readObjectWithCompletionBlock([&](bool found, core::ErrorPtr) {
        EXPECT_TRUE(found);
        done = true;
    });
    ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
    EXPECT_EQ(server.requests().back().header("Host"), "www.brivo.test");
    EXPECT_EQ(dossier->content().objectAs<BCDossier>()->identifier(), "501");
    // An empty identifier is refused the same way, so the null completion is never called.
    EXPECT_FALSE(BCDossierRemoteObjectController::create("", std::nullopt)->readObjectWithCompletionBlock(nullptr));
}

TEST_F(NewsControllers, AFailedSaveBeforeAReadIsLoggedAndTheReadGoesOn) {
    server.answer("/actu/mobile/get_article/", json(envelope(articleItem(101), core::Value(1), "article")));
    auto controller = BCArticleRemoteObjectController::create(core::Value(101), std::nullopt);
    // A new article without its identifier cannot be saved.
    controller->setContent(core::Value(newsContext()->insertNewObject("Article")));
    // Log output from here on is collected so the failed-save message can be counted.
    testsupport::LogCapture log;
    bool done = false;
    ASSERT_TRUE(controller->readObjectWithCompletionBlock([&](bool, core::ErrorPtr) { done = true; }));
    ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
    // The failed save is logged once, and the read is still sent: one request in all.
    EXPECT_EQ(log.count("failed to save prior remote read"), 1u) << log.text();
    EXPECT_EQ(server.requestCount(), 1u);

    // A saved content, or none that is stored, is not saved before a read.
    auto saved = BCArticleRemoteObjectController::create(core::Value(101), std::nullopt);
    // fetch loads article 101, stored by the earlier read, so this content is already saved.
    saved->fetch();
    ASSERT_TRUE(saved->content().objectAs<BCArticle>());
    auto plain = BCArticleRemoteObjectController::create(core::Value(101), std::nullopt);
    // A plain text content is not a stored object, so there is nothing to save before the read.
    plain->setContent(core::Value("not stored"));
    for (const auto& reader : {saved, plain}) {
        log.clear();
        done = false;
        ASSERT_TRUE(reader->readObjectWithCompletionBlock([&](bool, core::ErrorPtr) { done = true; }));
        ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
        EXPECT_EQ(log.count("failed to save prior remote read"), 0u) << log.text();
    }
}

TEST_F(NewsControllers, LocalListsArrangeStoredThemasAndInstances) {
    storeInstances();
    auto themas = BCThemasArrayController::create(instance);
    themas->fetch();
    // The fetch loads every thema; the filter keeps the instance's, by order then name.
    EXPECT_GE(themas->contentArray().size(), 4u);
    std::vector<std::string> names;
    for (const auto& object : themas->arrangedObjects()) names.push_back(object.objectAs<BCThema>()->name());
    // Instance 1's themas B, Z and A have orders 2, 1 and 2. Order 1 puts Z first, then the two of
    // order 2 follow by name, A before B.
    EXPECT_EQ(names, (std::vector<std::string>{"Z", "A", "B"}));

    // The instance list is read from the context alone, sorted by identifier, and sends no
    // request.
    auto instances = BCInstancesArrayController::create();
    instances->fetch();
    ASSERT_EQ(instances->arrangedObjects().size(), 2u);
    EXPECT_EQ(instances->arrangedObjects()[0].objectAs<BCInstance>()->identifier(), core::Value(1));
    EXPECT_EQ(server.requestCount(), 0u);
}

// ---- the thread rule ----------------------------------------------------------------------

using NewsServicesDeathTest = NewsControllers;

// EXPECT_DEATH runs each statement in a child process. Calling from a thread other than the one
// that made the object must stop that process with a message matching misuse. The suite name ends
// in DeathTest, which gtest uses to run these before its other tests.
TEST_F(NewsServicesDeathTest, TheClientAccountTypeAndListsStopWhenUsedFromAnotherThread) {
    // The pattern accepts any thread numbers and any text between them.
    const char* misuse = "used on thread [0-9]+.*, but it belongs to thread [0-9]+";
    EXPECT_DEATH(std::thread([&] { client->listInstance(nullptr); }).join(), misuse);
    EXPECT_DEATH(std::thread([&] { (void)client->isLoggedIn(); }).join(), misuse);
    auto type = std::make_shared<BCAccountType>();
    EXPECT_DEATH(std::thread([&] { type->checkAccessToAccount(nullptr, nullptr); }).join(), misuse);
    auto comments = BCArticleCommentsRemoteArrayController::create(nullptr);
    EXPECT_DEATH(std::thread([&] { comments->setArticle(nullptr); }).join(), misuse);
    // Made with make_shared rather than create, this controller is still bound to the thread that
    // made it.
    auto article = std::make_shared<BCArticleRemoteObjectController>();
    EXPECT_DEATH(std::thread([&] { article->setArticleIdentifier(core::Value(1)); }).join(), misuse);
}

}  // namespace
