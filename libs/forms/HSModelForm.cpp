/*
 * Builds a form's fields from a store entity's attributes, filtered by an optional include list
 * and exclude list. fieldForAttributeType picks one field class per attribute type, and a type it
 * cannot map gives null and no field. The form's properties and its field lookup both read the
 * resulting name-to-field list, so fullClean walks the attributes in entity order.
 */
#include "libs/forms/HSModelForm.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "libs/forms/HSBigIntegerField.h"
#include "libs/forms/HSBooleanField.h"
#include "libs/forms/HSCharField.h"
#include "libs/forms/HSDateField.h"
#include "libs/forms/HSDecimalField.h"
#include "libs/forms/HSFloatField.h"
#include "libs/forms/HSIntegerField.h"
#include "platform/core/objects/Class.h"
#include "platform/core/diagnostics/Log.h"

CORE_DEFINE_CLASS(HSModelForm, HSForm, [](core::ClassBuilder<HSModelForm>& c) { c.noFactory(); })

namespace {

// An absent list contains no name.
bool listed(const std::optional<std::vector<std::string>>& names, const std::string& name) {
    return names && std::find(names->begin(), names->end(), name) != names->end();
}

}  // namespace

HSModelForm::HSModelForm(core::Dictionary data, const store::EntityDescription& entity,
                         const std::optional<std::vector<std::string>>& attributes,
                         const std::optional<std::vector<std::string>>& excludeAttributes)
    : HSForm(std::move(data)) {
    for (const store::AttributeDescription* attribute : entity.attributes()) {
        const std::string& name = attribute->name();
        // A given include list keeps only its names, so an empty list keeps no attribute.
        if (attributes && !listed(attributes, name)) continue;
        // Exclusion wins: with attributes {"a", "b"} and excludeAttributes {"b"}, only "a" gets a
        // field.
        if (listed(excludeAttributes, name)) continue;
        // A null field from an unmapped type is skipped, so that attribute has no property and is
        // never cleaned.
        if (auto field = fieldForAttributeType(*attribute)) fields_.emplace_back(name, std::move(field));
    }
}

core::Ref<HSField> HSModelForm::fieldForAttributeType(const store::AttributeDescription& attribute) {
    const std::string& label = attribute.name();
    const core::Value& initial = attribute.defaultValue();
    // An attribute that is not optional makes a required field, so an empty value for it is error
    // 1.
    bool required = !attribute.isOptional();
    using store::AttributeType;
    switch (attribute.attributeType()) {
        // The 16-bit limits go in as minValue and maxValue: 40000 passes the field's 32-bit check
        // in cleanedNumber, then is above 32767 and becomes error 6.
        case AttributeType::Integer16:
            return std::make_shared<HSIntegerField>(label, initial, required,
                                                    core::Value(std::numeric_limits<std::int16_t>::min()),
                                                    core::Value(std::numeric_limits<std::int16_t>::max()));
        case AttributeType::Integer32:
            return std::make_shared<HSIntegerField>(label, initial, required);
        case AttributeType::Integer64:
            return std::make_shared<HSBigIntegerField>(label, initial, required);
        case AttributeType::Decimal:
            return std::make_shared<HSDecimalField>(label, initial, required, core::Value(), core::Value(), ".");
        case AttributeType::Double:
        case AttributeType::Float:
            return std::make_shared<HSFloatField>(label, initial, required);
        case AttributeType::String:
            return std::make_shared<HSCharField>(label, initial, required);
        case AttributeType::Boolean:
            return std::make_shared<HSBooleanField>(label, initial, required);
        case AttributeType::Date:
            // Dates use the ISO date field made by HSDateField's factory rather than a plain
            // constructor.
            return HSDateField::isoDateFieldWithLabel(label, initial, required);
        // Any other type is logged with its numeric type and gets no field.
        default:
            CORE_LOG(
                "The attribute \"%@\" (NSAttributeType: %d) cannot be mapped to an existing HSField. You may want "
                "to declare it in the exclusion list of your HSModelForm.",
                label, static_cast<int>(attribute.attributeType()));
            return nullptr;
    }
}

// Rebuilt on each call from fields_, so it always matches the fields in entity attribute order.
std::vector<std::string> HSModelForm::properties() const {
    std::vector<std::string> names;
    names.reserve(fields_.size());
    for (const auto& [name, field] : fields_) names.push_back(name);
    return names;
}

// A linear search that answers the first field of that name, or null so that fullClean skips an
// unknown name.
core::Ref<HSField> HSModelForm::fieldForPropertyNamed(std::string_view property) const {
    for (const auto& [name, field] : fields_)
        if (name == property) return field;
    return nullptr;
}
