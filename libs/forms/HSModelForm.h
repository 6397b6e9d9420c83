#pragma once
// HSModelForm: a form whose fields are made from the attributes of a store
// entity, one per attribute by its type (integer, decimal, floating-point,
// text, boolean and date attributes; other types are left out with a log
// line). A field is required exactly when its attribute is not optional, and
// takes the attribute's name as its label and its default as initial value.
// Every mapper cleans each decoded record through one of these before it
// reaches a store.
//
// Integer fields of 16-bit attributes are bounded to that range, as 32- and
// 64-bit ones are by their field class, so an out-of-range value is error 6
// or 7 instead of a wrapped number in the store.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "libs/forms/HSForm.h"
#include "platform/store/AttributeDescription.h"
#include "platform/store/EntityDescription.h"

class HSModelForm : public HSForm {
    CORE_OBJECT(HSModelForm)

public:
    using Fields = std::vector<std::pair<std::string, core::Ref<HSField>>>;

    // initWithFormData:forEntity:withAttributes:excludeAttributes: all the
    // entity's attributes (inherited ones included) when `attributes` is not given.
    HSModelForm(core::Dictionary data, const store::EntityDescription& entity,
                const std::optional<std::vector<std::string>>& attributes = std::nullopt,
                const std::optional<std::vector<std::string>>& excludeAttributes = std::nullopt);

    // A new field for the attribute by its type, or null.
    static core::Ref<HSField> fieldForAttributeType(const store::AttributeDescription& attribute);

    // Attribute name to field, in the entity's attribute order.
    const Fields& fields() const noexcept { return fields_; }
    std::vector<std::string> properties() const override;
    core::Ref<HSField> fieldForPropertyNamed(std::string_view property) const override;

private:
    Fields fields_;
};
