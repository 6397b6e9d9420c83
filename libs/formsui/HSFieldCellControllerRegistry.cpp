/*
 * Builds the field-to-controller table once by asking each linked descendant of
 * HSFieldCellController for its descriptions, then turns a field into a ready controller through
 * that table. Lookups use the field's exact class name, so a subclass of a mapped field class is
 * not matched.
 */
#include "libs/formsui/HSFieldCellControllerRegistry.h"

#include "libs/formsui/HSTextFieldCellController.h"
#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSFieldCellControllerDescription, core::Object)
CORE_DEFINE_CLASS(HSFieldCellControllerRegistry, core::Object)

core::Ref<HSFieldCellControllerDescription> HSFieldCellControllerDescription::descriptionForController(
    std::string controller, std::string field) {
    auto description = std::make_shared<HSFieldCellControllerDescription>();
    description->controllerClassName_ = std::move(controller);
    description->fieldClassName_ = std::move(field);
    return description;
}

HSFieldCellControllerRegistry::HSFieldCellControllerRegistry() {
    const core::Class& base = HSFieldCellController::staticClass();
    for (const core::Class* cls : core::Class::allClasses()) {
        // Skips the base class itself, classes outside its hierarchy and classes without the class
        // function.
        if (cls == &base || !cls->isSubclassOf(base) || !cls->answersClassFunction("supportedFieldsDescription"))
            continue;
        // The class function receives the asking class's own name as its argument.
        core::Value answer = cls->callClassFunction("supportedFieldsDescription", core::Value(cls->name()));
        // Answers that are not arrays, and elements that are not descriptions, are ignored
        // silently.
        if (!answer.isArray()) continue;
        for (const core::Value& element : answer.array()) {
            auto description = element.objectAs<HSFieldCellControllerDescription>();
            if (!description) continue;
            auto stored = mapping_.find(description->fieldClassName());
            // With equal priorities the first stored description wins, so the result then depends
            // on the order of allClasses().
            if (stored == mapping_.end())
                mapping_.emplace(description->fieldClassName(), description);
            else if (stored->second->priority() < description->priority())
                stored->second = description;
        }
    }
}

core::Ref<HSFieldCellController> HSFieldCellControllerRegistry::controllerForField(
    const core::Ref<HSField>& field) const {
    const core::Class* cls = nullptr;
    if (auto found = mapping_.find(field->className()); found != mapping_.end())
        cls = core::Class::named(found->second->controllerClassName());
    // Falls back to the text controller when the field is unmapped, the name resolves to no class,
    // or the class is outside the hierarchy or cannot be instantiated.
    if (!cls || !cls->isSubclassOf(HSFieldCellController::staticClass()) || !cls->canInstantiate())
        cls = &HSTextFieldCellController::staticClass();
    auto controller = std::dynamic_pointer_cast<HSFieldCellController>(cls->instantiate());
    // The controller is bound to its field before the caller sees it.
    controller->initWithField(field);
    return controller;
}
