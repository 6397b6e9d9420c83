#include "libs/controllers/HSControllerMarker.h"

#include "platform/core/Class.h"

CORE_DEFINE_CLASS(HSControllerMarker, core::Object)
