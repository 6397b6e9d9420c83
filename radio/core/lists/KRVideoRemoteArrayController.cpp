/*
 * Lists the station's videos page by page from the client, with the newest published first, over
 * stored Video objects. The base class's paging options go unchanged to the client call. On error
 * the videos value is dropped, so only the error is passed on.
 */
#include "radio/core/lists/KRVideoRemoteArrayController.h"

#include "radio/core/model/KRKestrelRadioDocumentController.h"

CORE_DEFINE_CLASS(KRVideoRemoteArrayController, KRLimitOffsetRemoteArrayController,
                  [](core::ClassBuilder<KRVideoRemoteArrayController>& c) {
                      c.factory([] { return KRVideoRemoteArrayController::create(); });
                  })

core::Ref<KRVideoRemoteArrayController> KRVideoRemoteArrayController::create() {
    auto controller = std::make_shared<KRVideoRemoteArrayController>();
    controller->setManagedObjectContext(KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext());
    controller->setEntityName("Video");
    // Descending publishedDate keeps the newest video at the top.
    controller->setSortDescriptors({store::SortDescriptor("publishedDate", false)});
    controller->setAutomaticallyRearrangesObjects(true);
    controller->setAutomaticallyPreparesContents(true);
    return controller;
}

const core::Ref<KRClient>& KRVideoRemoteArrayController::client() {
    // The client is made on first use unless setClient supplied one.
    if (!client_) client_ = std::make_shared<KRClient>();
    return client_;
}

void KRVideoRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                  RemoteCompletion completion) {
    client()->listYoutubeVideosWithOptions(
        options, [completion = std::move(completion)](const core::Value& videos, core::ErrorPtr error) {
            completion(error ? core::Value() : videos, error);
        });
}
