/*
 * Defines the registration class and its make factory, which fills the controller class name, the
 * object class name and the priority; the priority defaults to 0 in the declaration.
 */
#include "libs/tablekit/DODCellControllerRegistration.h"

#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(DODCellControllerRegistration, core::Object)

core::Ref<DODCellControllerRegistration> DODCellControllerRegistration::make(std::string controller, std::string object,
                                                                             std::int32_t priority) {
    auto registration = std::make_shared<DODCellControllerRegistration>();
    registration->cellControllerClassName_ = std::move(controller);
    registration->objectClassName_ = std::move(object);
    registration->priority_ = priority;
    return registration;
}
