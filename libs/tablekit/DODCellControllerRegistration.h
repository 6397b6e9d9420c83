/*
 * Holds three plain fields that DODCellControllerRegistry reads when it builds its map.
 * registration() gives an empty one to fill through the setters, while make fills all three at
 * once. The priority is signed, and it is compared both with other registrations and, converted to
 * float, with plug-in scores.
 */
#pragma once
// One registration: objects whose class name is exactly objectClassName are
// shown by the cell controller class named cellControllerClassName.
#include <cstdint>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

class DODCellControllerRegistration : public core::Object {
    CORE_OBJECT(DODCellControllerRegistration)

public:
    static core::Ref<DODCellControllerRegistration> registration() {
        return std::make_shared<DODCellControllerRegistration>();
    }
    static core::Ref<DODCellControllerRegistration> make(std::string controller, std::string object,
                                                         std::int32_t priority = 0);

    const std::string& cellControllerClassName() const { return cellControllerClassName_; }
    void setCellControllerClassName(std::string name) { cellControllerClassName_ = std::move(name); }
    const std::string& objectClassName() const { return objectClassName_; }
    void setObjectClassName(std::string name) { objectClassName_ = std::move(name); }
    std::int32_t priority() const { return priority_; }
    void setPriority(std::int32_t priority) { priority_ = priority; }

private:
    std::string cellControllerClassName_;
    std::string objectClassName_;
    // Zero unless set, so registrations that never set it tie, and the first one met keeps its
    // object class.
    std::int32_t priority_ = 0;
};
