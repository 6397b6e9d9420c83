/*
 * Lists shows page by page from the client and keeps the stored shows' enabled flags in line with
 * the listing. Each answer enables the shows it names. The offset and count decide when
 * listedShows_ restarts and when the listing is complete. Once it is complete, every stored show
 * not named since the first page is disabled. The store is saved after each page, and the filter
 * keeps only enabled shows, sorted by name.
 */
#include "radio/core/lists/KRShowRemoteArrayController.h"

#include "radio/core/model/KRFlagCorrection.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"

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
    // Options without a numeric "de" count as a later page. Without a numeric "a" the page size is
    // 0, so no page ever counts as the last.
    bool firstPage = options.get("de").isNumber() && options.get("de").integerValue() == 0;
    std::size_t pageSize = options.get("a").isNumber() ? static_cast<std::size_t>(options.get("a").integerValue()) : 0;
    // The callback holds the controller so the flag correction can run when the answer arrives.
    auto self = std::static_pointer_cast<KRShowRemoteArrayController>(ref());
    client()->listShowsWithOptions(options, [self, firstPage, pageSize, completion = std::move(completion)](
                                                const core::Value& shows, core::ErrorPtr error) {
        if (error) {
            completion(core::Value(), error);
            return;
        }
        // For a=30 and 12 shows, lastPage is true and the shows missing from the listing are
        // disabled.
        if (shows.isArray()) self->correctFlags(shows.array(), firstPage, shows.count() < pageSize);
        completion(shows, nullptr);
    });
}

void KRShowRemoteArrayController::correctFlags(const core::Array& shows, bool firstPage, bool lastPage) {
    auto context = managedObjectContext();
    // A first page starts a new listing and drops the shows named by an earlier one.
    if (firstPage) listedShows_.clear();
    listedShows_.insert(listedShows_.end(), shows.begin(), shows.end());
    KRFlagCorrection::enableListedObjects("Show", shows, context);
    if (lastPage) KRFlagCorrection::disableMissingObjects("Show", listedShows_, context);
    KRFlagCorrection::saveIgnoringFailure(context);
}
