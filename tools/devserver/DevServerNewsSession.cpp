/*
 * Simulates the news login and the signed-in reader's account. Logging in with the sample login or
 * email and the configured password opens a random token, which goes into a shared Sessions set
 * and back to the client as a cookie. Later handlers look that cookie up to decide whether a
 * request is signed in. A shared Follows object keeps, across requests, which sample dossiers the
 * reader follows. "/sess" serves the session file with its join date moved relative to now, and
 * the other handlers only check a session or a login and answer a fixed status.
 */
#include "tools/devserver/DevServerNewsSession.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "platform/core/formats/Text.h"
#include "tools/devserver/DevServerPresent.h"

namespace devserver {

namespace {

using Answer = fixtureserver::FixtureServer::Answer;
using Request = fixtureserver::FixtureServer::Request;

// The login answer sets a cookie under this name, and isOpen looks for it.
constexpr const char* CookieName = "brivo_sess";

// A form body's fields by name (the last of a name repeated).
std::map<std::string, std::string> formFields(const std::string& body) {
    std::map<std::string, std::string> fields;
    // Assignment overwrites, so the last of a repeated name wins. Callers use operator[], which
    // gives an empty string for an absent name.
    for (auto& [name, value] : fixtureserver::FixtureServer::formFields(body)) fields[name] = std::move(value);
    return fields;
}

// `entry` names the key under errno_tab, which changes with the operation ("login_connect",
// "sess", ...).
Answer status(const std::string& entry, int code, const std::string& message) {
    return Answer{.contentType = "application/json",
                  .body = "{\"errno_tab\": {" + core::quoted(entry, core::QuoteEscapes::JSON) +
                          ": {\"errno\": " + std::to_string(code) +
                          ", \"msg\": " + core::quoted(message, core::QuoteEscapes::JSON) + "}}}"};
}

std::string newToken() {
    std::random_device device;
    std::ostringstream token;
    // Four random_device values are written in hex without padding and joined, so the token's
    // length varies.
    for (int i = 0; i < 4; ++i) token << std::hex << device();
    return token.str();
}

// The open sessions, shared by the server's threads.
struct Sessions {
    std::mutex mutex;
    std::set<std::string> tokens;

