/*
 * Computes article comments and article search for the development server at request time instead
 * of reading them from files. commentsAnswer puts the comments posted during the run first, newest
 * first, then adds either 40 generated comments or two fixed ones, and cuts out one page.
 * searchMatches filters the sample articles by a trimmed, lowered query. installNewsComments
 * registers handlers that share one Posted store guarded by its mutex. The get handler copies an
 * article's posted list under the lock and builds the page outside it. The post handler first
 * checks the session through isSignedIn, which by default sends a loopback request to the server's
 * own "/sess".
 */
#include "tools/devserver/DevServerNewsComments.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/core/formats/Text.h"
#include "tools/devserver/DevServerPresent.h"

namespace devserver {

namespace {

using Answer = fixtureserver::FixtureServer::Answer;
using Request = fixtureserver::FixtureServer::Request;

// Returns the value of the first field named `name`, so a repeated name keeps its first value; an
// absent name gives an empty string.
std::string field(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& name) {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return {};
}

// Only all-digit text gets through, so signs, spaces and an empty field fall back. E.g. "20" gives
// 20, while "-1" or "2a" give `fallback`.
std::size_t number(const std::string& text, std::size_t fallback) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return fallback;
    // Too many digits make stoul throw out_of_range, and the catch turns that into the fallback
    // too.
    try {
        return static_cast<std::size_t>(std::stoul(text));
    } catch (...) {
        return fallback;
    }
}

std::string trimmed(const std::string& text) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), blank);
    // base() of the reverse iterator points just past the last non-blank character, so [first,
    // last) is the text without blanks at either end. For an all-blank text first is end and last
    // is begin, which the comparison turns into an empty string.
    auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The body holds only a status under errno_tab.sess and no HTTP status is set, so callers show
// failure by a negative errno.
Answer status(int code, const std::string& message) {
    return Answer{.contentType = "application/json",
                  .body = "{\"errno_tab\": {\"sess\": {\"errno\": " + std::to_string(code) +
                          ", \"msg\": " + core::quoted(message, core::QuoteEscapes::JSON) + "}}}"};
}

std::string commentItem(long identifier, const std::string& text, const std::string& login, int member,
                        const std::string& date, bool withPicture) {
    std::string item = "{\"model\": \"diz\", \"id_type\": " + std::to_string(identifier) +
                       ", \"texte\": " + core::quoted(text, core::QuoteEscapes::JSON) +
                       ", \"login\": " + core::quoted(login, core::QuoteEscapes::JSON) +
                       ", \"id_membre\": " + std::to_string(member) +
                       ", \"date\": " + core::quoted(date, core::QuoteEscapes::JSON);
    if (withPicture) item += ", \"id_galerie_media\": 9200, \"fingerprint_media\": 1";
    return item + "}";
}

// The made-up comments of the article with many comments: a few authors and
// texts of several lengths, so that rows of several heights show.
std::string madeUpComment(long article, int index, std::time_t now) {
    static const char* const logins[] = {"marc", "julie", "lea", "tom", "sarah"};
    static const char* const texts[] = {
        "Vivement vendredi !",
        "Le programme est super, on y sera avec toute la bande.",
        "Quelqu'un sait si les places du samedi sont encore en vente ? Le site affiche complet depuis ce matin.",
        "Merci pour l'article.",
        "J'y suis allée l'an dernier : l'ambiance au bord du lac est incroyable, surtout au coucher du soleil. "
        "Prévoyez un pull pour la soirée.",
        "Encore une belle affiche cette année.",
    };
    // Five logins and six texts cycle at different rates, so author and text pairs vary. The
    // author also fixes the member number (40 to 44) and whether a picture goes with the comment
    // (only index 2, "lea").
    const int author = index % 5;
    // Three hours and twenty minutes apart, so that the relative dates are
    // far from their rounding edges.
    std::time_t when = now - (index * 3 * 3600 + 20 * 60);
    // The index suffix keeps repeated texts apart: comment 7 reads texts[1] followed by " (7)".
    std::string text = std::string(texts[index % 6]) + " (" + std::to_string(index) + ")";
    // Identifiers are article * 1000 + index; for article 101 that gives 101001 to 101040, below
    // the 900001 where posted comments start.
    return commentItem(article * 1000 + index, text, logins[author], 40 + author, localDateText(when), author == 2);
}

// The two comments of data/diz/api/get.json, for the other sample articles,
// an hour and a half and 55 minutes old.
std::vector<std::string> fileComments(std::time_t now) {
    // Fixed identifiers, so every article other than the many-comments one, article 0 included,
    // shows the same two comments; only their dates move with `now`.
    return {commentItem(7001, "Vivement vendredi !", "lea", 42, localDateText(now - 90 * 60), true),
            commentItem(7002, "Le programme est super.", "marc", 43, localDateText(now - 55 * 60), false)};
}

