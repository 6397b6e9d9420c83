#pragma once
// BCRemoteArrayController: the news services' remote array controller, the
// base of every news list. It behaves as HSRemoteArrayController (remote
// state, read counting, saves, throttle, offline deferral); a subclass
// answers listObjectsRemotelyWithCompletionBlock with a news client call.

#include "libs/controllers/HSRemoteArrayController.h"
#include "platform/store/ManagedObject.h"

class BCClient;

class BCRemoteArrayController : public HSRemoteArrayController {
    CORE_OBJECT(BCRemoteArrayController)

public:
    // The news client the list reads from: the shared one unless another is set.
    const core::Ref<BCClient>& client();
    void setClient(core::Ref<BCClient> client);

    void listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) override;
    void updateObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) override;

    // The main-queue context of the news store's default document.
    static core::Ref<store::ManagedObjectContext> newsStoreContext();
    // The context of a stored object (null for none).
    static core::Ref<store::ManagedObjectContext> contextOfObject(const store::ManagedObject* object);
    // Calls the completion on the next turn of the main loop: (no objects, error).
    static void answerLater(RemoteCompletion completion, core::ErrorPtr error = nullptr);
    // BCClientErrorMissingSubject naming what is missing.
    static core::ErrorPtr missingSubjectError(const char* subject);
    // The client's answer handed to the list: its objects, or none and the
    // error.
    static RemoteCompletion toList(RemoteCompletion completion);

private:
    core::Ref<BCClient> client_;
};
