#pragma once
// KRRadioRemoteArrayController: the enabled radios, by identifier, listed
// from the radio service. After a successful list the stored radios that the
// answer no longer names are disabled (the radio mapper enables those it
// maps), and the store is saved.
//
//   auto radios = KRRadioRemoteArrayController::create();
//   radios->fetch();   // what the store holds
//   radios->list();    // then the service's answer

#include "libs/controllers/HSRemoteArrayController.h"
#include "radio/core/service/KRClient.h"

class KRRadioRemoteArrayController : public HSRemoteArrayController {
    CORE_OBJECT(KRRadioRemoteArrayController)

public:
    static core::Ref<KRRadioRemoteArrayController> create();

    const core::Ref<KRClient>& client();
    void setClient(core::Ref<KRClient> client) { client_ = std::move(client); }

    void listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) override;

protected:
    void setUp();

private:
    core::Ref<KRClient> client_;
};
