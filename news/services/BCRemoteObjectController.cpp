/*
 * The base read stops at not-implemented, so each subclass must supply its own. A failed save
 * before a read is only logged, and nothing else is done with it.
 */
#include "news/services/BCRemoteObjectController.h"

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"

CORE_DEFINE_CLASS(BCRemoteObjectController, HSRemoteObjectController)

void BCRemoteObjectController::readObjectRemotelyWithCompletionBlock(RemoteCompletion) { CORE_NOT_IMPLEMENTED(); }

void BCRemoteObjectController::didFailToSaveBeforeRemoteRead(const core::ErrorPtr& error) {
    CORE_LOG("failed to save prior remote read %@", error);
}
