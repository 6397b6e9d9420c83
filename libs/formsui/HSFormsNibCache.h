#pragma once
// The forms library's own cache of parsed interface files (ui::NibCache:
// keyed by path, emptied on every memory warning); and its resource bundle.
#include <memory>

#include "platform/core/files/Bundle.h"
#include "platform/core/objects/Singleton.h"
#include "platform/ui/nib/NibCache.h"

class HSFormsNibCache : public ui::NibCache, public core::Singleton<HSFormsNibCache> {
    CORE_OBJECT(HSFormsNibCache)

public:
    static const core::Ref<HSFormsNibCache>& sharedCache() { return sharedInstance(); }

    // The main bundle's "HSFormsResources.bundle", opened once; null when absent.
    static std::shared_ptr<core::Bundle> formsBundle();

private:
    friend class core::Singleton<HSFormsNibCache>;
    HSFormsNibCache() = default;
};
