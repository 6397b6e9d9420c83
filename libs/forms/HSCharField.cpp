#include "libs/forms/HSCharField.h"

#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSCharField, HSField, [](core::ClassBuilder<HSCharField>& c) {
    c.property("minLength", &HSCharField::minLength, &HSCharField::setMinLength);
    c.property("maxLength", &HSCharField::maxLength, &HSCharField::setMaxLength);
    c.property("secured", &HSCharField::isSecured, &HSCharField::setSecured);
})

namespace {

// Characters, not bytes: a length bound on "é" must count one.
std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

HSCharField::HSCharField(std::string label, core::Value initialValue, bool required, core::Value minLength,
                         core::Value maxLength)
    : HSField(std::move(label), std::move(initialValue), required),
      minLength_(std::move(minLength)),
      maxLength_(std::move(maxLength)) {}

core::Value HSCharField::cleanValue(const core::Value& value, core::ErrorPtr* error) const {
    core::Value cleaned = HSField::cleanValue(value, error);
    if (cleaned.isNilOrNull()) return cleaned;
    // A text is handed on as it is (its payload shared, not copied: the
    // mapped records and the stored objects keep the answer's texts).
    if (cleaned.isNumber()) {
        cleaned = core::Value(cleaned.description());
    } else if (!cleaned.isString()) {
        return fail(error, HSFieldInvalidKindError);
    }
    auto length = static_cast<std::int64_t>(characterCount(cleaned.string()));
    if (maxLength_.isNumber() && length > maxLength_.integerValue())
        return fail(error, HSFieldTooLongError, "too long");
    if (minLength_.isNumber() && length < minLength_.integerValue())
        return fail(error, HSFieldTooShortError, "too short");
    return cleaned;
}
