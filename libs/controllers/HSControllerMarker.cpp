/*
 * Registers HSControllerMarker as a class derived from core::Object.
 */
#include "libs/controllers/HSControllerMarker.h"

#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSControllerMarker, core::Object)
