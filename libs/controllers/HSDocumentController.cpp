/*
 * Opens one document's local store and hands it out. initWithName checks the name and subscribes a
 * save handler. persistentStoreCoordinator builds the coordinator and its SQLite file once, on the
 * document's queue. managedObjectModel caches that coordinator's model under a mutex, and
 * managedObjectContext makes the main-queue context on the coordinator. A store that fails to open
 * is destroyed and opened once more; a second failure asserts. A save happens only when the
 * context exists and has changes.
 */
#include "libs/controllers/HSDocumentController.h"

#include "libs/environments/HSEnvironment.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Paths.h"

CORE_DEFINE_CLASS(HSDocumentController, core::Object,
                  [](core::ClassBuilder<HSDocumentController>& c) { c.noFactory(); })

namespace {

// The only store type initWithName sets; urlForStoreType ignores it when it builds the path.
constexpr const char* SQLiteStoreType = "SQLite";

// Document and environment names become part of the store's file name, so
// they must stay inside the caches directory.
bool isPlainFileNamePart(const std::string& text) {
    // Rejects an empty text, ".", "..", any slash and any NUL. For example, "default" passes and
    // "../x" fails.
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos &&
           text.find('\0') == std::string::npos;
}

}  // namespace

HSDocumentController::~HSDocumentController() {
    // Both tokens are removed so that no notification calls into a destroyed document.
    core::NotificationCenter::defaultCenter().removeObserver(terminateToken_);
    core::NotificationCenter::defaultCenter().removeObserver(backgroundToken_);
}

bool HSDocumentController::initWithName(const std::string& name) {
    std::string modelName = managedObjectModelName();
    // The subclass hook is asked before any state is set, so a failed call leaves the document
    // untouched.
    if (modelName.empty() || !isPlainFileNamePart(name)) return false;
    name_ = name;
    storeType_ = SQLiteStoreType;
    storeDirectory_ = core::Paths::cachesDirectory(false);
    // The queue is named after the model and serialises the coordinator's creation. It must exist
    // before persistentStoreCoordinator is called.
    queue_.emplace(modelName);

    // The observers hold the document weakly: the registry owns it.
    core::WeakRef<HSDocumentController> weak = std::static_pointer_cast<HSDocumentController>(ref());
    // One handler serves both notifications. If the document is already gone, the weak lock fails
    // and the handler does nothing.
    auto saveHandler = [weak](const core::Notification& notification) {
        if (auto self = weak.lock()) self->shouldSave(&notification);
    };
    auto& center = core::NotificationCenter::defaultCenter();
    terminateToken_ = center.addObserver(HSApplicationWillTerminateNotification, nullptr, saveHandler);
    backgroundToken_ = center.addObserver(HSApplicationDidEnterBackgroundNotification, nullptr, saveHandler);
    return true;
}

std::string HSDocumentController::managedObjectModelName() const {
    core::assertionFailed(__func__, __LINE__, "false", "implementation required");
}

std::optional<std::string> HSDocumentController::urlForManagedObjectModelNamed(const std::string& modelName) {
    return urlForManagedObjectModelNamed(modelName, core::Bundle::mainBundle());
}

std::optional<std::string> HSDocumentController::urlForManagedObjectModelNamed(
    const std::string& modelName, const std::shared_ptr<core::Bundle>& mainBundle) {
    if (!mainBundle) return std::nullopt;
    std::vector<std::shared_ptr<core::Bundle>> bundles{mainBundle};
    // After the main bundle, only the .bundle resources found inside it are searched, in the order
    // they are listed.
    for (const std::string& path : mainBundle->pathsForResourcesOfType("bundle")) {
        if (auto bundle = core::Bundle::bundleWithPath(path)) bundles.push_back(std::move(bundle));
    }
    for (const auto& bundle : bundles) {
        // Within one bundle a plain .mom wins over one inside a .momd. The first bundle that has
        // either one wins overall.
        if (auto path = bundle->pathForResource(modelName, "mom")) return path;
        if (auto path = bundle->pathForResource(modelName, "mom", modelName + ".momd")) return path;
    }
    return std::nullopt;
}