// The search matches against title and abstract, and the item is what it returns.
struct SampleArticle {
    const char* title;
    const char* abstract;
    // The item's JSON text, with "@DATE@" where its date goes.
    const char* item;
};

// The sample articles of the news lists (DevServerNewsArticles.h), without
// their bodies; their dates count back from the search's moment by
// SampleArticleAges.
const std::vector<SampleArticle>& sampleArticles() {
    // This function-local static is built once and shared by all threads. datedItem indexes it
    // with the same index it uses for SampleArticleAges.
    static const std::vector<SampleArticle> articles{
        {"Le festival d'été ouvre ses portes", "Trois jours de concerts au bord du lac.",
         R"({"model": "article", "id_type": 101, "titre": "Le festival d'été ouvre ses portes", "aresum": "Trois jours de concerts au bord du lac.", "login": "La rédaction", "published_date": "@DATE@", "published_url_article": "http://127.0.0.1:8642/actu/101.html", "id_thema": 10, "id_world_index": 501, "nom_world": "Festivals", "id_galerie_media": 9001, "fingerprint_media": 3, "nbr_reactions": {"total": 12, "like": 9}})"},
        {"La billetterie est ouverte", "Les places sont en vente.",
         R"({"model": "article", "id_type": 102, "titre": "La billetterie est ouverte", "resum": "Les places sont en vente.", "login": "La rédaction", "pub_date": "@DATE@", "id_thema": 10, "nbr_reactions": {"total": 0}})"},
        {"Les artistes de l'édition", "La liste complète.",
         R"({"model": "article", "id_type": 103, "titre": "Les artistes de l'édition", "aresum": "La liste complète.", "login": "La rédaction", "date": "@DATE@", "id_thema": 11, "id_world_index": 501, "nbr_reactions": {"total": 4}})"},
    };
    return articles;
}

// The item of sample article `index`, dated by its age before `now` (a
// number of seconds for the form that gives one, else local time).
std::string datedItem(std::size_t index, std::time_t now) {
    std::string item = sampleArticles()[index].item;
    std::time_t when = now - SampleArticleAges[index];
    // The key in front of the placeholder decides the date's form. Only "date" takes a number of
    // seconds, written without quotes, so the replacement starts one character earlier and covers
    // 8 characters: both quotes plus "@DATE@". "published_date" and "pub_date" differ in their
    // ninth character back, so they get local date text inside the quotes.
    std::size_t at = item.find("@DATE@");
    if (item.compare(at - 9, 9, "\"date\": \"") == 0)
        item.replace(at - 1, 8, std::to_string(when));
    else
        item.replace(at, 6, localDateText(when));
    return item;
}

// `total` is passed apart from the items, so a page can report the whole list's size while holding
// fewer entries.
std::string page(const std::string& key, const std::vector<std::string>& items, std::size_t total) {
    std::string body = "{\"errno_tab\": {\"sess\": {\"errno\": 1, \"msg\": \"ok\"}}, \"root_tab\": {\"" + key +
                       "\": {\"count\": " + std::to_string(total) + ", \"data\": [";
    for (std::size_t i = 0; i < items.size(); ++i) body += (i ? ", " : "") + items[i];
    return body + "]}}}";
}

// Asks the server's own "/sess" with the request's cookies: the session is
// open when the answer carries the session user ("info").
bool askSession(int port, const Request& request) {
    auto cookie = request.header("Cookie");
    if (!cookie) return false;
    // Every check opens a new loopback TCP connection. Any failure (no cookie, socket, connect or
    // short send) leaves `answer` empty, and so gives false.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // Only the cookie's own characters: a line break would start another header.
        std::string clean;
        for (char c : *cookie)
            if (c != '\r' && c != '\n') clean += c;
        std::string out = "GET /sess HTTP/1.0\r\nHost: 127.0.0.1\r\nCookie: " + clean + "\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. HTTP/1.0 with Connection: close
        // makes the server end its answer by closing, and that close ends the recv loop.
        if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(out.size())) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    // The whole reply, headers included, is searched. The no-session answer of
    // installNewsSession's "/sess" carries only errno_tab, so it has no such key.
    return answer.find("\"info\"") != std::string::npos;
}

// The get and post handlers share this through a shared_ptr; the mutex guards both the map and
// nextIdentifier.
struct Posted {
    std::mutex mutex;
    std::map<long, std::vector<std::string>> byArticle;  // oldest first
    // Each accepted post takes the next identifier, counted across all articles.
    long nextIdentifier = 900001;
};

}  // namespace

