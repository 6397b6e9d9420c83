#include "libs/tablekit/DODSectionDescriptionProtocol.h"

#include "platform/core/Class.h"

CORE_DEFINE_CLASS(DODSectionDescriptionProtocol, core::Object)
