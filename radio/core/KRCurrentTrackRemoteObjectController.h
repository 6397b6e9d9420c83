#pragma once
// KRCurrentTrackRemoteObjectController: the track on air on one radio. Before the first read it shows a
// stored track of the radio; each read asks the radio's own server-given path
// and shows the radio's currentTrack.

#include "libs/controllers/HSRemoteObjectController.h"
#include "radio/core/KRClient.h"
#include "radio/core/KRRadio.h"

class KRCurrentTrackRemoteObjectController : public HSRemoteObjectController {
    CORE_OBJECT(KRCurrentTrackRemoteObjectController)

public:
    static core::Ref<KRCurrentTrackRemoteObjectController> initWithRadio(core::Ref<KRRadio> radio);

    const core::Ref<KRRadio>& radio() const noexcept { return radio_; }
    // Sets the fetch predicate to the radio's tracks (none for no radio).
    void setRadio(core::Ref<KRRadio> radio);

    const core::Ref<KRClient>& client();
    void setClient(core::Ref<KRClient> client) { client_ = std::move(client); }

    // Only a radio with a currentTrackURL can be read.
    bool canReadObjectRemotelyWithError(core::ErrorPtr* error) override;
    void readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) override;

private:
    core::Ref<KRRadio> radio_;
    core::Ref<KRClient> client_;
};
