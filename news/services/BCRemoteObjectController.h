#pragma once
// BCRemoteObjectController: the news services' remote object controller, the
// base of the article and dossier controllers. It behaves as
// HSRemoteObjectController, and logs a failed save of a new content before a
// read ("failed to save prior remote read ..."); the read goes on.

#include "libs/controllers/HSRemoteObjectController.h"

class BCRemoteObjectController : public HSRemoteObjectController {
    CORE_OBJECT(BCRemoteObjectController)

public:
    void readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) override;
    void didFailToSaveBeforeRemoteRead(const core::ErrorPtr& error) override;
};
