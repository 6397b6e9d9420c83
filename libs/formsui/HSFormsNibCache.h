#pragma once
// The forms library's own cache of parsed interface files, keyed by path and
// emptied on every memory warning; and its resource bundle.
#include "platform/core/objects/Class.h"
#include <map>
#include <string>

#include "platform/core/files/Bundle.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/objects/Singleton.h"
#include "platform/ui/Nib.h"

class HSFormsNibCache : public core::Object, public core::Singleton<HSFormsNibCache> {
    CORE_OBJECT(HSFormsNibCache)

public:
    static const core::Ref<HSFormsNibCache>& sharedCache() { return sharedInstance(); }
    ~HSFormsNibCache() override;
    core::Ref<ui::Nib> nibWithNibName(const std::string& name, const std::shared_ptr<core::Bundle>& bundle);
    void purgeCache() { cachedNibs_.clear(); }
    std::size_t cachedCount() const { return cachedNibs_.size(); }

    // The main bundle's "HSFormsResources.bundle", opened once; null when absent.
    static std::shared_ptr<core::Bundle> formsBundle();

private:
    friend class core::Singleton<HSFormsNibCache>;
    HSFormsNibCache();
    std::map<std::string, core::Ref<ui::Nib>> cachedNibs_;
    core::NotificationCenter::Token memoryWarning_;
};