    std::string open() {
        std::lock_guard<std::mutex> lock(mutex);
        // A duplicate token leaves the set unchanged but is still returned, so open() always
        // returns a token that is in the set.
        return *tokens.insert(newToken()).first;
    }
    bool isOpen(const Request& request) {
        auto cookie = request.header("Cookie");
        if (!cookie) return false;
        std::lock_guard<std::mutex> lock(mutex);
        std::istringstream in(*cookie);
        std::string part;
        // The header is split at ';' and leading spaces are dropped. The first part named
        // CookieName whose value is an open token succeeds, and other cookies or unknown tokens
        // are skipped.
        while (std::getline(in, part, ';')) {
            while (!part.empty() && part.front() == ' ') part.erase(part.begin());
            std::string prefix = std::string(CookieName) + "=";
            if (part.rfind(prefix, 0) == 0 && tokens.count(part.substr(prefix.size()))) return true;
        }
        return false;
    }
};

// The dossiers the sample reader follows, kept for the server's run: they
// start as the three sample dossiers, an unfollow takes one away and a
// follow of a sample dossier brings it back.
struct Follows {
    struct Dossier {
        const char* identifier;
        const char* item;  // the answer's item, JSON
    };
    static const std::vector<Dossier>& samples() {
        static const std::vector<Dossier> dossiers{
            {"501", R"({"model": "world", "id_type": 501, "nom": "Festivals", "resum": "Tous les festivals de l'été.",
       "world_index": {"id_galerie_media": 9100, "fingerprint_media": 2, "type_media": "world"}, "notification_count": 3,
       "id_thema": 10})"},
            {"502",
             R"({"model": "world", "id_type": 502, "nom": "Salles de concert", "resum": "Les salles de la région.",
       "world_index": {"id_galerie_media": 9101, "fingerprint_media": 1, "type_media": "world"}, "id_thema": 12})"},
            {"503", R"({"model": "world", "id_type": 503, "nom": "Nouveaux talents", "resum": "Les premiers albums.",
       "world_index": {"id_galerie_media": 9100, "fingerprint_media": 2, "type_media": "world"}, "notification_count": 1,
       "id_thema": 10})"},
        };
        return dossiers;
    }

    std::mutex mutex;
    // All three samples start followed. The state lives as long as the handlers that share this
    // object.
    std::set<std::string> followed{"501", "502", "503"};

    // The followed dossiers of the reader `member` (none for another member),
    // by identifier.
    std::string answer(const std::string& member) {
        std::lock_guard<std::mutex> lock(mutex);
        std::string items;
        // Any other member gets an empty worlds list, still with errno 1; the items come in
        // samples() order, not set order.
        if (member == SampleReaderIdentifier) {
            for (const auto& dossier : samples()) {
                if (!followed.count(dossier.identifier)) continue;
                if (!items.empty()) items += ", ";
                items += dossier.item;
            }
        }
        return R"({"errno_tab": {"sess": {"errno": 1, "msg": "ok"}}, "root_tab": {"worlds": [)" + items + "]}}";
    }
    void set(const std::string& identifier, bool follow) {
        std::lock_guard<std::mutex> lock(mutex);
        bool known = false;
        // Unknown identifiers are ignored, so the set only ever holds sample dossiers. Following
        // twice or unfollowing an absent one changes nothing.
        for (const auto& dossier : samples()) known = known || identifier == dossier.identifier;
        if (!known) return;
        if (follow)
            followed.insert(identifier);
        else
            followed.erase(identifier);
    }
};

// The value of `name` in a query string ("a=1&b=2"), decoded; empty when absent.
std::string queryValue(const std::string& query, const std::string& name) {
    auto fields = formFields(query);
    auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

}  // namespace

std::string sessionAnswer(const std::string& sessionFile, std::time_t now) {
    std::ifstream in(sessionFile);
    std::ostringstream body;
    body << in.rdbuf();
    std::string text = body.str();
    // The reader joined SampleMembershipDays days before `now`'s day, at
    // 8 o'clock local time: the month it reads is the same in every zone.
    const std::string key = R"("date_insc": ")";
    // Only the first "date_insc" value is replaced, from just after its opening quote up to the
    // next quote.
    if (auto at = text.find(key); at != std::string::npos) {
        at += key.size();
        std::tm parts{};
        localtime_r(&now, &parts);
        // mktime normalises an out-of-range day, so going back across a month start works.
        // tm_isdst -1 lets it pick daylight saving for that date.
        parts.tm_mday -= SampleMembershipDays;
        parts.tm_hour = 8;
        parts.tm_min = 0;
        parts.tm_sec = 0;
        parts.tm_isdst = -1;
        text.replace(at, text.find('"', at) - at, localDateText(std::mktime(&parts)));
    }
    return text;
}

