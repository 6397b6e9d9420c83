#pragma once
// KRTrackHistoryRemoteArrayController: the tracks played on one radio in the
// last hour, newest end first.

#include "libs/controllers/HSRemoteArrayController.h"
#include "radio/core/service/KRClient.h"
#include "radio/core/model/KRRadio.h"

class KRTrackHistoryRemoteArrayController : public HSRemoteArrayController {
    CORE_OBJECT(KRTrackHistoryRemoteArrayController)

public:
    static constexpr double HistoryInterval = 3600;

    static core::Ref<KRTrackHistoryRemoteArrayController> create();

    const core::Ref<KRRadio>& radio() const noexcept { return radio_; }
    // Sets the predicates to the radio's tracks (none for no radio).
    void setRadio(core::Ref<KRRadio> radio);

    const core::Ref<KRClient>& client();
    void setClient(core::Ref<KRClient> client) { client_ = std::move(client); }

    bool canListObjectsRemotelyWithError(core::ErrorPtr* error) override;
    void listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) override;

private:
    core::Ref<KRRadio> radio_;
    core::Ref<KRClient> client_;
};
