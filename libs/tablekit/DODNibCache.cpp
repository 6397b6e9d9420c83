/*
 * Registers DODNibCache with the object class system as a ui::NibCache.
 */
#include "libs/tablekit/DODNibCache.h"

CORE_DEFINE_CLASS(DODNibCache, ui::NibCache)
