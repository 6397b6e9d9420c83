/*
 * Lists the podcasts of one show page by page from the client, and filters and fetches stored
 * podcasts with the same show predicate. initWithShow sets up the store context and sorting, then
 * calls setShow to build the predicates. listObjectsRemotelyWithOptions passes the paging options
 * on to the client unchanged.
 */
#include "radio/core/lists/KRPodcastRemoteArrayController.h"

#include "radio/core/model/KRKestrelRadioDocumentController.h"

CORE_DEFINE_CLASS(KRPodcastRemoteArrayController, KRLimitOffsetRemoteArrayController,
                  [](core::ClassBuilder<KRPodcastRemoteArrayController>& c) { c.noFactory(); })

core::Ref<KRPodcastRemoteArrayController> KRPodcastRemoteArrayController::initWithShow(core::Ref<KRShow> show) {
    auto controller = std::make_shared<KRPodcastRemoteArrayController>();
    controller->setManagedObjectContext(KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext());
    controller->setEntityName("Podcast");
    // Newest creation date comes first; name, description and identifier, all descending, break
    // ties.
    controller->setSortDescriptors({store::SortDescriptor("creationDate", false), store::SortDescriptor("name", false),
                                    store::SortDescriptor("podcastDescription", false),
                                    store::SortDescriptor("identifier", false)});
    controller->setAutomaticallyRearrangesObjects(true);
    controller->setAutomaticallyPreparesContents(true);
    controller->setShow(std::move(show));
    return controller;
}

void KRPodcastRemoteArrayController::setShow(core::Ref<KRShow> show) {
    // The method returns early only when the show is unchanged and a filter already exists, so the
    // first call always builds the predicates, even for a null show.
    if (show_ == show && filterPredicate()) return;
    show_ = std::move(show);
    auto predicate = store::Predicate::withFormat("show == %@", {core::Value(show_)});
    setFilterPredicate(predicate);
    setFetchPredicate(predicate);
}

const core::Ref<KRClient>& KRPodcastRemoteArrayController::client() {
    // The client is made on first use unless setClient supplied one.
    if (!client_) client_ = std::make_shared<KRClient>();
    return client_;
}

void KRPodcastRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                    RemoteCompletion completion) {
    client()->listPodcastsForShow(
        show_, options, [completion = std::move(completion)](const core::Value& podcasts, core::ErrorPtr error) {
            // On error the podcasts value is dropped, so only the error reaches the paging code.
            completion(error ? core::Value() : podcasts, error);
        });
}
