/*
 * Registers the thema menu item as a subclass of KRMenuItemObject, with a read-only "thema"
 * property.
 */
#include "radio/core/model/KRMenuItemThemaObject.h"

CORE_DEFINE_CLASS(KRMenuItemThemaObject, KRMenuItemObject, [](core::ClassBuilder<KRMenuItemThemaObject>& c) {
    c.property("thema", "BCThema",
               [](const core::Object& o) { return core::Value(static_cast<const KRMenuItemThemaObject&>(o).thema()); });
})
