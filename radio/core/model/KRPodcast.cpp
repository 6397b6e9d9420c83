/*
 * Registers podcasts as menu items and share objects, and reads and writes their show through the
 * stored "show" key.
 */
#include "radio/core/model/KRPodcast.h"

#include "radio/core/model/KRShow.h"

CORE_DEFINE_CLASS(KRPodcast, store::ManagedObject, [](core::ClassBuilder<KRPodcast>& c) {
    c.protocols({KRMenuItemProtocol::ProtocolName, KRShareProtocolName});
    c.property("title", &KRPodcast::title);
    // The title is the name, so observers of "title" are notified when "name" changes.
    c.keyPathsAffecting("title", {"name"});
})

core::Ref<KRShow> KRPodcast::show() const { return objectForKey<KRShow>("show"); }

void KRPodcast::setShow(const core::Ref<KRShow>& show) { setValueForKey(core::Value(show), "show"); }
