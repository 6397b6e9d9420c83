#pragma once
// KRCurrentShowRemoteObjectController: the show on air on one radio. Before the first read it shows a
// stored show of the radio; each read asks the radio's own server-given path
// and shows the radio's currentShow.

#include "radio/core/lists/KRRadioItemRemoteObjectController.h"

class KRCurrentShowRemoteObjectController : public KRRadioItemRemoteObjectController {
    CORE_OBJECT(KRCurrentShowRemoteObjectController)

public:
    static core::Ref<KRCurrentShowRemoteObjectController> initWithRadio(core::Ref<KRRadio> radio);

protected:
    std::string itemPath(const KRRadio& radio) const override { return radio.currentShowURL(); }
    void readItem(KRClient& client, const core::Ref<KRRadio>& radio, KRClient::Completion completion) override {
        client.currentShowForRadio(radio, std::move(completion));
    }
};
