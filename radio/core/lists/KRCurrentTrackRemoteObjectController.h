#pragma once
// KRCurrentTrackRemoteObjectController: the track on air on one radio. Before the first read it shows a
// stored track of the radio; each read asks the radio's own server-given path
// and shows the radio's currentTrack.

#include "radio/core/lists/KRRadioItemRemoteObjectController.h"

class KRCurrentTrackRemoteObjectController : public KRRadioItemRemoteObjectController {
    CORE_OBJECT(KRCurrentTrackRemoteObjectController)

public:
    static core::Ref<KRCurrentTrackRemoteObjectController> initWithRadio(core::Ref<KRRadio> radio);

protected:
    std::string itemPath(const KRRadio& radio) const override { return radio.currentTrackURL(); }
    void readItem(KRClient& client, const core::Ref<KRRadio>& radio, KRClient::Completion completion) override {
        client.currentTrackForRadio(radio, std::move(completion));
    }
};
