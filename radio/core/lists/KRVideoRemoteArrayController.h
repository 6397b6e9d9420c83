#pragma once
// KRVideoRemoteArrayController: the videos of the station's channel, newest
// first, listed page by page.

#include "radio/core/service/KRClient.h"
#include "radio/core/lists/KRLimitOffsetRemoteArrayController.h"

class KRVideoRemoteArrayController : public KRLimitOffsetRemoteArrayController {
    CORE_OBJECT(KRVideoRemoteArrayController)

public:
    static core::Ref<KRVideoRemoteArrayController> create();

    const core::Ref<KRClient>& client();
    void setClient(core::Ref<KRClient> client) { client_ = std::move(client); }

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

private:
    core::Ref<KRClient> client_;
};
