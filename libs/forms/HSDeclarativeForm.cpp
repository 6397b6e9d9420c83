/*
 * Finds a form's fields from the class system's properties: those declared on the form's own class
 * rather than inherited from its superclass, whose type is a subclass of HSField, worked out once
 * per form object and cached.
 */
#include "libs/forms/HSDeclarativeForm.h"

#include <algorithm>

#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSDeclarativeForm, HSForm)

std::vector<std::string> HSDeclarativeForm::properties() const {
    // call_once fills declaredFields_ a single time; later calls, from any thread, return the same
    // list.
    std::call_once(propertiesOnce_, [this] {
        const core::Class& cls = objectClass();
        std::vector<const core::Class::Property*> inherited;
        if (cls.superclass()) inherited = cls.superclass()->properties();
        for (const core::Class::Property* property : cls.properties()) {
            bool isInherited = std::any_of(inherited.begin(), inherited.end(),
                                           [&](const auto* p) { return p->name == property->name; });
            if (isInherited) continue;
            const core::Class* type = core::Class::named(property->typeName);
            if (type && type->isSubclassOf(HSField::staticClass())) declaredFields_.push_back(property->name);
        }
    });
    return declaredFields_;
}

// Answers null when no property of that name is defined.
core::Ref<HSField> HSDeclarativeForm::fieldForPropertyNamed(std::string_view property) const {
    auto value = valueForKeyIfDefined(property);
    return value ? value->objectAs<HSField>() : nullptr;
}
