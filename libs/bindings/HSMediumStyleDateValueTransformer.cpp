#include "libs/bindings/HSMediumStyleDateValueTransformer.h"

#include "platform/core/formats/DateFormatter.h"

CORE_DEFINE_CLASS(HSMediumStyleDateValueTransformer, core::ValueTransformer)

core::Value HSMediumStyleDateValueTransformer::transformedValue(const core::Value& value) const {
    if (!value.isDate()) return core::Value();
    // One formatter for every instance, made on the first transformation, in
    // the locale of the texts; it serialises its own calls.
    static const core::DateFormatter formatter =
        core::DateFormatter::withStyles(core::DateStyle::Medium, core::DateStyle::None);
    return core::Value(formatter.string(value.date()));
}
