/*
 * Lists the radio service's shows page by page into the default document's Show store, showing
 * only the enabled ones, sorted by name. Each page's result enables the shows it names. The first
 * page also disables the stored shows it does not name. The store is then saved, with any failure
 * ignored, before the completion gets the list.
 */
#include "radio/core/KRShowRemoteArrayController.h"

#include "radio/core/KRFlagCorrection.h"
#include "radio/core/KRKestrelRadioDocumentController.h"

CORE_DEFINE_CLASS(KRShowRemoteArrayController, KRLimitOffsetRemoteArrayController,
                  [](core::ClassBuilder<KRShowRemoteArrayController>& c) {
                      c.factory([] { return KRShowRemoteArrayController::create(); });
                  })

core::Ref<KRShowRemoteArrayController> KRShowRemoteArrayController::create() {
    auto controller = std::make_shared<KRShowRemoteArrayController>();
    controller->setUp();
    return controller;
}

void KRShowRemoteArrayController::setUp() {
    setManagedObjectContext(KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext());
    setEntityName("Show");
    setFilterPredicate(store::Predicate::withFormat("enabled == YES"));
    setSortDescriptors({store::SortDescriptor("name", true)});
    setAutomaticallyRearrangesObjects(true);
    setAutomaticallyPreparesContents(true);
}

const core::Ref<KRClient>& KRShowRemoteArrayController::client() {
    if (!client_) client_ = std::make_shared<KRClient>();
    return client_;
}

void KRShowRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                 RemoteCompletion completion) {
    auto context = managedObjectContext();
    // Only the first page may stand for the whole list: disabling what a
    // later page does not name would hide the shows of the earlier pages.
    bool firstPage = options.get("de").isNumber() && options.get("de").integerValue() == 0;
    client()->listShowsWithOptions(options, [context, firstPage, completion = std::move(completion)](
                                                const core::Value& shows, core::ErrorPtr error) {
        if (error) {
            completion(core::Value(), error);
            return;
        }
        // A result that is not an array changes no flags and is still passed on without an error.
        if (shows.isArray()) {
            if (firstPage) KRFlagCorrection::disableMissingObjects("Show", shows.array(), context);
            KRFlagCorrection::enableListedObjects("Show", shows.array(), context);
            KRFlagCorrection::saveIgnoringFailure(context);
        }
        completion(shows, nullptr);
    });
}
