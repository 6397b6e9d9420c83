#pragma once
// Which cell controller class shows an object, by the object's exact class
// name. Built once, at first use, from every linked descendant of
// DODCellController that answers the class function "preferedMappedObjects":
// a registration replaces a stored one only with a strictly higher
// priority, so on equal priorities the class registered first keeps it.
// Plug-ins conforming to "DODCellControllerPlugin" may outbid the registry
// with a score above the registration's priority.
#include "platform/core/objects/Class.h"
#include <map>
#include <string>

#include "libs/tablekit/DODCellControllerRegistration.h"
#include "platform/core/objects/Singleton.h"

class DODCellControllerRegistry : public core::Object, public core::Singleton<DODCellControllerRegistry> {
    CORE_OBJECT(DODCellControllerRegistry)

public:
    static const core::Ref<DODCellControllerRegistry>& sharedRegistry() { return sharedInstance(); }

    // Null when neither a registration nor a plug-in names one.
    const core::Class* cellControllerClassForObject(const core::Value& object) const;
    const std::map<std::string, core::Ref<DODCellControllerRegistration>>& mapping() const { return mapping_; }

private:
    friend class core::Singleton<DODCellControllerRegistry>;
    DODCellControllerRegistry();

    std::map<std::string, core::Ref<DODCellControllerRegistration>> mapping_;
};
