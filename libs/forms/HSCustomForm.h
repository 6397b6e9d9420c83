#pragma once
// HSCustomForm: a declarative form that adds nothing, the base for the
// application's own hand-written forms.

#include "libs/forms/HSDeclarativeForm.h"

class HSCustomForm : public HSDeclarativeForm {
    CORE_OBJECT(HSCustomForm)

public:
    using HSDeclarativeForm::HSDeclarativeForm;
};
