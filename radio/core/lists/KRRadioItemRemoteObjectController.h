#pragma once
// KRRadioItemRemoteObjectController: what the current-show and current-track
// controllers share: the item on air on one radio. Before the first read it
// shows a stored item of the radio; each read asks the radio's own
// server-given path. Subclasses name the path and the client call.

#include <string>

#include "libs/controllers/HSRemoteObjectController.h"
#include "radio/core/service/KRClient.h"
#include "radio/core/model/KRRadio.h"

class KRRadioItemRemoteObjectController : public HSRemoteObjectController {
    CORE_OBJECT(KRRadioItemRemoteObjectController)

public:
    const core::Ref<KRRadio>& radio() const noexcept { return radio_; }
    // Sets the fetch predicate to the radio's items (none for no radio).
    void setRadio(core::Ref<KRRadio> radio);

    const core::Ref<KRClient>& client();
    void setClient(core::Ref<KRClient> client) { client_ = std::move(client); }

    // Only a radio with a server-given path for the item can be read.
    bool canReadObjectRemotelyWithError(core::ErrorPtr* error) override;
    void readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) override;

protected:
    // Binds a new controller to the radio store's entity and to `radio`.
    void configure(const char* entityName, core::Ref<KRRadio> radio);
    // The radio's server-given path for the item ("" when none).
    virtual std::string itemPath(const KRRadio& radio) const;
    // Reads the item of the radio through the client.
    virtual void readItem(KRClient& client, const core::Ref<KRRadio>& radio, KRClient::Completion completion);

private:
    core::Ref<KRRadio> radio_;
    core::Ref<KRClient> client_;
};