void installNewsSession(fixtureserver::FixtureServer& server, const std::string& dataRoot, const std::string& password,
                        std::function<std::time_t()> now) {
    if (!now) now = [] { return presentMoment(); };
    auto sessions = std::make_shared<Sessions>();

    server.answer("/login/api/connect/", [sessions, password](const Request& request) {
        auto fields = formFields(request.body);
        // The method is checked too, so a GET never opens a session, and every failure shares
        // errno -2 and one message.
        bool known = fields["login"] == SampleLogin || fields["login"] == SampleEmail;
        if (request.method != "POST" || !known || fields["password"] != password)
            return status("login_connect", -2, "Identifiant ou mot de passe incorrect");
        Answer answer = status("login_connect", 0, "ok");
        // Max-Age 2592000 seconds is 30 days. Each successful login adds a new token and no code
        // here removes one.
        answer.headers.emplace_back(
            "Set-Cookie", std::string(CookieName) + "=" + sessions->open() + "; Path=/; Max-Age=2592000; HttpOnly");
        return answer;
    });

    std::string sessionFile = dataRoot + "/sess.json";
    server.answer("/sess", [sessions, sessionFile, now](const Request& request) {
        if (!sessions->isOpen(request)) return status("sess", 1, "no session");
        return Answer{.contentType = "application/json", .body = sessionAnswer(sessionFile, now())};
    });

    // The followed dossiers of the sample reader, and the follow and
    // unfollow that change them.
    auto follows = std::make_shared<Follows>();
    // Reading the follows needs no session; the answer depends only on id_membre in the query.
    server.answer("/like/api/get_membre_world.json", [follows](const Request& request) {
        return Answer{.contentType = "application/json",
                      .body = follows->answer(queryValue(request.query, "id_membre"))};
    });
    for (const char* path : {"/like/api/add", "/like/api/delete"}) {
        // `follow` is captured per path: true for add, false for delete.
        bool follow = std::string(path) == "/like/api/add";
        server.answer(path, [sessions, follows, follow](const Request& request) {
            if (request.method != "POST" || !sessions->isOpen(request)) return status("sess", -1, "Non connecté");
            // A body without id_type reads as an empty identifier, which set() ignores as unknown.
            follows->set(formFields(request.body)["id_type"], follow);
            return status("sess", 1, "ok");
        });
    }

    // The other posts of a signed-in reader.
    for (const char* path : {"/article/tam/mark_read/argv/", "/dossier/tam/mark_read/argv/", "/diz/api/post/"}) {
        // These handlers only check the method and the session; installNewsComments later replaces
        // the "/diz/api/post/" answer.
        server.answer(path, [sessions](const Request& request) {
            if (request.method != "POST" || !sessions->isOpen(request)) return status("sess", -1, "Non connecté");
            return status("sess", 1, "ok");
        });
    }
    // The checks run in order: session, old password, then length. Success changes nothing, so the
    // configured password stays the one that logs in.
    server.answer("/profil/custom/update_password", [sessions, password](const Request& request) {
        if (!sessions->isOpen(request)) return status("profil_password_update", -1, "Non connecté");
        auto fields = formFields(request.body);
        if (fields["old_pass"] != password)
            return status("profil_password_update", -1, "Ancien mot de passe incorrect");
        if (fields["new_pass"].size() < MinimumPasswordLength)
            return status("profil_password_update", -2, "Le nouveau mot de passe doit contenir au moins 6 caractères");
        return status("profil_password_update", 0, "ok");
    });
    // Answers ok without closing the session or changing any state.
    server.answer("/profil/custom/delete_me", [sessions](const Request& request) {
        if (!sessions->isOpen(request)) return status("profil_delete", -1, "Non connecté");
        return status("profil_delete", 0, "ok");
    });
    // The operations of a reader who is not signed in.
    server.answer("/inscription/fast/check_login", [](const Request& request) {
        // Only the sample login counts as taken; the sample email does not.
        if (formFields(request.body)["login"] == SampleLogin) return status("check_login", -1, "Identifiant pris");
        return status("check_login", 0, "ok");
    });
    // Always succeeds, whatever the body, and creates no account.
    server.answer("/inscription/fast/add.json/", [](const Request&) { return status("inscription_post", 0, "ok"); });
    server.answer("/login/api/password_lost.json/", [](const Request& request) {
        auto login = formFields(request.body)["login"];
        // Either the sample login or the sample email finds the account.
        if (login != SampleLogin && login != SampleEmail)
            return status("password_lost", -1, "Aucun compte ne correspond à cet identifiant");
        return status("password_lost", 0, "ok");
    });
}

}  // namespace devserver
