#pragma once
// core::Decimal: an exact decimal number, mantissa x 10^exponent, for the
// decimal fields of forms and the decimal attributes of the stores. The
// mantissa is any signed 64-bit integer, so every 64-bit integer is exact;
// reading text keeps every digit that fits and rounds off the rest (half away
// from zero), so a number past the 64-bit range never reads as one inside it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

class Decimal {
public:
    Decimal() = default;
    Decimal(std::int64_t mantissa, int exponent = 0);
    static Decimal fromDouble(double d);
    // Parses "12", "-3.25", "1e3", "1.5E-2"; nullopt for anything else.
    static std::optional<Decimal> parse(std::string_view text);

    std::int64_t mantissa() const noexcept { return mantissa_; }
    int exponent() const noexcept { return exponent_; }
    double toDouble() const;
    std::int64_t toInteger() const;  // truncates toward zero
    std::string toString() const;    // "12", "-3.25", "0.015"

    int compare(const Decimal& other) const;
    friend bool operator==(const Decimal& a, const Decimal& b) { return a.compare(b) == 0; }

private:
    std::int64_t mantissa_ = 0;
    int exponent_ = 0;
    void normalize();
};

}  // namespace core
