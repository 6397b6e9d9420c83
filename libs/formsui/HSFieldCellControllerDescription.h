/*
 * A reference-counted record pairing a field class name with the name of the controller class that
 * edits such fields. The registry compares its priority when two records name the same field
 * class.
 */
#pragma once
// One description: fields whose class name is exactly fieldClassName are
// edited by the class named controllerClassName.
#include <cstdint>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

class HSFieldCellControllerDescription : public core::Object {
    CORE_OBJECT(HSFieldCellControllerDescription)

public:
    static core::Ref<HSFieldCellControllerDescription> descriptionForController(std::string controller,
                                                                                std::string field);
    const std::string& controllerClassName() const { return controllerClassName_; }
    const std::string& fieldClassName() const { return fieldClassName_; }
    std::int32_t priority() const { return priority_; }
    void setPriority(std::int32_t priority) { priority_ = priority; }

private:
    std::string controllerClassName_;
    std::string fieldClassName_;
    // Zero unless setPriority changes it; an equal priority never displaces a record the registry
    // has already stored.
    std::int32_t priority_ = 0;
};
