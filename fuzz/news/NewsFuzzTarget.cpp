// A JSON answer of the news service through the pipeline to a saved store,
// as a read hands it on after the fetch: the first byte picks the request's
// path (and so the decoder), the rest is the body, parsed, decoded, mapped,
// merged into the context of a fresh store file and saved. The run
// completes once; a success gives objects of that context, and the store
// saves what was merged.

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz/FuzzTarget.h"
#include "libs/pipeline/core/RUDPipeline.h"
#include "libs/pipeline/decode/RUDDecoder.h"
#include "libs/pipeline/map/RUDMapper.h"
#include "libs/pipeline/merge/RUDMerger.h"
#include "libs/pipeline/parse/RUDParsedDocument.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStoreCoordinator.h"

namespace fuzz {

namespace {

// The paths of the news service's answers that are read into the store.
const char* const kPaths[] = {"/actu/mobile/arbo/",
                              "/actu/mobile/get_fil.json",
                              "/actu/mobile/get_article/",
                              "/world/api/get_info",
                              "/world/api/search_and_sort_by_interest.json/",
                              "/like/api/get_membre_world.json",
                              "/diz/api/get",
                              "/sess"};

// A folder of its own for the store files, made once.
const std::string& storeFolder() {
    static const std::string folder = [] {
        char name[] = "/tmp/fuzz-news-XXXXXX";
        const char* made = ::mkdtemp(name);
        KESTREL_FUZZ_CHECK(made != nullptr, "a folder for the store files");
        return std::string(made);
    }();
    return folder;
}

}  // namespace

int newsPipeline(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* path = kPaths[data[0] % std::size(kPaths)];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    core::ErrorPtr parseError;
    core::Value content = core::JSON::parse(text, &parseError);
    if (parseError) return 0;  // the parse stage stops there
    auto document = RUDParsedDocument::documentWithContent(std::move(content), "application/json");
    document->setDocumentURL(core::URL::parse(std::string("http://www.brivo.test") + path));

#ifdef KESTREL_FUZZ_ENTRY_POINT
    // The default document's own store goes to the run's folder, not the
    // user's caches (the replay test has a temporary home of its own).
    static const bool cachesSet = ::setenv("XDG_CACHE_HOME", (storeFolder() + "/caches").c_str(), 1) == 0;
    KESTREL_FUZZ_CHECK(cachesSet, "the caches folder is set");
#endif
    // The mappers read the news model from the default document.
    auto news = BCBrivoServicesDocumentController::defaultDocument();
    KESTREL_FUZZ_CHECK(news != nullptr, "the news document opens");
    static std::atomic<unsigned> serial{0};
    const std::string file = storeFolder() + "/news-" + std::to_string(serial++) + ".sqlite";
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(news->managedObjectModel());
    core::ErrorPtr error;
    KESTREL_FUZZ_CHECK(coordinator->addSQLiteStore(file, {}, &error), "a fresh store opens");
    auto context = store::ManagedObjectContext::create(store::ManagedObjectContext::ConcurrencyType::MainQueue);
    context->setPersistentStoreCoordinator(coordinator);

    auto pipeline = std::make_shared<RUDPipeline>();
    pipeline->setComponents(std::vector<core::Ref<RUDPipelineStage>>{
        std::make_shared<RUDDecoder>(), std::make_shared<RUDMapper>(), std::make_shared<RUDMerger>(context)});
    int calls = 0;
    core::Value objects;
    core::ErrorPtr failure;
    pipeline->process(core::Value(document), [&](const core::Value& result, core::ErrorPtr runError) {
        ++calls;
        objects = result;
        failure = std::move(runError);
    });
    bool done = core::RunLoop::main().runUntil([&] { return calls > 0; }, 30);
    KESTREL_FUZZ_CHECK(done && calls == 1, "the run completes once");
    if (!failure) {
        for (std::size_t i = 0; i < objects.count(); ++i) {
            auto object = objects[i].objectAs<store::ManagedObject>();
            KESTREL_FUZZ_CHECK(object && object->managedObjectContext() == context.get(),
                               "every object is one of the context");
        }
        KESTREL_FUZZ_CHECK(context->save(&error), "what was merged saves");
    }
    objects = core::Value();
    pipeline.reset();
    context.reset();
    coordinator.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((file + suffix).c_str());
    return 0;
}

}  // namespace fuzz

KESTREL_FUZZ_TARGET(fuzz::newsPipeline)