std::string HSDocumentController::urlForStoreType(const std::string& storeType, const std::string& documentFileName) {
    std::string environment = HSEnvironment::sharedEnvironment()->currentEnvironment();
    // An environment name that could escape the caches directory is replaced by the production
    // environment.
    if (!isPlainFileNamePart(environment)) environment = HSEnvironment::ProductionEnvironment;
    return core::Paths::cachesDirectory() + "/" + documentFileName + "." + environment + ".sqlite";
}

void HSDocumentController::destroyStoreFiles(const std::string& path) {
    // A missing file is no failure; one that cannot be removed is said, and
    // the store's second opening then tells whether it matters.
    core::ErrorPtr error;
    if (!store::PersistentStoreCoordinator::destroySQLiteStore(path, &error))
        CORE_LOG("cannot remove the store %s: %@", path.c_str(), error);
}

std::shared_ptr<store::PersistentStoreCoordinator> HSDocumentController::persistentStoreCoordinator() {
    // Runs synchronously on the document's queue, so callers on any thread build the coordinator
    // once; later calls return the cached one.
    return queue_->sync([this]() -> std::shared_ptr<store::PersistentStoreCoordinator> {
        if (coordinator_) return coordinator_;
        std::string modelName = managedObjectModelName();
        auto modelPath = urlForManagedObjectModelNamed(modelName);
        CORE_ASSERT(modelPath.has_value(), "unable to find URL for managed object model named %s", modelName.c_str());
        core::ErrorPtr error;
        auto model = store::ManagedObjectModel::modelAtPath(*modelPath, &error);
        CORE_ASSERT(model != nullptr, "unable to read managed object model %s: %s", modelPath->c_str(),
                    error ? error->localizedDescription().c_str() : "");
        coordinator_ = std::make_shared<store::PersistentStoreCoordinator>(model);

        // The model and document names are joined by a dash. For example, "Radio" and "default"
        // give <caches>/Radio-default.<environment>.sqlite.
        std::string storePath = urlForStoreType(storeType_, modelName + "-" + name_);
        store::PersistentStoreCoordinator::Options options;
        options.migrateAutomatically = true;
        if (!coordinator_->addSQLiteStore(storePath, options, &error)) {
            CORE_LOG("cannot open the store %s, making it anew: %@", storePath.c_str(), error);
            // A failed open deletes the store's files and tries once more. The error is cleared
            // first so the assertion reports only the second failure.
            destroyStoreFiles(storePath);
            error = nullptr;
            bool added = coordinator_->addSQLiteStore(storePath, options, &error);
            CORE_ASSERT(added, "failed to add persistent store, error is %s",
                        error ? error->localizedDescription().c_str() : "");
        }
        return coordinator_;
    });
}

std::shared_ptr<const store::ManagedObjectModel> HSDocumentController::managedObjectModel() {
    {
        // Fast path: once model_ is set, readers take only the mutex and never wait on the queue.
        std::lock_guard lock(modelMutex_);
        if (model_) return model_;
    }
    // The coordinator is fetched outside the lock because it may block on the queue while the
    // store opens.
    auto model = persistentStoreCoordinator()->model();
    std::lock_guard lock(modelMutex_);
    model_ = model;  // models are immutable once loaded
    return model;
}

const core::Ref<store::ManagedObjectContext>& HSDocumentController::managedObjectContext() {
    // The context uses the main queue, so it is made and handed out only on the main thread.
    CORE_CHECK_THREAD(threadChecker_);
    if (!context_) {
        auto context = store::ManagedObjectContext::create(store::ManagedObjectContext::ConcurrencyType::MainQueue);
        // On the context's first use, this call also opens the coordinator and the store file if
        // they do not exist yet.
        context->setPersistentStoreCoordinator(persistentStoreCoordinator());
        // Another process of the application may write the same file (a
        // second launch, a helper): a row it changed or deleted since this
        // context read it is read again, by a fetch or at a save, this
        // context's changed keys kept, rather than failing the save.
        context->setMergePolicy(store::MergePolicy::MergeByPropertyObjectTrump);
        context_ = std::move(context);
    }
    return context_;
}

void HSDocumentController::shouldSave(const core::Notification*) {
    // The notification argument is ignored. Nothing is saved when the context was never made or
    // has no changes.
    if (!context_ || !context_->hasChanges()) return;
    core::ErrorPtr error;
    if (!context_->save(&error)) CORE_LOG("failed to save with error %@", error);
}
