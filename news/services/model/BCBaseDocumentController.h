#pragma once
// BCBaseDocumentController: the base of the news documents: one local
// store, its model found by name in the resources, its SQLite file in the
// caches directory, one main-queue context, saved when the application goes
// to the background or terminates (HSDocumentController). The subclass
// (BCBrivoServicesDocumentController) names the data model and keeps the registry of named
// documents. The news store shares nothing with the
// radio store.

#include "libs/controllers/HSDocumentController.h"

// The application notifications on which documents save their context.
inline constexpr const char* BCApplicationWillTerminateNotification = HSApplicationWillTerminateNotification;
inline constexpr const char* BCApplicationDidEnterBackgroundNotification = HSApplicationDidEnterBackgroundNotification;

class BCBaseDocumentController : public HSDocumentController {
    CORE_OBJECT(BCBaseDocumentController)
};
