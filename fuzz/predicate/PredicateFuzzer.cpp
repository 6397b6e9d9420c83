// Fuzz target for the object store's predicate format. Each input is a
// predicate format (with a fixed list of arguments for its %@, %K and %d).
// A format that parses must
//   - write a format (predicateFormat) that parses back to an equal predicate,
//   - select the same objects of a small fixed store in SQL (a fetch) and in
//     memory (the predicate, resolved for the entity or not, evaluated on
//     every object), with the same count, or fail to resolve for the entity
//     in both.
// Any difference aborts, so that the fuzzer keeps the input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/Predicate.h"

namespace {

[[noreturn]] void disagree(std::string_view format, const std::string& what) {
    std::fprintf(stderr, "predicate \"%.*s\": %s\n", static_cast<int>(format.size()), format.data(), what.c_str());
    std::abort();
}

std::string describe(core::ErrorPtr error) { return error ? error->localizedDescription() : "no error"; }

// The store every input is checked against: the test model's tracks, radios
// and articles with holes (nil) in their columns, so that nil, kinds and
// relationships all come into play.
struct Fixture {
    std::shared_ptr<const store::ManagedObjectModel> model;
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator;
    core::Ref<store::ManagedObjectContext> context;
    std::vector<std::string> entities{"Track", "Radio", "Article", "Dossier"};

