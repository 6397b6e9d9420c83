#pragma once
// KRShowRemoteArrayController: the enabled shows by name, listed page by
// page from the radio service. The show mapper stores every show disabled,
// so after each page the shows of the page are enabled; the stored shows
// that the first page does not name are disabled (they come back with the
// page that holds them).

#include "radio/core/KRClient.h"
#include "radio/core/KRLimitOffsetRemoteArrayController.h"

class KRShowRemoteArrayController : public KRLimitOffsetRemoteArrayController {
    CORE_OBJECT(KRShowRemoteArrayController)

public:
    static core::Ref<KRShowRemoteArrayController> create();

    const core::Ref<KRClient>& client();
    void setClient(core::Ref<KRClient> client) { client_ = std::move(client); }

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

protected:
    void setUp();

private:
    core::Ref<KRClient> client_;
};