std::string commentsAnswer(long article, std::size_t offset, std::size_t count, const std::vector<std::string>& posted,
                           std::time_t now) {
    // Reversing the posted list puts the newest posted comment first, ahead of every computed one.
    std::vector<std::string> all(posted.rbegin(), posted.rend());
    if (article == ManyCommentsArticle) {
        for (int i = 1; i <= ManyCommentsCount; ++i) all.push_back(madeUpComment(article, i, now));
    } else {
        for (auto& item : fileComments(now)) all.push_back(std::move(item));
    }
    std::vector<std::string> items;
    // A window past the end gives an empty page. E.g. 42 comments with de=30 and a=15 give items
    // 30 to 41, with count 42.
    for (std::size_t i = offset; i < all.size() && i < offset + count; ++i) items.push_back(all[i]);
    return page("comments", items, all.size());
}

std::vector<std::string> searchMatches(const std::string& query, std::size_t offset, std::size_t count,
                                       std::time_t now) {
    std::string wanted = lowered(trimmed(query));
    std::vector<std::string> found;
    // A blank query matches nothing rather than every article.
    if (wanted.empty()) return found;
    std::size_t seen = 0;
    for (std::size_t index = 0; index < sampleArticles().size(); ++index) {
        const SampleArticle& article = sampleArticles()[index];
        std::string text = lowered(std::string(article.title) + "\n" + article.abstract);
        if (text.find(wanted) == std::string::npos) continue;
        // `seen` counts matches, not articles, so the offset skips matching articles only. Once
        // the page is full the loop keeps going but adds nothing more.
        if (seen++ < offset) continue;
        if (found.size() < count) found.push_back(datedItem(index, now));
    }
    return found;
}

void installNewsComments(fixtureserver::FixtureServer& server, SessionCheck isSignedIn,
                         std::function<std::time_t()> now) {
    // The clock is read on each request, so dates keep moving during the run.
    if (!now) now = [] { return presentMoment(); };
    if (!isSignedIn) {
        // port() is read once at install time and captured by value.
        int port = server.port();
        isSignedIn = [port](const Request& request) { return askSession(port, request); };
    }
    auto posted = std::make_shared<Posted>();

    server.answer("/diz/api/get", [posted, now](const Request& request) {
        auto fields = fixtureserver::FixtureServer::formFields(request.query);
        // A missing or non-numeric id_type becomes article 0, which gets the two fixed comments.
        long article = static_cast<long>(number(field(fields, "id_type"), 0));
        std::vector<std::string> kept;
        {
            std::lock_guard<std::mutex> lock(posted->mutex);
            // operator[] inserts an empty list for an article not seen before. The copy lets
            // commentsAnswer and now() run without holding the lock.
            kept = posted->byArticle[article];
        }
        // Without paging fields the defaults are de 0 and a 15, so the first 15 comments come
        // back.
        return Answer{.contentType = "application/json",
                      .body = commentsAnswer(article, number(field(fields, "de"), 0), number(field(fields, "a"), 15),
                                             kept, now())};
    });

    server.answer("/diz/api/post/", [posted, isSignedIn, now](const Request& request) {
        // The method and session are checked before the body is parsed, so an unsigned request
        // gets "Non connecté" whatever fields it sends.
        if (request.method != "POST" || !isSignedIn(request)) return status(-1, "Non connecté");
        auto fields = fixtureserver::FixtureServer::formFields(request.body);
        long article = static_cast<long>(number(field(fields, "id_type"), 0));
        std::string text = field(fields, "texte");
        if (article <= 0 || field(fields, "type") != "article") return status(-1, "Article inconnu");
        if (trimmed(text).empty()) return status(-1, "Commentaire vide");
        std::lock_guard<std::mutex> lock(posted->mutex);
        // The comment is stored under the fixed login "lea" and member 42, whoever's session it
        // is. The text is kept as sent, not trimmed, and dated with the current moment.
        posted->byArticle[article].push_back(
            commentItem(posted->nextIdentifier++, text, "lea", 42, localDateText(now()), true));
        return status(1, "ok");
    });

    auto search = [now](const Request& request) {
        auto fields = fixtureserver::FixtureServer::formFields(request.query);
        std::string query = field(fields, "q");
        std::size_t offset = number(field(fields, "de"), 0);
        std::size_t count = number(field(fields, "a"), 15);
        auto matches = searchMatches(query, offset, count, now());
        // An empty page alone does not mean no result. A second search for the first match tells a
        // page past the end (ok, no items) from a query that matches nothing (404).
        if (matches.empty() && searchMatches(query, 0, 1, now()).empty())
            return Answer{.status = 404,
                          .contentType = "application/json",
                          .body = "{\"errno_tab\": {\"sess\": {\"errno\": -1, \"msg\": \"Aucun resultat\"}}}"};
        // Here count is the size of this page, not the number of all matches.
        return Answer{.contentType = "application/json", .body = page("articles", matches, matches.size())};
    };
    // Both spellings, with and without the trailing slash, share one handler.
    server.answer("/actu/mobile/search/", search);
    server.answer("/actu/mobile/search", search);
}

}  // namespace devserver
