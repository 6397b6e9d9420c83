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
#include "tests/platform/store/PredicateDataSet.h"

namespace {

[[noreturn]] void disagree(std::string_view format, const std::string& what) {
    std::fprintf(stderr, "predicate \"%.*s\": %s\n", static_cast<int>(format.size()), format.data(), what.c_str());
    std::abort();
}

std::string describe(core::ErrorPtr error) { return error ? error->localizedDescription() : "no error"; }

// The store every input is checked against: the predicate tests' data set
// (tests/platform/store/PredicateDataSet.h) with a few rows more, so that
// nil, kinds and relationships all come into play.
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
        // The tests' data set, and a few rows of the fuzzer's own beside it:
        // a third radio whose title reads as a number, a track of nothing but
        // nils, one of numbers written as text, and titled articles.
        predicatedata::Objects data = predicatedata::insert(*writer);
        auto insert = [&](const char* entity, core::Dictionary values) {
            auto object = writer->insertNewObject(entity, &error);
            for (const auto& [key, value] : values) object->setValueForKey(value, key.string());
            return object;
        };
        data.radioOne->setValueForKey(core::Value(2), "listeners");
        auto three = insert("Radio", {{"identifier", 3}, {"title", "2"}});
        insert("Track", {{"identifier", 9}, {"radio", three}});
        insert("Track", {{"identifier", 10},
                         {"title", "10"},
                         {"artist", "2"},
                         {"rating", 10.0},
                         {"dateCreated", core::Date{-5}},
                         {"small", 10},
                         {"price", core::Decimal(10)}});
        data.tracks[5]->setValueForKey(core::Value(three), "radio");
        data.radioOne->setValueForKey(core::Value(data.tracks[0]), "currentTrack");
        data.radioTwo->setValueForKey(core::Value(data.tracks[3]), "currentTrack");
        data.dossiers[0]->setValueForKey(core::Value("Alpha"), "name");
        const char* titles[] = {"Alpha", nullptr, "d1", "2", "10"};
        for (std::size_t i = 0; i < data.articles.size(); ++i)
            if (titles[i]) data.articles[i]->setValueForKey(core::Value(titles[i]), "title");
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
