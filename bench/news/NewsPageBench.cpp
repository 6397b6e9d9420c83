// The news data path, from one run:
// - one page answer of 15 articles with 20 paragraphs each, served by the
//   fixture web server and read 100 times through the whole pipeline (fetch,
//   parse, decode, map, merge) into a fresh news store each time, then saved
//   as a list controller saves it: articles per second;
// - the same answer read again into the last store, when nothing changed:
//   its time (nothing may be saved);
// - the HTML of a 200-paragraph article, as the article page composes it:
//   microseconds (median of 1,000).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "libs/pipeline/RUDClient.h"
#include "news/screens/article/BCArticleHTML.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/model/BCHtmlComponent.h"
#include "news/services/model/BCParagraph.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/net/URLRequest.h"
#include "tests/support/FixtureServer.h"
#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"

namespace {

constexpr int kArticles = 15;
constexpr int kParagraphsPerArticle = 20;
constexpr int kReads = 100;
constexpr int kLongArticleParagraphs = 200;
constexpr int kHtmlRounds = 1000;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

core::Value paragraphItem(int article, int index) {
    static const char* kinds[] = {"ptitre", "p", "pmedia", "pliste", "p", "pexterne", "ptop", "p"};
    const char* kind = kinds[index % 8];
    std::string text = "Paragraph " + std::to_string(index) + " of article " + std::to_string(article);
    core::Dictionary item{{"model", kind}, {"id_type", index + 1}, {"data", text}};
    if (std::string(kind) == "pmedia") item.set("media", 50000 + article * 100 + index);
    if (std::string(kind) == "pliste" || std::string(kind) == "ptop") item.set("data", "one__EOL__two__EOL__" + text);
    if (std::string(kind) == "p") item.set("data", "<p>A <b>bold</b> " + text + "</p>");
    return core::Value(std::move(item));
}

std::string pageAnswer() {
    core::Array articles;
    for (int a = 0; a < kArticles; ++a) {
        core::Array body;
        for (int p = 0; p < kParagraphsPerArticle; ++p) body.push_back(paragraphItem(a, p));
        articles.push_back(core::Dictionary{{"model", "article"},
                                            {"id_type", 1000 + a},
                                            {"titre", "Article " + std::to_string(a)},
                                            {"aresum", "The abstract of article " + std::to_string(a)},
                                            {"login", "redaction"},
                                            {"published_date", "2015-06-01 10:00:00"},
                                            {"published_url_article", "http://127.0.0.1/actu/" + std::to_string(a)},
                                            {"id_thema", 10 + a % 3},
                                            {"id_world_index", 500 + a % 4},
                                            {"id_galerie_media", 9000 + a},
                                            {"fingerprint_media", 1},
                                            {"nbr_reactions", core::Dictionary{{"total", a}}},
                                            {"tab_format", core::Dictionary{{"data", core::Value(std::move(body))}}}});
    }
    return core::JSON::write(core::Value(core::Dictionary{
        {"errno_tab", core::Dictionary{{"sess", core::Dictionary{{"errno", 1}}}}},
        {"root_tab", core::Dictionary{{"articles", core::Dictionary{{"data", core::Value(std::move(articles))}}}}}}));
}

// One read through the pipeline into the default news store of the current
// caches directory; answers the number of articles handed back.
std::size_t readPage(const testsupport::FixtureServer& server) {
    auto context = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    auto client = std::make_shared<RUDClient>(context);
    auto request = net::URLRequest::requestWithURL(*core::URL::parse(server.url("/actu/mobile/get_fil.json?v=2")));
    std::size_t count = 0;
    bool done = false;
    client->process(core::Value(request), [&](const core::Value& objects, core::ErrorPtr error) {
        if (error) std::fprintf(stderr, "read failed: %s\n", error->description().c_str());
        count = objects.isArray() ? objects.count() : 0;
        done = true;
    });
    core::RunLoop::main().runUntil([&] { return done; }, 120);
    return count;
}

void useCaches(const std::string& path) {
    std::filesystem::create_directories(path);
    setenv("XDG_CACHE_HOME", path.c_str(), 1);
}

}  // namespace

