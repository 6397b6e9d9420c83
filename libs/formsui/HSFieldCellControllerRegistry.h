#pragma once
// Which field cell controller edits a field, by the field's exact class name:
// built once from every linked descendant of HSFieldCellController answering
// "supportedFieldsDescription" (a strictly higher priority replaces a stored
// description); any other field gets an HSTextFieldCellController.
#include "platform/core/objects/Class.h"
#include <map>
#include <string>

#include "libs/formsui/HSFieldCellController.h"
#include "libs/formsui/HSFieldCellControllerDescription.h"
#include "platform/core/objects/Singleton.h"

class HSFieldCellControllerRegistry : public core::Object, public core::Singleton<HSFieldCellControllerRegistry> {
    CORE_OBJECT(HSFieldCellControllerRegistry)

public:
    static const core::Ref<HSFieldCellControllerRegistry>& sharedRegistry() { return sharedInstance(); }
    core::Ref<HSFieldCellController> controllerForField(const core::Ref<HSField>& field) const;
    const std::map<std::string, core::Ref<HSFieldCellControllerDescription>>& mapping() const { return mapping_; }

private:
    friend class core::Singleton<HSFieldCellControllerRegistry>;
    HSFieldCellControllerRegistry();
    std::map<std::string, core::Ref<HSFieldCellControllerDescription>> mapping_;
};
