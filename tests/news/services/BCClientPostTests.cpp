// The news web client's posts: each one's path, host and form fields, the
// store change that follows a success, and the answers that are failures
// (an HTTP error, a refusal in the status entry, an answer without status).
#include <gtest/gtest.h>

#include "news/services/model/BCArticle.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCUser.h"
#include "platform/net/HTTPFetcher.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/RunLoopDrivers.h"

using namespace newstest;

namespace {

class NewsClientPosts : public NewsClientTest {
protected:
    // A stored article 101 and dossier 501.
    void storeSamples() {
        // The article and dossier are put into the store by the client's own reads, so the objects
        // that later posts are expected to change are the same ones those reads stored.
        server.answer("/actu/mobile/get_article/", json(envelope(articleItem(101), core::Value(1), "article")));
        server.answer("/world/api/get_info", json(envelope(dossierItem(501), core::Value(1), "world")));
        // run drives the asynchronous read until its completion fires; objectAs gives null if the
        // value is not an article, which the assertion below catches.
        article = run([&](auto done) {
                      client->readArticle(core::Value(101), std::nullopt, done);
                  }).value.objectAs<BCArticle>();
        dossier = run([&](auto done) {
                      client->readDossier(core::Value("501"), std::nullopt, done);
                  }).value.objectAs<BCDossier>();
        // An ASSERT inside this void helper only returns from storeSamples, so a test calling it
        // goes on running with null samples and fails later on them.
        ASSERT_TRUE(article && dossier);
        // Dropping the record of the two reads leaves only the posts' requests for onlyRequest and
        // requestCount to see.
        server.clearRequests();
    }

    // The one request the server got for `path`.
    testsupport::FixtureServer::Request onlyRequest(const std::string& path) {
        // Every recorded request is filtered by path, so requests to other paths are ignored
        // rather than counted.
        std::vector<testsupport::FixtureServer::Request> found;
        for (const auto& request : server.requests())
            if (request.path == path) found.push_back(request);
        // Zero or several matches fail the test but still return, so the checks after the call
        // report what they found.
        EXPECT_EQ(found.size(), 1u) << path;
        // With no match, an empty Request is returned so the caller's checks fail on empty fields
        // instead of reading an element that is not there.
        return found.empty() ? testsupport::FixtureServer::Request{} : found.front();
    }

