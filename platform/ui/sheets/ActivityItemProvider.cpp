/*
 * Sets the kind only while item() runs, so activityType() reads empty at any other time.
 */
#include "platform/ui/sheets/ActivityItemProvider.h"

namespace ui {

core::Value ActivityItemProvider::itemForActivityType(const std::string& activityType) {
    activityType_ = activityType;
    core::Value value = item();
    activityType_.clear();
    return value;
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::ActivityItemProvider, core::Object)
