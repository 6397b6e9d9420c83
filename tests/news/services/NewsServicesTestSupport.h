#pragma once
// The news services' client tests: the fixture web server under the news
// hosts, a fresh shared client, the answers of the news service and a login
// against the server.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "news/services/service/BCClient.h"
#include "platform/core/objects/Value.h"
#include "platform/store/ManagedObject.h"
#include "tests/news/services/NewsTestSupport.h"
#include "tests/support/FixtureServer.h"

namespace newstest {

using Answer = testsupport::FixtureServer::Answer;

// The sample reader of the fixture session.
inline constexpr const char* ReaderLogin = "lea";
inline constexpr const char* ReaderPassword = "fixture-password-7";
inline constexpr int ReaderIdentifier = 42;
inline constexpr const char* SessionCookie = "brivo_sess=s3ss10n";

Answer json(const std::string& body, int status = 200);
// An answer with items under root_tab[key]["data"] (the article lists).
std::string dataAnswer(const core::Array& items, const std::string& key = "articles");
// An answer with the items directly under root_tab[key] (the dossier lists).
std::string listAnswer(const core::Array& items, const std::string& key = "worlds");
// The instance list ("/actu/mobile/arbo/") of one instance, 1 "Brivo Actu"
// on fr.brivo.test with its themas 10 "À la une" (the first) and 12
// "Concerts": the first instance that the news screens' scenarios open (they
// move its hosts to the server in use). With `mediaSubDomain`, its pictures
// come from that host of brivo.test.
std::string oneInstanceAnswer(const std::string& mediaSubDomain = "");
// {"errno_tab": {entry: {"errno": status, "msg": message}}}
std::string statusAnswer(const std::string& entry, const core::Value& status, const std::string& message = {});

core::Value articleItem(int identifier, const std::string& date = "2015-06-01 10:00:00", int thema = 10,
                        int dossier = 501);
// A page of the article lists' answer: articles first..first+count-1 of
// thema 10 and dossier 501, article n published n hours and ten minutes
// before now (so that the rows' relative dates read the same on every run);
// `dress`, when given, adds to article n's item (its title, its picture).
std::string articlesPage(int first, int count, const std::function<void(int n, core::Dictionary& item)>& dress = {});
core::Value dossierItem(int identifier, double weight = 1, int thema = 10);
core::Value commentItem(int identifier, const std::string& date = "2015-06-01 10:00:00");
core::Value userItem(int identifier = ReaderIdentifier);

// The form body "a=1&b=2" as a dictionary of decoded fields.
core::Dictionary formFields(const std::string& body);

// The test case of the client: "http://www.brivo.test" (the client's host)
// and "http://fr.brivo.test" (an instance's host) both reach the server.
class NewsClientTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    struct Result {
        core::Value value;
        core::ErrorPtr error;
    };
    struct PostResult {
        bool success = false;
        core::ErrorPtr error;
    };
    Result run(const std::function<void(BCClient::Completion)>& operation);
    PostResult post(const std::function<void(BCClient::PostCompletion)>& operation);

    // The login answer (a session cookie, errno 0) and "/sess", which has the
    // reader only with the session cookie.
    void serveSession();
    // Logs the sample reader in; the user is stored.
    PostResult login(const std::string& password = ReaderPassword);

    core::URL host() const { return *core::URL::parse("http://www.brivo.test"); }
    core::URL instanceHost() const { return *core::URL::parse("http://fr.brivo.test"); }

    testsupport::FixtureServer server;
    core::Ref<BCClient> client;
};

}  // namespace newstest
