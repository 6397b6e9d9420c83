/*
 * Gives the fixed-array section three behaviours. Its identifier comes from its class name and its
 * own address. It is selectable when any row object or the section itself has a handler. A tap
 * runs the object's handler and then the section's handler.
 */
#include "libs/tablekit/DODStaticContentSectionDescription.h"

#include <cstdio>

#include "libs/tablekit/DODStaticCellDescription.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(DODStaticContentSectionDescription, DODSectionDescriptionProtocol)

std::string DODStaticContentSectionDescription::sectionIdentifier() {
    char buffer[128];
    // The address keeps two sections of the same class apart, so they never share reuse queues.
    // snprintf truncates the identifier to 127 characters.
    std::snprintf(buffer, sizeof buffer, "%s+%p", className().c_str(), static_cast<const void*>(this));
    return buffer;
}

std::optional<bool> DODStaticContentSectionDescription::canSelectObjects() const {
    // Returns an answered false when there are no objects and no handlers, so the table does not
    // fall back to its default.
    for (const core::Value& object : objects_) {
        auto description = object.objectAs<DODStaticCellDescription>();
        if (description && description->selectedHandler) return true;
    }
    return static_cast<bool>(objectSelectedHandler);
}

void DODStaticContentSectionDescription::didSelectObjectAtIndex(std::size_t index) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(index < objects_.size(), "row %zu beyond the %zu objects of the section", index, objects_.size());
    // The object is copied out first, so the section handler still receives it even if the
    // object's own handler replaces the array.
    const core::Value object = objects_[index];
    if (auto description = object.objectAs<DODStaticCellDescription>(); description && description->selectedHandler)
        description->selectedHandler();
    if (objectSelectedHandler) objectSelectedHandler(object);
}
