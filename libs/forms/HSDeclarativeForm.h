#pragma once
// HSDeclarativeForm: a form whose fields are properties of its own subclass.
// Its properties are the properties the subclass registers itself (not those
// of its base classes), in registration order, whose declared type is a
// field class; a field's property is registered with the field class's name
// as its type:
//
//   CORE_DEFINE_CLASS(KRContactForm, HSDeclarativeForm, [](core::ClassBuilder<KRContactForm>& c) {
//       c.property("email", "HSCharField", [](const core::Object& o) {
//           return core::Value(static_cast<const KRContactForm&>(o).email());
//       });
//   })

#include <mutex>

#include "libs/forms/HSForm.h"

class HSDeclarativeForm : public HSForm {
    CORE_OBJECT(HSDeclarativeForm)

public:
    using HSForm::HSForm;

    // Computed on first use and then kept.
    std::vector<std::string> properties() const override;
    // The value of the form's property of that name.
    core::Ref<HSField> fieldForPropertyNamed(std::string_view property) const override;

private:
    mutable std::once_flag propertiesOnce_;
    mutable std::vector<std::string> declaredFields_;
};
