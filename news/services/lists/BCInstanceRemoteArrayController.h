#pragma once
// BCInstanceRemoteArrayController: the news instances (with their themas), by
// identifier, in one request to the client's host.

#include "news/services/service/BCClient.h"
#include "news/services/lists/BCRemoteArrayController.h"

class BCInstanceRemoteArrayController : public BCRemoteArrayController {
    CORE_OBJECT(BCInstanceRemoteArrayController)

public:
    static core::Ref<BCInstanceRemoteArrayController> create();
    BCInstanceRemoteArrayController() = default;

    void listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) override;

protected:
    void setUp();
};
