/*
 * Checks and converts the values that one model attribute may hold. isStored picks the types that
 * get a column. acceptsValue decides whether a value's kind suits the attribute; integer types
 * also get a range check through integerFits. coerce converts a value toward the attribute's kind
 * and leaves it unchanged when the conversion fails or loses data. typeName and isKnownType map
 * the numeric type codes of the AttributeType enumerators to names and membership.
 */
#include "platform/store/AttributeDescription.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/formats/URL.h"

namespace store {

// Undefined, Transformable and ObjectID are the only types reported as having no column.
bool AttributeDescription::isStored() const noexcept {
    return type_ != AttributeType::Undefined && type_ != AttributeType::Transformable &&
           type_ != AttributeType::ObjectID;
}

// Only the 16- and 32-bit types are bounded here; Integer64 and every other type pass. For
// example, 40000 fails Integer16 (maximum 32767) but fits Integer32.
static bool integerFits(AttributeType type, std::int64_t v) {
    switch (type) {
        case AttributeType::Integer16:
            return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
        case AttributeType::Integer32:
            return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
        default:
            return true;
    }
}

bool AttributeDescription::acceptsValue(const core::Value& value) const {
    // Nil is accepted before the type is looked at, so a missing value never fails the kind check
    // here.
    if (value.isNil()) return true;
    switch (type_) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64: {
            // A bool passes through its integer value, so true counts as 1 for an integer
            // attribute.
            if (value.isBool() || value.isInteger()) return integerFits(type_, value.integerValue());
            if (value.isDouble() || value.isDecimal()) {
                double d = value.doubleValue();
                // The value must be whole, and its magnitude must stay below 9.2e18, just under
                // the int64 maximum, so that the cast is defined. For example, 3.0 is accepted for
                // Integer16, while 3.5 and 70000.0 are not.
                return std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18 &&
                       integerFits(type_, static_cast<std::int64_t>(d));
            }
            return false;
        }
        case AttributeType::Decimal:
        case AttributeType::Double:
        case AttributeType::Float:
            return value.isNumber();
        case AttributeType::Boolean:
            // Any number is accepted for a boolean attribute, not only 0 and 1.
            return value.isNumber();
        case AttributeType::String:
            return value.isString();
        case AttributeType::Date:
            return value.isDate();
        case AttributeType::BinaryData:
            return value.isData();
        default:
            return true;  // kept in memory only: any value
    }
}

core::Value AttributeDescription::coerce(const core::Value& value) const {
    // Both nil and null become a plain nil value.
    if (value.isNilOrNull()) return core::Value();
    switch (type_) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64:
            if (value.isString()) {
                const std::string& s = value.string();
                std::int64_t n = 0;
                auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
                // The whole string must parse and it must not be empty. For example, "12" becomes
                // 12, while "12a", " 12" and "" are returned unchanged as strings.
                if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return core::Value(n);
                return value;
            }
            if (value.isBool()) return core::Value(static_cast<std::int64_t>(value.boolValue()));
            // Only whole doubles that fit are truncated, so 3.0 becomes 3 and 3.5 stays a double.
            if ((value.isDouble() || value.isDecimal()) && acceptsValue(value))
                return core::Value(static_cast<std::int64_t>(value.doubleValue()));
            return value;
        case AttributeType::Decimal:
        case AttributeType::Double:
        case AttributeType::Float:
            if (value.isString()) {
                const std::string& s = value.string();
                double d = 0;
                auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
                if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return core::Value(d);
                return value;
            }
            // A decimal becomes a double; a double or integer value is returned as it is.
            if (value.isDecimal()) return core::Value(value.doubleValue());
            return value;
        case AttributeType::Boolean:
            // Any number becomes its truth value. Strings other than the six spellings listed,
            // such as "yes", stay strings.
            if (value.isNumber()) return core::Value(value.boolValue());
            if (value.isString()) {
                if (value.string() == "YES" || value.string() == "true" || value.string() == "1")
                    return core::Value(true);
                if (value.string() == "NO" || value.string() == "false" || value.string() == "0")
                    return core::Value(false);
            }
            return value;
        case AttributeType::String:
            // A number becomes its textual description, and a URL becomes its absolute string.
            if (value.isNumber()) return core::Value(value.description());
            if (value.isURL()) return core::Value(value.url().absoluteString());
            return value;
        default:
            return value;
    }
}

const char* AttributeDescription::typeName(AttributeType type) {
    switch (type) {
        case AttributeType::Undefined:
            return "undefined";
        case AttributeType::Integer16:
            return "integer 16";
        case AttributeType::Integer32:
            return "integer 32";
        case AttributeType::Integer64:
            return "integer 64";
        case AttributeType::Decimal:
            return "decimal";
        case AttributeType::Double:
            return "double";
        case AttributeType::Float:
            return "float";
        case AttributeType::String:
            return "string";
        case AttributeType::Boolean:
            return "boolean";
        case AttributeType::Date:
            return "date";
        case AttributeType::BinaryData:
            return "binary data";
        case AttributeType::Transformable:
            return "transformable";
        case AttributeType::ObjectID:
            return "object ID";
    }
    // This is reached only for an int that matches no enumerator, such as a code cast to 150.
    return "unknown";
}

// The accepted codes are exactly the values of the AttributeType enumerators; any other int is
// unknown.
bool AttributeDescription::isKnownType(int code) {
    switch (code) {
        case 0:
        case 100:
        case 200:
        case 300:
        case 400:
        case 500:
        case 600:
        case 700:
        case 800:
        case 900:
        case 1000:
        case 1800:
        case 2000:
            return true;
        default:
            return false;
    }
}

}  // namespace store
