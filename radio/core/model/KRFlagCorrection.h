#pragma once
// KRFlagCorrection: the corrections of the stored "enabled" flags after a
// list of the radio service: the objects a list names are enabled, the
// others disabled. Used by the radio and show lists.

#include <functional>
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
    // Saves the context and disables, in the same transaction, every stored
    // enabled object of the entity that is not among `objects` (named by
    // their identifiers, which the model keeps unique). The rows are written
    // off the main thread; `done` runs on the main thread once they are,
    // with the objects of the context up to date. A failed save is left for
    // the next one. A context that cannot save in the background (a child,
    // no store) and objects without an identifier take the fetch and the
    // save above on the calling thread instead. A large listing's
    // identifiers are read over several turns of the main loop first (all
    // again, at once, when the context's objects changed meanwhile).
    static void saveDisablingMissingObjects(const std::string& entityName, const core::Array& objects,
                                            const core::Ref<store::ManagedObjectContext>& context,
                                            std::function<void()> done);
    // The store is a cache: a failed save is left for the next one.
    static void saveIgnoringFailure(const core::Ref<store::ManagedObjectContext>& context);
};