int main() {
    core::Paths::setApplicationFolderName("news_bench");
    core::ProgramEnd programEnd;
    core::RunLoop::main();  // this thread is the main thread
    std::string home =
        (std::filesystem::temp_directory_path() / ("kestrel-news-bench-" + std::to_string(getpid()))).string();
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        std::string path = home + "/" + variable;
        std::filesystem::create_directories(path);
        setenv(variable, path.c_str(), 1);
    }
    setenv("KESTREL_RESOURCES", KESTREL_BENCH_RESOURCES, 0);

    testsupport::FixtureServer server(home);
    server.answer("/actu/mobile/get_fil.json", {.contentType = "application/json", .body = pageAnswer()});

    // 100 reads, each into a fresh store (a caches directory of its own).
    bool allRead = true;
    double total = 0;
    double opening = 0;
    for (int run = 0; run < kReads; ++run) {
        useCaches(home + "/caches-" + std::to_string(run));
        // Opening the store (schema, first file writes) is counted apart.
        auto openStart = Clock::now();
        BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
        opening += secondsSince(openStart);
        auto start = Clock::now();
        std::size_t read = readPage(server);
        core::ErrorPtr error;
        bool saved = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext()->save(&error);
        total += secondsSince(start);
        allRead = allRead && read == static_cast<std::size_t>(kArticles) && saved;
    }

    // The same answer again into the last store: nothing changes, nothing is saved.
    auto context = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    int saves = 0;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        store::ManagedObjectContext::DidSaveNotification, context.get(), [&](const core::Notification&) { ++saves; });
    auto start = Clock::now();
    std::size_t again = readPage(server);
    bool changed = context->hasChanges();
    if (changed) context->save(nullptr);
    double unchanged = secondsSince(start);
    core::NotificationCenter::defaultCenter().removeObserver(token);
    bool savedNothing = !changed && saves == 0;

    // The HTML of a 200-paragraph article, composed as the article page does.
    auto article = std::dynamic_pointer_cast<BCArticle>(context->insertNewObject("Article"));
    article->setValueForKey(core::Value(1), "identifier");
    for (int p = 0; p < kLongArticleParagraphs; ++p) {
        core::Value item = paragraphItem(1, p);
        static const char* entities[] = {"TitleParagraph", "HTMLParagraph", "ListParagraph", "ExternalParagraph"};
        auto paragraph = context->insertNewObject(entities[p % 4]);
        paragraph->setValueForKey(core::Value("long_" + std::to_string(p)), "identifier");
        paragraph->setValueForKey(core::Value(static_cast<std::int64_t>(kLongArticleParagraphs - p)), "position");
        paragraph->setValueForKey(p % 4 == 2 ? core::Value("one__EOL__two <&> three") : item["data"], "content");
        paragraph->setValueForKey(core::Value(article), "article");
    }
    std::vector<double> micros;
    std::size_t length = 0;
    for (int round = 0; round < kHtmlRounds; ++round) {
        auto htmlStart = Clock::now();
        std::string page;
        for (const auto& paragraph : article->orderedParagraphs()) {
            auto component = std::dynamic_pointer_cast<BCHtmlComponent>(paragraph);
            if (component && component->supportAutoGeneration()) page += component->htmlComponent();
        }
        micros.push_back(secondsSince(htmlStart) * 1e6);
        length = page.size();
    }
    std::sort(micros.begin(), micros.end());
    // The whole page from the kit's templates (the same body, the title, the
    // dossier and related blocks filled in one pass), against the plain
    // concatenation above.
    article->setValueForKey(core::Value("Un long article"), "title");
    std::vector<double> pageMicros;
    std::size_t pageLength = 0;
    for (int round = 0; round < kHtmlRounds; ++round) {
        auto htmlStart = Clock::now();
        auto page = toHTML(*article);
        pageMicros.push_back(secondsSince(htmlStart) * 1e6);
        pageLength = page ? page->size() : 0;
    }
    std::sort(pageMicros.begin(), pageMicros.end());

    std::printf(
        "article page: %d articles of %d paragraphs, read %d times through the pipeline into a fresh store "
        "in %.3f s: %.0f articles/s (%.1f ms a read)\n",
        kArticles, kParagraphsPerArticle, kReads, total, kReads * kArticles / total, total / kReads * 1e3);
    std::printf("opening each fresh store (not counted above): %.1f ms\n", opening / kReads * 1e3);
    std::printf("same page again, nothing changed: %.1f ms, %zu articles, saved nothing: %s\n", unchanged * 1e3, again,
                savedNothing ? "yes" : "NO");
    std::printf("HTML of a %d-paragraph article: %.1f us (median of %d; %zu bytes)\n", kLongArticleParagraphs,
                micros[micros.size() / 2], kHtmlRounds, length);
    double pageMedian = pageMicros[pageMicros.size() / 2];
    std::printf(
        "the same article as the kit's page (templates, one pass): %.1f us (median of %d; %zu bytes), "
        "%.2fx the plain concatenation; aim: at most 3x: %s\n",
        pageMedian, kHtmlRounds, pageLength, pageMedian / micros[micros.size() / 2],
        pageMedian / micros[micros.size() / 2] <= 3 ? "met" : "NOT met");
    core::ProgramEnd::end();  // the writes done and the queues stopped before the folder goes
    std::filesystem::remove_all(home);
    return pageLength > 0 && allRead && again == static_cast<std::size_t>(kArticles) && savedNothing ? 0 : 1;
}
