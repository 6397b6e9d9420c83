#include "platform/core/Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace core {

namespace {
// parse stops taking digits once another would pass this bound, which keeps the mantissa within 18
// digits.
constexpr std::int64_t kMaxMantissa = 999'999'999'999'999'999;  // 18 digits

int digitsOf(std::int64_t v) {
    int n = 1;
    v = v < 0 ? -v : v;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}
}  // namespace

Decimal::Decimal(std::int64_t mantissa, int exponent) : mantissa_(mantissa), exponent_(exponent) { normalize(); }

void Decimal::normalize() {
    if (mantissa_ == 0) {
        exponent_ = 0;
        return;
    }
    // Example: mantissa 1200 with exponent -3 becomes 12 with exponent -1, so equal values share
    // one representation.
    while (mantissa_ % 10 == 0) {
        mantissa_ /= 10;
        ++exponent_;
    }
}

Decimal Decimal::fromDouble(double d) {
    if (!std::isfinite(d)) return Decimal();
    // The shortest text that reads back to the same double gives the digits a person expects.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return parse(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf))).value_or(Decimal());
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t mantissa = 0;
    int exponent = 0;
    bool anyDigit = false, dot = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            // A digit is kept only while the mantissa can take one more. A 20-digit integer keeps
            // its first 18 digits and adds 2 to the exponent, while surplus fractional digits are
            // simply dropped, truncating rather than rounding.
            if (mantissa <= kMaxMantissa / 10) {
                mantissa = mantissa * 10 + (c - '0');
                if (dot) --exponent;
            } else if (!dot) {
                ++exponent;  // digits beyond the precision are dropped
            }
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    // At least one digit is required, so "-", "." and "e5" are rejected.
    if (!anyDigit) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        int e = 0;
        auto r = std::from_chars(text.data() + i, text.data() + text.size(), e);
        // An 'e' must be followed by an integer that from_chars can read, so "1e" fails. "2.5e3"
        // gives mantissa 25 and exponent -1+3 = 2.
        if (r.ec != std::errc() || r.ptr == text.data() + i) return std::nullopt;
        i = static_cast<std::size_t>(r.ptr - text.data());
        exponent += e;
    }
    if (i != text.size()) return std::nullopt;
    return Decimal(negative ? -mantissa : mantissa, exponent);
}

double Decimal::toDouble() const {
    // Through text, so that 0.1 reads as the double nearest to one tenth.
    return std::strtod(toString().c_str(), nullptr);
}

// Truncates toward zero: 1.99 (199, -2) gives 1 and -1.99 gives -1. A positive exponent that would
// overflow saturates at INT64_MIN or INT64_MAX.
std::int64_t Decimal::toInteger() const {
    std::int64_t m = mantissa_;
    if (exponent_ >= 0) {
        for (int e = 0; e < exponent_; ++e) {
            if (m > INT64_MAX / 10 || m < INT64_MIN / 10) return m < 0 ? INT64_MIN : INT64_MAX;
            m *= 10;
        }
        return m;
    }
    for (int e = 0; e < -exponent_ && m != 0; ++e) m /= 10;
    return m;
}

// Writes plain notation, never exponent form: (12, 3) gives "12000", (5, -3) gives "0.005" and
// (12345, -2) gives "123.45".
std::string Decimal::toString() const {
    std::string digits = std::to_string(mantissa_ < 0 ? -mantissa_ : mantissa_);
    std::string out = mantissa_ < 0 ? "-" : "";
    if (exponent_ >= 0) {
        out += digits;
        if (mantissa_ != 0) out.append(static_cast<std::size_t>(exponent_), '0');
        return out;
    }
    std::size_t frac = static_cast<std::size_t>(-exponent_);
    if (digits.size() <= frac) {
        out += "0.";
        out.append(frac - digits.size(), '0');
        out += digits;
    } else {
        out += digits.substr(0, digits.size() - frac);
        out += '.';
        out += digits.substr(digits.size() - frac);
    }
    return out;
}

int Decimal::compare(const Decimal& other) const {
    // When the signs differ or either side is zero, the mantissas alone give the order, since the
    // exponent cannot change a sign.
    if ((mantissa_ < 0) != (other.mantissa_ < 0) || mantissa_ == 0 || other.mantissa_ == 0) {
        return mantissa_ < other.mantissa_ ? -1 : (mantissa_ > other.mantissa_ ? 1 : 0);
    }
    // Same sign, both non-zero: compare magnitudes by order, then by digits.
    int magA = digitsOf(mantissa_) + exponent_, magB = digitsOf(other.mantissa_) + other.exponent_;
    int sign = mantissa_ < 0 ? -1 : 1;
    // Magnitude is the position of the leading digit: 123 has 3 and 5e-1 has 0, so 123 > 0.5
    // without aligning. For negatives the order flips.
    if (magA != magB) return magA < magB ? -sign : sign;
    // Align to the same exponent; both have at most 18 digits, so use long double digits text.
    std::string a = std::to_string(mantissa_ < 0 ? -mantissa_ : mantissa_);
    std::string b = std::to_string(other.mantissa_ < 0 ? -other.mantissa_ : other.mantissa_);
    std::size_t n = std::max(a.size(), b.size());
    // With equal magnitudes, padding the shorter digit string with trailing zeros aligns them:
    // 12e1 against 125 compares "120" with "125".
    a.append(n - a.size(), '0');
    b.append(n - b.size(), '0');
    int c = a.compare(b);
    return c == 0 ? 0 : (c < 0 ? -sign : sign);
}

}  // namespace core
