#include "libs/forms/HSCustomForm.h"

#include "platform/core/Class.h"

CORE_DEFINE_CLASS(HSCustomForm, HSDeclarativeForm)
