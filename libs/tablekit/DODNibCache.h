#pragma once
// The table kit's cache of parsed interface files (ui::NibCache): keyed by
// the file's path, emptied on every memory warning.
#include "platform/core/objects/Singleton.h"
#include "platform/ui/nib/NibCache.h"

class DODNibCache : public ui::NibCache, public core::Singleton<DODNibCache> {
    CORE_OBJECT(DODNibCache)

public:
    static const core::Ref<DODNibCache>& sharedCache() { return sharedInstance(); }

private:
    friend class core::Singleton<DODNibCache>;
    DODNibCache() = default;
};
