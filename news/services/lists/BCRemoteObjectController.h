#pragma once
// BCRemoteObjectController: the news services' remote object controller, the
// base of the article and dossier controllers. It behaves as
// HSRemoteObjectController, and logs a failed save of a new content before a
// read ("failed to save prior remote read ..."); the read goes on. It keeps
// what both kinds share: the news host to read from (the client's own host
// when none is given), the client, and showing the stored object of an
// identifier from the news store before the read answers.

#include <optional>

#include "libs/controllers/HSRemoteObjectController.h"
#include "news/services/service/BCClient.h"

class BCRemoteObjectController : public HSRemoteObjectController {
    CORE_OBJECT(BCRemoteObjectController)

public:
    const std::optional<core::URL>& hostURL() const { return hostURL_; }
    void setHostURL(std::optional<core::URL> url) {
        CORE_CHECK_THREAD(threadChecker_);
        hostURL_ = std::move(url);
    }
    // The shared client unless another was set.
    const core::Ref<BCClient>& client();
    void setClient(core::Ref<BCClient> client) {
        CORE_CHECK_THREAD(threadChecker_);
        client_ = std::move(client);
    }

    void readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) override;
    void didFailToSaveBeforeRemoteRead(const core::ErrorPtr& error) override;

protected:
    // Shows the stored `entityName` of that identifier from the news store.
    // The predicate keeps the identifier given here: a later change of
    // identifier changes what is read, not what a fetch finds.
    void setUp(const char* entityName, const core::Value& identifier, std::optional<core::URL> hostURL);
    // An identifier a read can ask for: neither nil, null nor an empty text.
    static bool isReadableIdentifier(const core::Value& identifier);
    // Reads the object of `identifier` through the client's `read` and hands
    // it to `completion` (none when the read failed).
    using ClientRead = void (BCClient::*)(const core::Value&, const std::optional<core::URL>&, BCClient::Completion);
    void readIdentified(ClientRead read, const core::Value& identifier, RemoteCompletion completion);

private:
    std::optional<core::URL> hostURL_;
    core::Ref<BCClient> client_;
};
