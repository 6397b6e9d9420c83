/*
 * Registers the menu item as conforming to KRMenuItemProtocol, with a read-write "title" property.
 */
#include "radio/core/model/KRMenuItemObject.h"

CORE_DEFINE_CLASS(KRMenuItemObject, core::Object, [](core::ClassBuilder<KRMenuItemObject>& c) {
    c.protocols({KRMenuItemProtocol::ProtocolName});
    c.property("title", &KRMenuItemObject::title, &KRMenuItemObject::setTitle);
})
