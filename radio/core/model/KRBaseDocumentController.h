#pragma once
// KRBaseDocumentController: the base of the radio documents: one local
// store, its model found by name in the resources, its SQLite file in the
// caches directory, one main-queue context, saved when the application goes
// to the background or terminates (HSDocumentController). The subclass
// (KRKestrelRadioDocumentController) names the data model and keeps the registry of named
// documents.

#include "libs/controllers/HSDocumentController.h"

// The application notifications on which documents save their context.
inline constexpr const char* KRApplicationWillTerminateNotification = HSApplicationWillTerminateNotification;
inline constexpr const char* KRApplicationDidEnterBackgroundNotification = HSApplicationDidEnterBackgroundNotification;

class KRBaseDocumentController : public HSDocumentController {
    CORE_OBJECT(KRBaseDocumentController)
};
