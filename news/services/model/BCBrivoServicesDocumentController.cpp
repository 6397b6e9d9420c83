#include "news/services/model/BCBrivoServicesDocumentController.h"

#include <mutex>
#include <unordered_map>

#include "platform/core/files/Paths.h"

CORE_DEFINE_CLASS(BCBrivoServicesDocumentController, BCBaseDocumentController,
                  [](core::ClassBuilder<BCBrivoServicesDocumentController>& c) {})

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, core::Ref<BCBrivoServicesDocumentController>> documents;
};

Registry& registry() {
    // Leaked on purpose: documents are used until the very end of the process.
    static Registry* shared = new Registry;
    return *shared;
}

}  // namespace

core::Ref<BCBrivoServicesDocumentController> BCBrivoServicesDocumentController::defaultDocument() {
    return documentNamed(DefaultDocumentName);
}

core::Ref<BCBrivoServicesDocumentController> BCBrivoServicesDocumentController::documentNamed(const std::string& name) {
    // The mapper workers ask for the default document on the map queue, the
    // screens on the main thread: the registry is locked.
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto found = r.documents.find(name);
    if (found != r.documents.end() && found->second->storeDirectory() == core::Paths::cachesDirectory(false)) {
        return found->second;
    }
    auto document = std::make_shared<BCBrivoServicesDocumentController>();
    if (!document->initWithName(name)) return nullptr;
    r.documents[name] = document;
    return document;
}
