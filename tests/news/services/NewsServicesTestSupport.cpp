/*
 * Builds the JSON answers that the news client tests serve from the fixture server and drives the
 * client until its completion runs. Item builders make dictionaries keyed as the news service
 * sends them, and dataAnswer, listAnswer and oneInstanceAnswer wrap these through envelope under
 * root_tab. NewsClientTest routes both news hosts to the fixture server and resets the shared
 * client in SetUp and TearDown, so each test gets a fresh client. run and post spin the run loop
 * until the completion fires, and login posts against the routes that serveSession registers.
 */
#include "tests/news/services/NewsServicesTestSupport.h"

#include "libs/pipeline/form/RUDMutablePOSTURLRequest.h"
#include "platform/core/formats/DateFormatter.h"
#include "platform/core/formats/JSON.h"
#include "platform/net/HTTPFetcher.h"
#include "tests/support/RunLoopDrivers.h"

namespace newstest {

Answer json(const std::string& body, int status) {
    return Answer{.status = status, .contentType = "application/json", .body = body};
}

// The items sit one level deeper, under "data", with envelope status 1.
std::string dataAnswer(const core::Array& items, const std::string& key) {
    return envelope(core::Value(core::Dictionary{{"data", items}}), core::Value(1), key);
}

std::string listAnswer(const core::Array& items, const std::string& key) {
    return envelope(core::Value(items), core::Value(1), key);
}

// Themas 10 (order 1) and 12 (order 3) are the instance's "items".
std::string oneInstanceAnswer(const std::string& mediaSubDomain) {
    core::Value first(core::Dictionary{{"model", "thema"}, {"id_type", 10}, {"name", "À la une"}, {"order", 1}});
    core::Value empty(core::Dictionary{{"model", "thema"}, {"id_type", 12}, {"name", "Concerts"}, {"order", 3}});
    core::Value instance(core::Dictionary{{"model", "instance"},
                                          {"id_type", 1},
                                          {"name", "Brivo Actu"},
                                          {"sub_domain", "fr"},
                                          {"domain", "brivo.test"},
                                          {"items", core::Array{first, empty}}});
    // An empty mediaSubDomain leaves out both media keys.
    if (!mediaSubDomain.empty()) {
        // auto deduces a copy of the dictionary, so the changed copy must be wrapped back into
        // `instance` for the change to take effect.
        auto fields = instance.dictionary();
        fields.set("media_sub_domain", core::Value(mediaSubDomain));
        fields.set("media_domain", core::Value("brivo.test"));
        instance = core::Value(fields);
    }
    return listAnswer({instance}, "instances");
}

std::string statusAnswer(const std::string& entry, const core::Value& status, const std::string& message) {
    core::Dictionary fields{{"errno", status}};
    // An empty message leaves out the "msg" key entirely.
    if (!message.empty()) fields.set("msg", core::Value(message));
    return core::JSON::write(core::Value(core::Dictionary{{"errno_tab", core::Dictionary{{entry, fields}}}}));
}

core::Value articleItem(int identifier, const std::string& date, int thema, int dossier) {
    return core::Value(core::Dictionary{{"model", "article"},
                                        {"id_type", identifier},
                                        {"titre", "Article " + std::to_string(identifier)},
                                        {"published_date", date},
                                        {"id_thema", thema},
                                        {"id_world_index", dossier}});
}

// Article n is dated n·3600 + 600 seconds before now. For example, n = 3 gives 11400 s, three
// hours and ten minutes ago.
std::string articlesPage(int first, int count, const std::function<void(int n, core::Dictionary& item)>& dress) {
    core::Array items;
    core::DateFormatter server("yyyy-MM-dd HH:mm:ss");
    for (int n = first; n < first + count; ++n) {
        auto item = articleItem(n, server.string(core::Date::now().addingSeconds(-(n * 3600.0 + 600)))).dictionary();
        // dress runs after the base fields are set, so it can overwrite them (for example "titre")
        // as well as add new ones.
        if (dress) dress(n, item);
        items.push_back(core::Value(item));
    }
    // Uses dataAnswer's default key "articles".
    return dataAnswer(items);
}

core::Value dossierItem(int identifier, double weight, int thema) {
    return core::Value(core::Dictionary{{"model", "world"},
                                        {"id_type", identifier},
                                        {"nom", "Dossier " + std::to_string(identifier)},
                                        {"weight", weight},
                                        {"id_thema", thema}});
}

core::Value commentItem(int identifier, const std::string& date) {
    return core::Value(core::Dictionary{
        {"model", "diz"}, {"id_type", identifier}, {"texte", "Comment"}, {"login", "marc"}, {"date", date}});
}

core::Value userItem(int identifier) {
    return core::Value(core::Dictionary{
        {"model", "membre"}, {"id_type", identifier}, {"login", ReaderLogin}, {"email", "lea@example.org"}});
}

core::Dictionary formFields(const std::string& body) {
    core::Dictionary fields;
    // Copies the fixture server's decoded name/value pairs into a core::Dictionary of string
    // values.
    for (auto& [name, value] : fixtureserver::FixtureServer::formFields(body)) fields.set(name, core::Value(value));
    return fields;
}

void NewsClientTest::SetUp() {
    // The routing is installed before the shared client is recreated, so the new client's requests
    // to either host reach the fixture server.
    net::HTTPFetcher::setConnectToForTesting(
        {server.connectToEntry("www.brivo.test"), server.connectToEntry("fr.brivo.test")});
    // Resetting drops any client left over from an earlier test before sharedClient builds a new
    // one.
    BCClient::resetSharedClient();
    client = BCClient::sharedClient();
}

void NewsClientTest::TearDown() {
    // Undoes both SetUp changes so that nothing carries over into the next test.
    net::HTTPFetcher::setConnectToForTesting({});
    BCClient::resetSharedClient();
}

// The completion records the value and error into locals captured by reference, and runUntil spins
// the run loop until it has run. If runUntil gives up, the EXPECT fails and the default Result
// (empty value, no error) is returned.
NewsClientTest::Result NewsClientTest::run(const std::function<void(BCClient::Completion)>& operation) {
    Result result;
    bool done = false;
    operation([&](const core::Value& value, core::ErrorPtr error) {
        result = {value, error};
        done = true;
    });
    EXPECT_TRUE(testsupport::runUntil([&] { return done; }));
    return result;
}

// Works like run, for the completions that report success and an error.
NewsClientTest::PostResult NewsClientTest::post(const std::function<void(BCClient::PostCompletion)>& operation) {
    PostResult result;
    bool done = false;
    operation([&](bool success, core::ErrorPtr error) {
        result = {success, error};
        done = true;
    });
    EXPECT_TRUE(testsupport::runUntil([&] { return done; }));
    return result;
}

void NewsClientTest::serveSession() {
    // The login route answers HTTP 200 in every case. A non-POST request or a wrong login or
    // password gets errno -2 with a message. Success gets errno 0 and a session cookie scoped to
    // brivo.test, so the client sends it to both www and fr hosts.
    server.answer("/login/api/connect/", [](const testsupport::FixtureServer::Request& request) {
        core::Dictionary fields = formFields(request.body);
        if (request.method != "POST" || !fields.get(BCClientLoginKey).isEqual(core::Value(ReaderLogin)) ||
            !fields.get(BCClientPasswordKey).isEqual(core::Value(ReaderPassword))) {
            return json(statusAnswer("login_connect", core::Value(-2), "Identifiant ou mot de passe incorrect"));
        }
        Answer answer = json(statusAnswer("login_connect", core::Value(0)));
        answer.headers.emplace_back("Set-Cookie", std::string(SessionCookie) + "; Domain=brivo.test; Path=/");
        return answer;
    });
    // "/sess" returns the reader's user item only when the request's Cookie header contains the
    // session cookie; otherwise it returns an empty "info" dictionary.
    server.answer("/sess", [](const testsupport::FixtureServer::Request& request) {
        auto cookie = request.header("Cookie");
        if (cookie && cookie->find(SessionCookie) != std::string::npos)
            return json(envelope(userItem(), core::Value(1), "info"));
        return json(envelope(core::Value(core::Dictionary{}), core::Value(1), "info"));
    });
}

// The routes are registered before posting. The password parameter lets a test log in with a wrong
// password and get the errno -2 answer.
NewsClientTest::PostResult NewsClientTest::login(const std::string& password) {
    serveSession();
    return post([&](auto done) {
        client->loginWithOptions({{BCClientLoginKey, ReaderLogin}, {BCClientPasswordKey, password}}, done);
    });
}

}  // namespace newstest
