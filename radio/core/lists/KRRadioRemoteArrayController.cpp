#include "radio/core/lists/KRRadioRemoteArrayController.h"

#include "platform/core/threads/DispatchQueue.h"

#include "radio/core/model/KRFlagCorrection.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/model/KRRadio.h"

CORE_DEFINE_CLASS(KRRadioRemoteArrayController, HSRemoteArrayController,
                  [](core::ClassBuilder<KRRadioRemoteArrayController>& c) {
                      c.factory([] { return KRRadioRemoteArrayController::create(); });
                  })

core::Ref<KRRadioRemoteArrayController> KRRadioRemoteArrayController::create() {
    auto controller = std::make_shared<KRRadioRemoteArrayController>();
    controller->setUp();
    return controller;
}

void KRRadioRemoteArrayController::setUp() {
    setManagedObjectContext(KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext());
    setEntityName("Radio");
    setFetchPredicate(KRRadio::predicate());
    setFilterPredicate(KRRadio::predicate());
    setSortDescriptors({KRRadio::sortDescriptor()});
    setAutomaticallyRearrangesObjects(true);
}

const core::Ref<KRClient>& KRRadioRemoteArrayController::client() {
    if (!client_) client_ = std::make_shared<KRClient>();
    return client_;
}

void KRRadioRemoteArrayController::listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) {
    auto context = managedObjectContext();
    client()->listRadios(
        [context, completion = std::move(completion)](const core::Value& radios, core::ErrorPtr error) {
            if (!radios.isArray() || error) {
                completion(radios, error);
                return;
            }
            // The listed radios and the stale ones' correction reach the
            // store together, written off the main thread; the content
            // changes once they are stored. In a turn of its own: the
            // objects' hand-over to this thread has just taken one.
            core::DispatchQueue::main().async([radios, error, context, completion] {
                KRFlagCorrection::saveDisablingMissingObjects(
                    "Radio", radios.array(), context, [radios, error, completion] { completion(radios, error); });
            });
        });
}
