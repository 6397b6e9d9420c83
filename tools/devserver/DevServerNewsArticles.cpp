/*
 * Answers the news feed and article requests from three built-in sample articles, assembling each
 * article's JSON per request. Its date is counted back from the current moment, "@BASE@" marks
 * become the server's base URL, and "@DATE:<id>@" marks in a body become the related article's own
 * date field. latestArticlesAnswer filters and pages the samples, articleAnswer finds one or
 * builds a dossier article's page, and installNewsArticles scripts both handlers plus a short-link
 * redirect.
 */
#include "tools/devserver/DevServerNewsArticles.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "tools/devserver/DevServerNewsComments.h"
#include "tools/devserver/DevServerNewsDossier.h"
#include "tools/devserver/DevServerPresent.h"

namespace devserver {

namespace {

using Answer = fixtureserver::FixtureServer::Answer;
using Request = fixtureserver::FixtureServer::Request;

// One sample article: its list item's fields before and after its date and
// body, split so that the date and the server's base URL go in between.
struct SampleArticle {
    // Matched against a request's id_article, and substituted for "@DATE:<identifier>@" marks in
    // bodies.
    long identifier;
    long thema;
    const char* dateKey;  // "published_date" and "pub_date" take local time, "date" seconds
    const char* fields;   // the item's other fields, "@BASE@" for the server's base URL
    const char* body;     // the paragraphs ("tab_format"), "@BASE@" as above
};

// The articles of data/actu/mobile/get_fil.json, newest first; their ages
// are SampleArticleAges, in this order.
const std::vector<SampleArticle>& sampleArticles() {
    // Built once, on the first call; its order is the index shared by SampleArticleAges, dateField
    // and the feed's paging.
    static const std::vector<SampleArticle> articles{
        {101, 10, "published_date",
         R"("titre": "Le festival d'été ouvre ses portes", "aresum": "Trois jours de concerts au bord du lac.", )"
         R"("description": "Festival d'été", "login": "La rédaction", )"
         R"("published_url_article": "@BASE@/actu/101.html", "tinyurl": "@BASE@/t/101", "id_thema": 10, )"
         R"("id_world_index": 501, "nom_world": "Festivals", "id_galerie_media": 9001, "fingerprint_media": 3, )"
         R"("is_liked": 0, "nbr_reactions": {"total": 12, "like": 9})",
         R"({"data": [)"
         R"({"model": "ptitre", "id_type": 1, "data": "Au programme"}, )"
         R"({"model": "p", "id_type": 2, "data": "Le festival accueille <b>quarante</b> groupes."}, )"
         R"({"model": "pmedia", "id_type": 3, "data": "La grande scène", "media": 9002}, )"
         R"({"model": "pliste", "id_type": 4, "data": "Vendredi : rock__EOL__Samedi : électro__EOL__Dimanche : jazz"}, )"
         R"({"model": "ptop", "id_type": 5, "data": "La scène du lac__EOL__Les food trucks"}, )"
         R"({"model": "pflop", "id_type": 6, "data": "Les files d'attente"}, )"
         R"({"model": "pexterne", "id_type": 7, "data": "<iframe src=\"@BASE@/embed/101.html\"></iframe>"}, )"
         R"({"model": "particlerelative", "id_type": 8, "data": "À lire aussi", "tab_data": [)"
         R"({"model": "article", "id_type": 102, "titre": "La billetterie est ouverte", "id_thema": 10, @DATE:102@}, )"
         R"({"model": "article", "id_type": 103, "titre": "Les artistes de l'édition", "id_thema": 11, @DATE:103@}]}]})"},
        {102, 10, "pub_date",
         R"("titre": "La billetterie est ouverte", "resum": "Les places sont en vente.", "login": "La rédaction", )"
         R"("id_thema": 10, "id_galerie": 9003, "fingerprint_media": 1, "nbr_reactions": {"total": 0})",
         R"({"data": [{"model": "p", "id_type": 1, "data": "Les places sont en vente depuis ce matin."}]})"},
        {103, 11, "date",
         R"("titre": "Les artistes de l'édition", "aresum": "La liste complète.", "login": "La rédaction", )"
         R"("id_thema": 11, "id_world_index": 501, "nbr_reactions": {"total": 4})",
         R"({"data": [{"model": "p", "id_type": 1, "data": "Quarante groupes, de la scène du lac au chapiteau."}]})"},
    };
    return articles;
}

std::string withBase(std::string text, const std::string& baseURL) {
    for (std::size_t at = text.find("@BASE@"); at != std::string::npos; at = text.find("@BASE@", at + baseURL.size()))
        text.replace(at, 6, baseURL);
    return text;
}

// Sample article `index`'s date as its field ("pub_date": "..."), in its
// own form.
std::string dateField(std::size_t index, std::time_t now) {
    const SampleArticle& article = sampleArticles()[index];
    // With now at 10000 and an age of 3600, the moment is 6400; because now comes from each
    // request, the dates move with the clock.
    std::time_t when = now - SampleArticleAges[index];
    // The "date" key takes the bare number of seconds, and the other keys take a quoted local date
    // text.
    std::string date =
        std::string(article.dateKey) == "date" ? std::to_string(when) : "\"" + localDateText(when) + "\"";
    return "\"" + std::string(article.dateKey) + "\": " + date;
}

// "@DATE:<identifier>@" in a body (a related article) becomes that sample
// article's date field, as its own item has it.
std::string withRelatedDates(std::string text, std::time_t now) {
    for (std::size_t index = 0; index < sampleArticles().size(); ++index) {
        std::string mark = "@DATE:" + std::to_string(sampleArticles()[index].identifier) + "@";
        // Searching from the start each time is enough, because the inserted date field never
        // holds a mark.
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), dateField(index, now));
    }
    return text;
}