    // Set by storeSamples; the tests read these same references after a post to see the store
    // change.
    core::Ref<BCArticle> article;
    core::Ref<BCDossier> dossier;
};

TEST_F(NewsClientPosts, EachPostSendsItsFieldsToItsHostWithTheSession) {
    ASSERT_TRUE(login().success);
    storeSamples();
    // Each case pairs a client call with the path it must post to, the host it must reach, the
    // form fields it must send, and the entry its answer reports status under.
    struct Case {
        std::function<void(BCClient::PostCompletion)> operation;
        std::string path;
        std::string host;
        core::Dictionary fields;
        std::string entry;  // the status entry of the answer
    };
    auto fr = instanceHost();
    std::vector<Case> cases{
        {[&](auto done) { client->setArticleAsRead(core::Value(101), fr, done); },
         "/article/tam/mark_read/argv/",
         "fr.brivo.test",
         {{"id_article", "101"}},
         "sess"},
        {[&](auto done) { client->setDossierAsRead("501", fr, done); },
         "/dossier/tam/mark_read/argv/",
         "fr.brivo.test",
         {{"id_world_index", "501"}},
         "sess"},
        {[&](auto done) { client->addDossier("501", done); },
         "/like/api/add",
         "www.brivo.test",
         {{"id_type", "501"}, {"type", "world"}},
         "sess"},
        {[&](auto done) { client->removeDossier("501", done); },
         "/like/api/delete",
         "www.brivo.test",
         {{"id_type", "501"}, {"type", "world"}},
         "sess"},
        {[&](auto done) { client->postComment("Bravo & merci", core::Value(101), fr, done); },
         "/diz/api/post/",
         "fr.brivo.test",
         {{"id_type", "101"}, {"type", "article"}, {"texte", "Bravo & merci"}},
         "sess"},
        {[&](auto done) { client->checkLoginAvailable("new reader", done); },
         "/inscription/fast/check_login",
         "www.brivo.test",
         {{"login", "new reader"}},
         "check_login"},
        {[&](auto done) { client->updatePassword("old", "n&w", done); },
         "/profil/custom/update_password",
         "www.brivo.test",
         {{"old_pass", "old"}, {"new_pass", "n&w"}},
         "profil_password_update"},
        {[&](auto done) {
             // A number given as a field is sent as text: 12 must come back from the body as "12".
             client->createAccount({{"insc_login", "max"}, {"insc_jour", 12}}, done);
         },
         "/inscription/fast/add.json/",
         "www.brivo.test",
         {{"insc_login", "max"}, {"insc_jour", "12"}},
         "inscription_post"},
        {[&](auto done) { client->removeAccountCompletion(done); },
         "/profil/custom/delete_me",
         "www.brivo.test",
         {{"confirm", "TRUE"}},
         "profil_delete"},
        {[&](auto done) { client->resetPassword("lea@example.org", done); },
         "/login/api/password_lost.json/",
         "www.brivo.test",
         {{"login", "lea@example.org"}},
         "password_lost"},
    };
    // Each case clears the record and sets its own answer, so one case's request cannot satisfy
    // another case's checks.
    for (const Case& c : cases) {
        server.clearRequests();
        // The answer reports status 0 under the case's own entry, and every case expects the
        // client to take that as success.
        server.answer(c.path, json(statusAnswer(c.entry, core::Value(0))));
        PostResult result = post(c.operation);
        // The error's description is printed so a failing case shows why the client refused the
        // answer.
        EXPECT_TRUE(result.success) << c.path << ": " << (result.error ? result.error->description() : "");
        auto request = onlyRequest(c.path);
        EXPECT_EQ(request.method, "POST") << c.path;
        EXPECT_EQ(request.header("Host"), c.host) << c.path;
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded") << c.path;
        // Fields are compared as decoded values, so their order in the body does not matter, but
        // the "&" in "Bravo & merci" and "n&w" must be escaped and come back whole.
        EXPECT_EQ(core::Value(formFields(request.body)), core::Value(c.fields)) << c.path << ": " << request.body;
        // The session cookie that login set must go with every post, including the account ones.
        EXPECT_NE(request.header("Cookie").value_or("").find(SessionCookie), std::string::npos) << c.path;
    }
}

TEST_F(NewsClientPosts, SuccessfulPostsChangeTheStoredObjects) {
    ASSERT_TRUE(login().success);
    storeSamples();
    // These are the four posts whose success changes stored objects; each is answered with status
    // 1 under "sess".
    for (const char* path :
         {"/article/tam/mark_read/argv/", "/dossier/tam/mark_read/argv/", "/like/api/add", "/like/api/delete"}) {
        server.answer(path, json(statusAnswer("sess", core::Value(1))));
    }
    // Without a host the post still succeeds here, and the stored article itself becomes read.
    EXPECT_TRUE(post([&](auto done) { client->setArticleAsRead(core::Value(101), std::nullopt, done); }).success);
    EXPECT_TRUE(article->read());
    EXPECT_TRUE(post([&](auto done) { client->setDossierAsRead("501", std::nullopt, done); }).success);
    EXPECT_TRUE(dossier->read());
    EXPECT_TRUE(post([&](auto done) { client->addDossier("501", done); }).success);
    // Adding the dossier links it to the current user; removing it clears that link.
    EXPECT_EQ(dossier->user(), BCUser::currentUser());
    EXPECT_TRUE(post([&](auto done) { client->removeDossier("501", done); }).success);
    EXPECT_FALSE(dossier->user());
}

// Nobody is logged in: marking an article read is reported as a success with no error, yet no
// request is sent and the stored article stays unread.
TEST_F(NewsClientPosts, MarkingReadWithNobodyLoggedInSendsNothing) {
    storeSamples();
    PostResult result = post([&](auto done) { client->setArticleAsRead(core::Value(101), std::nullopt, done); });
    EXPECT_TRUE(result.success);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_FALSE(article->read());
}

TEST_F(NewsClientPosts, FailedPlainPostsLeaveTheStoreAsItWas) {
    ASSERT_TRUE(login().success);
    storeSamples();
    struct Case {
        const char* name;
        Answer answer;
        const char* domain;
        long code;
    };
    // HTTP failures keep their status code in the fetcher's domain; a negative status under
    // "sess", as a number or as text, is a refusal with that code; a status that is not a number
    // counts as missing; an answer that is not JSON and a dropped connection only need some error,
    // so their domain is null.
    std::vector<Case> cases{
        {"500", json("{}", 500), net::HTTPFetcher::StatusDomain, 500},
        {"401", json("{}", 401), net::HTTPFetcher::StatusDomain, 401},
        {"refused", json(statusAnswer("sess", core::Value(-4), "Dossier inconnu")), BCClientAPIErrorDomain, -4},
        {"refused as text", json(statusAnswer("sess", core::Value("-4"), "Dossier inconnu")), BCClientAPIErrorDomain,
         -4},
        {"status no number", json(statusAnswer("sess", core::Value("oops"))), BCClientErrorDomain,
         BCClientErrorMissingStatus},
        {"not JSON", Answer{.contentType = "text/html", .body = "<html/>"}, nullptr, 0},
        {"dropped", Answer{.drop = Answer::Drop::BeforeAnswer}, nullptr, 0},
    };
    // The same dossier is added in every case, and after each failure it must still have no user.
    for (const Case& c : cases) {
        server.answer("/like/api/add", c.answer);
        PostResult result = post([&](auto done) { client->addDossier("501", done); });
        EXPECT_FALSE(result.success) << c.name;
        // Stopping here avoids dereferencing a null error in the checks below.
        ASSERT_TRUE(result.error) << c.name;
        if (c.domain) {
            EXPECT_EQ(result.error->domain(), c.domain) << c.name;
            EXPECT_EQ(result.error->code(), c.code) << c.name;
        }
        EXPECT_FALSE(dossier->user()) << c.name;
    }
    // The message that came with the refusal becomes the error's localized description.
    server.answer("/like/api/add", json(statusAnswer("sess", core::Value(-4), "Dossier inconnu")));
    PostResult refused = post([&](auto done) { client->addDossier("501", done); });
    EXPECT_EQ(refused.error->localizedDescription(), "Dossier inconnu");
}

TEST_F(NewsClientPosts, AccountAnswersAreFailuresUnlessTheirOwnStatusSaysSo) {
    struct Case {
        const char* name;
        Answer answer;
        bool success;
        const char* domain;
        long code;
    };
    // An account answer is read only under its own entry: errno 0 is success, -1 (as a number or
    // as text) becomes the operation's own code, and status 1 under "sess" is a failure because
    // the expected entry is missing.
    std::vector<Case> cases{
        {"errno 0", json(statusAnswer("profil_password_update", core::Value(0))), true, nullptr, 0},
        {"errno -1", json(statusAnswer("profil_password_update", core::Value(-1), "Mot de passe faux")), false,
         BCClientAPIErrorDomain, BCClientAPIErrorUpdatePassword},
        {"errno as text", json(statusAnswer("profil_password_update", core::Value("-1"), "Mot de passe faux")), false,
         BCClientAPIErrorDomain, BCClientAPIErrorUpdatePassword},
        {"no such entry", json(statusAnswer("sess", core::Value(1))), false, BCClientErrorDomain,
         BCClientErrorMissingStatus},
        {"no errno_tab", json("{}"), false, BCClientErrorDomain, BCClientErrorMissingStatus},
        {"not JSON", Answer{.contentType = "application/json", .body = "{"}, false, nullptr, 0},
        {"404", json("{}", 404), false, net::HTTPFetcher::StatusDomain, 404},
        {"409", json("{}", 409), false, net::HTTPFetcher::StatusDomain, 409},
        {"500", json("{}", 500), false, net::HTTPFetcher::StatusDomain, 500},
        {"dropped", Answer{.drop = Answer::Drop::BeforeAnswer}, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        server.answer("/profil/custom/update_password", c.answer);
        PostResult result = post([&](auto done) { client->updatePassword("old", "new", done); });
        EXPECT_EQ(result.success, c.success) << c.name;
        // Success and error must agree: every failure carries an error and a success carries none.
        EXPECT_EQ(result.error == nullptr, c.success) << c.name;
        // The domain and code are checked only when an error exists, so a wrong success does not
        // dereference null.
        if (c.domain && result.error) {
            EXPECT_EQ(result.error->domain(), c.domain) << c.name;
            EXPECT_EQ(result.error->code(), c.code) << c.name;
        }
    }
    server.answer("/profil/custom/update_password",
                  json(statusAnswer("profil_password_update", core::Value(-1), "Mot de passe faux")));
    EXPECT_EQ(post([&](auto done) { client->updatePassword("old", "new", done); }).error->localizedDescription(),
              "Mot de passe faux");
    // Each operation reports its own code.
    server.answer("/profil/custom/delete_me", json(statusAnswer("profil_delete", core::Value(-1), "Non")));
    // The same -1 under "profil_delete" gives the removal's own code, not the password update's.
    PostResult removal = post([&](auto done) { client->removeAccountCompletion(done); });
    EXPECT_TRUE(removal.error && removal.error->is(BCClientAPIErrorDomain, BCClientAPIErrorRemoveAccount));
}

}  // namespace
