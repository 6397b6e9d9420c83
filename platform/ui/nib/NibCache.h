#pragma once
// ui::NibCache: interface files parsed once and instantiated from memory
// afterwards, keyed by the file's path and emptied on every memory warning.
// Libraries that keep a cache of their own (the table kit's, the forms') derive
// their shared cache from it.
#include <map>
#include <string>

#include "platform/core/files/Bundle.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/nib/Nib.h"

namespace ui {

class NibCache : public core::Object {
    CORE_OBJECT(NibCache)

public:
    ~NibCache() override;

    // The interface file `name` of the bundle (the main bundle when null),
    // or null when the bundle has none or it does not load.
    core::Ref<Nib> nibWithNibName(const std::string& name, const std::shared_ptr<core::Bundle>& bundle);
    void purgeCache() { cachedNibs_.clear(); }
    std::size_t cachedCount() const { return cachedNibs_.size(); }

protected:
    NibCache();

private:
    std::map<std::string, core::Ref<Nib>> cachedNibs_;
    core::NotificationCenter::Token memoryWarning_;
};

}  // namespace ui