std::string sampleItem(std::size_t index, std::time_t now, const std::string& baseURL) {
    const SampleArticle& article = sampleArticles()[index];
    // The fields get only the base URL; the body gets the base URL first, then the related dates.
    // The item's own date comes before its fields.
    return R"({"model": "article", "id_type": )" + std::to_string(article.identifier) + ", " + dateField(index, now) +
           ", " + withBase(article.fields, baseURL) +
           ", \"tab_format\": " + withRelatedDates(withBase(article.body, baseURL), now) + "}";
}

// The reply's envelope, with root_tab left open; each answer appends the root object and then
// closes the outer brace.
constexpr const char* Status = R"({"errno_tab": {"sess": {"errno": 1, "msg": "ok"}}, "root_tab": )";

std::size_t number(const std::string& text, std::size_t fallback) {
    // Anything other than 1 to 9 digits gives the fallback ("", "-1" and "2a" all do). This keeps
    // stoul in range and keeps offset plus count from overflowing.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return fallback;
    return static_cast<std::size_t>(std::stoul(text));
}

std::optional<std::string> field(const std::string& query, const std::string& name) {
    // The first field with that name wins; the result is nullopt when the query has none.
    for (const auto& [key, value] : fixtureserver::FixtureServer::formFields(query))
        if (key == name) return value;
    return std::nullopt;
}

}  // namespace

std::string latestArticlesAnswer(std::optional<long> thema, std::size_t offset, std::size_t count, std::time_t now,
                                 const std::string& baseURL) {
    std::vector<std::size_t> chosen;
    for (std::size_t index = 0; index < sampleArticles().size(); ++index)
        if (!thema || sampleArticles()[index].thema == *thema) chosen.push_back(index);
    std::string items;
    // Pages over the chosen articles: with thema 10 (articles 101 and 102), offset 1 and count 15
    // list only 102, and an offset past the end lists none.
    for (std::size_t i = offset; i < chosen.size() && i < offset + count; ++i) {
        if (!items.empty()) items += ", ";
        items += sampleItem(chosen[i], now, baseURL);
    }
    // "count" is every chosen article, not how many this page holds.
    return std::string(Status) + R"({"articles": {"count": )" + std::to_string(chosen.size()) + R"(, "data": [)" +
           items + "]}}}";
}

