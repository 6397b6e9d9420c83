/*
 * Generates the articles of the dossier with many articles and serves them page by page under
 * every combination of the known dossiers. dossierArticleItem builds one item from its index and
 * the request moment, and articlesPage joins a window of items under a total count.
 * installNewsDossier registers one handler for each non-empty subset of KnownDossiers, and each
 * handler captures its total. Apart from that total and the captured clock, no state is kept
 * between requests.
 */
#include "tools/devserver/DevServerNewsDossier.h"
#include "tools/devserver/DevServerPresent.h"

#include <algorithm>
#include <cctype>

#include "tools/devserver/DevServerNewsComments.h"

namespace devserver {

namespace {

using Answer = fixtureserver::FixtureServer::Answer;
using Request = fixtureserver::FixtureServer::Request;

// The sample dossiers the server knows; only the first has articles.
constexpr long KnownDossiers[] = {501, 502, 503};

// The six-digit limit keeps stoul in range without a try, and longer or non-digit values fall
// back.
std::size_t number(const std::string& text, std::size_t fallback) {
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return fallback;
    return static_cast<std::size_t>(std::stoul(text));
}

// The query is parsed again on each call, and the first value of `name` wins.
std::string field(const std::string& query, const std::string& name) {
    for (const auto& [key, value] : fixtureserver::FixtureServer::formFields(query))
        if (key == name) return value;
    return {};
}

// There are ten titles. Indexes 10 and above reuse them with " (suite)", so the 20 articles show
// each title twice.
const char* const Titles[] = {
    "Le programme complet du week-end", "Trois scènes au bord du lac",  "Les navettes depuis la gare",
    "La billetterie ouvre ce matin",    "Un village pour les familles", "Les bénévoles recrutent encore",
    "La scène électro change de place", "Le jazz à l'honneur dimanche", "Ce qu'il faut emporter",
    "La météo des trois jours",
};

}  // namespace

std::string dossierArticleItem(int index, std::time_t now) {
    // Index 0 is FirstDossierArticle. The date is a number of seconds: index 0 is ten minutes
    // before now and each next article is three hours older, e.g. index 2 is now - 22200. The
    // reaction total cycles from 0 to 3.
    long identifier = FirstDossierArticle + index;
    std::string item =
        R"({"model": "article", "id_type": )" + std::to_string(identifier) + R"(, "titre": ")" +
        Titles[index % std::size(Titles)] + (index >= static_cast<int>(std::size(Titles)) ? " (suite)" : "") +
        R"(", "aresum": "Tout sur le festival, épisode )" + std::to_string(index + 1) +
        R"(.", "login": "La rédaction", "date": )" + std::to_string(now - index * 3 * 3600 - 600) +
        R"(, "id_thema": 10, "id_world_index": 501, "nom_world": "Festivals", "nbr_reactions": {"total": )" +
        std::to_string(index % 4) + "}";
    // Every third item, starting at index 0, carries the picture fields.
    if (index % 3 == 0) item += R"(, "id_galerie_media": 9001, "fingerprint_media": 3)";
    return item + "}";
}

namespace {

// A page (offset, count) of the first `total` articles of dossier 501.
std::string articlesPage(std::size_t total, std::size_t offset, std::size_t count, std::time_t now) {
    std::string items;
    // The loop also stops at `total`, so an offset past it gives an empty data array while count
    // still reports `total`. A total of 0 always gives an empty page.
    for (std::size_t index = offset; index < total && index < offset + count; ++index) {
        if (!items.empty()) items += ", ";
        items += dossierArticleItem(static_cast<int>(index), now);
    }
    return R"({"errno_tab": {"sess": {"errno": 1, "msg": "ok"}}, "root_tab": {"articles": {"count": )" +
           std::to_string(total) + R"(, "data": [)" + items + "]}}}";
}

}  // namespace

std::string dossierArticlesAnswer(long dossier, std::size_t offset, std::size_t count, std::time_t now) {
    // Only ManyArticlesDossier has articles; any other identifier gets an empty page with count 0,
    // not an error.
    return articlesPage(dossier == ManyArticlesDossier ? DossierArticleCount : 0, offset, count, now);
}

void installNewsDossier(fixtureserver::FixtureServer& server, std::function<std::time_t()> now) {
    if (!now) now = [] { return presentMoment(); };
    // One path per set of known dossiers, named in ascending order and
    // joined by commas as the client joins a reader's dossiers: the reader's
    // feed asks for all of them at once. Their articles are dossier 501's
    // when the set holds it (the others have none).
    constexpr std::size_t Known = std::size(KnownDossiers);
    // `set` runs over the masks 1 to 7, one bit per dossier. Walking `i` upward names the dossiers
    // in array order, e.g. mask 5 gives "501,503".
    for (unsigned set = 1; set < (1u << Known); ++set) {
        std::string joined;
        bool many = false;
        for (std::size_t i = 0; i < Known; ++i) {
            if (!(set & (1u << i))) continue;
            if (!joined.empty()) joined += ",";
            joined += std::to_string(KnownDossiers[i]);
            many = many || KnownDossiers[i] == ManyArticlesDossier;
        }
        // The total is fixed per path at install time and captured by the handler.
        std::size_t total = many ? DossierArticleCount : 0;
        auto handler = [total, now](const Request& request) {
            return Answer{.contentType = "application/json",
                          .body = articlesPage(total, number(field(request.query, "de"), 0),
                                               number(field(request.query, "a"), 15), now())};
        };
        std::string path = "/actu/mobile/get_fil.json/argv/id_world_index/" + joined;
        server.answer(path, handler);
        // The path is registered both with and without the trailing slash.
        server.answer(path + "/", handler);
    }
}

}  // namespace devserver
