#pragma once
// Interface files parsed once and instantiated from memory afterwards, keyed
// by the file's path; emptied on every memory warning.
#include "platform/core/objects/Class.h"
#include <map>
#include <string>

#include "platform/core/files/Bundle.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/objects/Singleton.h"
#include "platform/ui/Nib.h"

class DODNibCache : public core::Object, public core::Singleton<DODNibCache> {
    CORE_OBJECT(DODNibCache)

public:
    static const core::Ref<DODNibCache>& sharedCache() { return sharedInstance(); }
    ~DODNibCache() override;

    // The interface file `name` of the bundle (the main bundle when null),
    // or null when the bundle has none or it does not load.
    core::Ref<ui::Nib> nibWithNibName(const std::string& name, const std::shared_ptr<core::Bundle>& bundle);
    void purgeCache();
    std::size_t cachedCount() const { return cachedNibs_.size(); }

private:
    friend class core::Singleton<DODNibCache>;
    DODNibCache();

    std::map<std::string, core::Ref<ui::Nib>> cachedNibs_;
    core::NotificationCenter::Token memoryWarning_;
};
