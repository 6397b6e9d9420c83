/*
 * Registers KRShow's protocols and its derived title, and reads its store relations.
 */
#include "radio/core/model/KRShow.h"

#include "radio/core/model/KRMedia.h"
#include "radio/core/model/KRRadio.h"

CORE_DEFINE_CLASS(KRShow, store::ManagedObject, [](core::ClassBuilder<KRShow>& c) {
    c.protocols({KRMenuItemProtocol::ProtocolName, KRShareProtocolName});
    c.property("title", &KRShow::title);
    // title returns name, so a change to name is reported as a change to title.
    c.keyPathsAffecting("title", {"name"});
})

core::Ref<KRMedia> KRShow::media() const { return objectForKey<KRMedia>("media"); }

core::Ref<KRRadio> KRShow::radio() const { return objectForKey<KRRadio>("radio"); }
