/*
 * Registers an empty subclass of the declarative form with the class system.
 */
#include "libs/forms/HSCustomForm.h"

#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSCustomForm, HSDeclarativeForm)
