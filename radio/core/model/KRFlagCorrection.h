#pragma once
// KRFlagCorrection: the corrections of the stored "enabled" flags after a
// list of the radio service: the objects a list names are enabled, the
// others disabled. Used by the radio and show lists.

#include <string>

#include "platform/store/ManagedObjectContext.h"

class KRFlagCorrection {
public:
    // Disables every enabled object of the entity that is not among `objects`.
    static void disableMissingObjects(const std::string& entityName, const core::Array& objects,
                                      const core::Ref<store::ManagedObjectContext>& context);
    // Enables every disabled object of the entity that is among `objects`.
    static void enableListedObjects(const std::string& entityName, const core::Array& objects,
                                    const core::Ref<store::ManagedObjectContext>& context);
    // The store is a cache: a failed save is left for the next one.
    static void saveIgnoringFailure(const core::Ref<store::ManagedObjectContext>& context);
};