std::string articleAnswer(long article, std::time_t now, const std::string& baseURL) {
    std::string item;
    for (std::size_t index = 0; index < sampleArticles().size(); ++index)
        if (sampleArticles()[index].identifier == article) item = sampleItem(index, now, baseURL);
    // A dossier identifier replaces any sample found above, and is answered from the dossier's
    // list item.
    if (article >= FirstDossierArticle && article < FirstDossierArticle + DossierArticleCount) {
        // The dossier's list item with a body of one paragraph, its abstract.
        item = dossierArticleItem(static_cast<int>(article - FirstDossierArticle), now);
        std::string abstract;
        if (auto at = item.find(R"("aresum": ")"); at != std::string::npos) {
            // 11 is the length of the "aresum": " prefix; the abstract runs to the next quote, and
            // it stays empty when the item has no such key.
            at += 11;
            abstract = item.substr(at, item.find('"', at) - at);
        }
        // Drops the item's final closing brace so that tab_format goes inside the object; the
        // appended text closes it again.
        item.pop_back();
        item += R"(, "tab_format": {"data": [{"model": "p", "id_type": 1, "data": ")" + abstract + "\"}]}}";
    }
    // An identifier that matches neither a sample nor the dossier gives an empty string, which the
    // page handler turns into a 404.
    if (item.empty()) return {};
    return std::string(Status) + R"({"article": )" + item + "}}";
}

void installNewsArticles(fixtureserver::FixtureServer& server, const std::string& baseURL,
                         std::function<std::time_t()> now) {
    // Without a clock the present moment is used; now() is called on each request, so the dates
    // follow the clock.
    if (!now) now = [] { return presentMoment(); };
    auto json = [](std::string body, int status = 200) {
        return Answer{.status = status, .contentType = "application/json", .body = std::move(body)};
    };
    auto latest = [json, now, baseURL](const Request& request) {
        std::optional<long> thema;
        if (auto value = field(request.query, "id_thema")) {
            std::size_t parsed = number(*value, 0);
            thema = static_cast<long>(parsed);  // a thema that is no number has no article (0)
        }
        // "de" is the offset (default 0) and "a" the page size (default 15).
        return json(latestArticlesAnswer(thema, number(field(request.query, "de").value_or(""), 0),
                                         number(field(request.query, "a").value_or(""), 15), now(), baseURL));
    };
    // Each handler is scripted on four spellings of its path: with and without ".json", and with
    // and without a trailing slash.
    for (const char* path :
         {"/actu/mobile/get_fil.json", "/actu/mobile/get_fil.json/", "/actu/mobile/get_fil", "/actu/mobile/get_fil/"})
        server.answer(path, latest);

    auto page = [json, now, baseURL](const Request& request) {
        // A missing or non-numeric id_article becomes 0, which names no article and so gets the
        // 404 below.
        std::size_t article = number(field(request.query, "id_article").value_or(""), 0);
        std::string body = articleAnswer(static_cast<long>(article), now(), baseURL);
        if (body.empty()) return json(R"({"errno_tab": {"sess": {"errno": -1, "msg": "Article introuvable"}}})", 404);
        return json(body);
    };
    for (const char* path : {"/actu/mobile/get_article", "/actu/mobile/get_article/", "/actu/mobile/get_article.json",
                             "/actu/mobile/get_article.json/"})
        server.answer(path, page);

    // The short address of article 101 leads to its page on the site.
    server.answer("/t/101", Answer{.status = 301,
                                   .contentType = "text/plain",
                                   .body = "/actu/101.html",
                                   .headers = {{"Location", baseURL + "/actu/101.html"}}});
}

}  // namespace devserver
