/*
 * Registers DODSectionDescriptionProtocol with the object class system, under core::Object.
 */
#include "libs/tablekit/DODSectionDescriptionProtocol.h"

#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(DODSectionDescriptionProtocol, core::Object)