    Fixture() {
        core::ErrorPtr error;
        const char* fixtures = std::getenv("STORE_FIXTURES");
        model = store::ManagedObjectModel::modelAtPath(
            std::string(fixtures ? fixtures : STORE_FIXTURES) + "/Library.momd", &error);
        if (!model) disagree("", "no model: " + describe(error));
        char directory[] = "/tmp/predicate-fuzzer-XXXXXX";
        if (!mkdtemp(directory)) disagree("", "no temporary directory");
        std::string path = std::string(directory) + "/Library.sqlite";
        coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
        if (!coordinator->addSQLiteStore(path, {}, &error)) disagree("", "no store: " + describe(error));
        auto writer = store::ManagedObjectContext::create();
        writer->setPersistentStoreCoordinator(coordinator);
        auto insert = [&](const char* entity, core::Dictionary values) {
            auto object = writer->insertNewObject(entity, &error);
            for (const auto& [key, value] : values) object->setValueForKey(value, key.string());
            return object;
        };
        auto one = insert("Radio", {{"identifier", 1}, {"title", "One"}, {"enabled", true}, {"listeners", 2}});
        auto two = insert("Radio", {{"identifier", 2}, {"title", "2"}, {"enabled", false}});
        auto three = insert("Radio", {{"identifier", 3}});
        struct Row {
            int id;
            core::Value title, artist, rating, date, small, price;
            core::Ref<store::ManagedObject> radio;
        } rows[] = {
            {1, "Alpha", "Alpha", 1.5, core::Date{1000}, -3, core::Decimal(25, -1), one},
            {2, "Bravo", "Zed", 2.5, core::Date{2000}, 0, core::Decimal(5), one},
            {3, "Charlie", nullptr, 3.0, nullptr, 7, nullptr, two},
            {4, nullptr, "Yan", nullptr, core::Date{4000}, nullptr, core::Decimal(1), two},
            {5, "alpha", "alpha", 5.0, core::Date{5000}, 2, nullptr, nullptr},
            {6, "3", nullptr, 0.5, core::Date{500}, nullptr, core::Decimal(25, -1), three},
            {7, "Étoile", "X", 3.0, core::Date{7000}, 1, nullptr, one},
            {8, "", "", 2.5, core::Date{2000}, -1, core::Decimal(0), two},
            {9, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, three},
            {10, "10", "2", 10.0, core::Date{-5}, 10, core::Decimal(10), nullptr},
        };
        std::vector<core::Ref<store::ManagedObject>> tracks;
        for (const Row& r : rows) {
            auto track = insert("Track", {{"identifier", r.id},
                                          {"title", r.title},
                                          {"artist", r.artist},
                                          {"rating", r.rating},
                                          {"dateCreated", r.date},
                                          {"small", r.small},
                                          {"price", r.price}});
            if (r.radio) track->setValueForKey(core::Value(r.radio), "radio");
            tracks.push_back(track);
        }
        one->setValueForKey(core::Value(tracks[0]), "currentTrack");
        two->setValueForKey(core::Value(tracks[3]), "currentTrack");
        auto ann = insert("User", {{"identifier", 1}, {"login", "ann"}});
        auto d1 = insert("Dossier", {{"identifier", "d1"}, {"name", "Alpha"}, {"user", ann}});
        auto d2 = insert("Dossier", {{"identifier", "2"}});
        struct ArticleRow {
            int id;
            core::Value title;
            bool read;
            core::Ref<store::ManagedObject> dossier;
        } articles[] = {
            {1, "Alpha", false, d1}, {2, nullptr, true, d1}, {3, "d1", false, d2}, {4, "2", false, nullptr}};
        for (const auto& a : articles) {
            auto article = insert("Article", {{"identifier", a.id}, {"title", a.title}, {"read", a.read}});
            if (a.dossier) article->setValueForKey(core::Value(a.dossier), "dossier");
        }
        if (!writer->save(&error)) disagree("", "cannot save the fixture: " + describe(error));
        // Fetches of a context with nothing pending go to SQL.
        context = store::ManagedObjectContext::create();
        context->setPersistentStoreCoordinator(coordinator);
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture();
    return *f;
}

std::set<std::string> idsOf(const std::vector<core::Ref<store::ManagedObject>>& objects) {
    std::set<std::string> ids;
    for (const auto& o : objects) ids.insert(o->objectID().URIRepresentation());
    return ids;
}

std::string list(const std::set<std::string>& ids) {
    std::string s;
    for (const auto& id : ids) s += (s.empty() ? "" : " ") + id.substr(id.rfind('/') + 1);
    return "{" + s + "}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fixture& f = fixture();
    std::string_view format(reinterpret_cast<const char*>(data), size);
    const core::Array arguments{"title", 3, "Alpha", core::Array{1, "2", nullptr}, "radio.title", 2.5};
    core::ErrorPtr error;
    auto predicate = store::Predicate::withFormat(format, arguments, &error);
    if (!predicate) return 0;

    std::string written = predicate->predicateFormat();
    auto again = store::Predicate::withFormat(written, {}, &error);
    if (!again) disagree(format, "its format \"" + written + "\" does not parse: " + describe(error));
    if (!again->isEqual(*predicate))
        disagree(format, "its format \"" + written + "\" parses to \"" + again->predicateFormat() + "\"");

    for (const std::string& name : f.entities) {
        const store::EntityDescription& entity = *f.model->entityNamed(name);
        store::FetchRequest request(name);
        request.setPredicate(predicate);
        core::ErrorPtr fetchError;
        auto fetched = f.context->executeFetchRequest(request, &fetchError);
        auto resolved = predicate->resolvedForEntity(entity, nullptr);
        if (!resolved) {
            if (fetched) disagree(format, "resolves for no " + name + " but fetches");
            continue;
        }
        if (!fetched) disagree(format, "resolves for " + name + " but does not fetch: " + describe(fetchError));
        store::FetchRequest all(name);
        auto everything = f.context->executeFetchRequest(all, nullptr);
        std::vector<core::Ref<store::ManagedObject>> matching, direct;
        for (const auto& o : *everything) {
            if (resolved->evaluateWithObject(core::Value(o))) matching.push_back(o);
            if (predicate->evaluateWithObject(core::Value(o))) direct.push_back(o);
        }
        auto inSQL = idsOf(*fetched), inMemory = idsOf(matching), unresolved = idsOf(direct);
        if (inSQL != inMemory) disagree(format, name + ": SQL " + list(inSQL) + ", memory " + list(inMemory));
        if (inSQL != unresolved)
            disagree(format, name + ": SQL " + list(inSQL) + ", memory without resolving " + list(unresolved));
        auto count = f.context->countForFetchRequest(request, nullptr);
        if (!count || *count != inSQL.size()) disagree(format, name + ": the count differs from the fetch");
    }
    return 0;
}
