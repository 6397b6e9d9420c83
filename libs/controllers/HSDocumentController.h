#pragma once
// HSDocumentController: owns one local store: it finds the data model by
// name in the resources, opens (and if need be recreates) an SQLite file in
// the caches directory, and hands out one main-queue context on it. The store
// is a cache of what the web services said: a file that cannot be opened is
// thrown away and made anew. The context is saved when the application goes
// to the background or terminates.
//
// The class is abstract: an application's base document class derives from
// it (KRBaseDocumentController, BCBaseDocumentController), and its subclass
// names the data model and keeps the registry of named documents. Each store
// shares nothing with another: its own queue, coordinator, context and file.
//
// Store file: <caches>/<Model>-<name>.<environment>.sqlite, for example
// KestrelRadio-default.Production.sqlite; each environment has its own.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/files/Bundle.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/threads/ThreadChecker.h"
#include "platform/core/formats/URL.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStoreCoordinator.h"

// The application notifications on which documents save their context.
inline constexpr const char* HSApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* HSApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";

class HSDocumentController : public core::Object {
    CORE_OBJECT(HSDocumentController)

public:
    HSDocumentController() = default;
    ~HSDocumentController() override;

    // initWithName: false (the document is unusable) when the subclass names
    // no model, the name is empty, or the name is not a plain file-name part.
    bool initWithName(const std::string& name);

    // Hook: the data model's name. The base asserts "implementation required".
    virtual std::string managedObjectModelName() const;

    const std::string& name() const noexcept { return name_; }
    const std::string& storeType() const noexcept { return storeType_; }
    // The caches directory the store file was placed in (set when the store opens).
    const std::string& storeDirectory() const noexcept { return storeDirectory_; }

    // The main-queue context, made on first use (main thread only).
    const core::Ref<store::ManagedObjectContext>& managedObjectContext();
    // The coordinator with its store, made on first use; safe from any thread.
    std::shared_ptr<store::PersistentStoreCoordinator> persistentStoreCoordinator();
    // The data model (through the coordinator); safe from any thread. Once
    // the store is open it is answered without waiting for the document's
    // queue, so readers on other threads (the mappers) may ask for it often.
    std::shared_ptr<const store::ManagedObjectModel> managedObjectModel();

    // The compiled model's location: the main bundle, then each bundle at the
    // top of the main bundle, each first as "<Model>.mom" and then inside
    // "<Model>.momd".
    static std::optional<std::string> urlForManagedObjectModelNamed(const std::string& modelName);
    static std::optional<std::string> urlForManagedObjectModelNamed(const std::string& modelName,
                                                                    const std::shared_ptr<core::Bundle>& mainBundle);
    // <caches>/<documentFileName>.<environment>.sqlite; the store type plays no part.
    static std::string urlForStoreType(const std::string& storeType, const std::string& documentFileName);

    // Saves the context when it exists and has changes. The store is a
    // cache, so a failed save is logged and the changes are kept.
    void shouldSave(const core::Notification* notification = nullptr);
    void save(core::Object* sender = nullptr) { shouldSave(nullptr); }

    // Removes a store file with its -wal, -shm and -journal files.
    static void destroyStoreFiles(const std::string& path);

private:
    std::string name_;
    std::string storeType_;
    std::string storeDirectory_;
    std::optional<core::DispatchQueue> queue_;
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator_;
    std::mutex modelMutex_;  // guards model_, set once the coordinator is made
    std::shared_ptr<const store::ManagedObjectModel> model_;
    core::Ref<store::ManagedObjectContext> context_;
    core::NotificationCenter::Token terminateToken_;
    core::NotificationCenter::Token backgroundToken_;
    // The main-queue context is the main thread's.
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};
