#include "platform/core/objects/Decimal.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace core {

namespace {

// The magnitude of a mantissa, without negating INT64_MIN in signed arithmetic.
std::uint64_t magnitudeOf(std::int64_t v) {
    return v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

int digitsOf(std::uint64_t v) {
    int n = 1;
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
    // The magnitude is gathered unsigned, up to what the signed mantissa can
    // hold with that sign, so that every 64-bit integer reads exactly.
    const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
    std::uint64_t magnitude = 0;
    int exponent = 0;
    bool anyDigit = false, dot = false, full = false;
    int firstDropped = -1;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            unsigned digit = static_cast<unsigned>(c - '0');
            if (!full && magnitude <= (limit - digit) / 10) {
                magnitude = magnitude * 10 + digit;
                if (dot) --exponent;
                continue;
            }
            // Digits beyond the precision are dropped; the first one rounds.
            full = true;
            if (firstDropped < 0) firstDropped = static_cast<int>(digit);
            if (!dot) ++exponent;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        int e = 0;
        auto r = std::from_chars(text.data() + i, text.data() + text.size(), e);
        if (r.ec != std::errc() || r.ptr == text.data() + i) return std::nullopt;
        i = static_cast<std::size_t>(r.ptr - text.data());
        if ((e > 0 && exponent > INT_MAX - e) || (e < 0 && exponent < INT_MIN - e)) return std::nullopt;
        exponent += e;
    }
    if (i != text.size()) return std::nullopt;
    // Rounded half away from zero, so that a number just past the limit
    // never reads as one inside it.
    if (firstDropped >= 5) {
        ++magnitude;
        if (magnitude > limit) {
            magnitude = (magnitude + 5) / 10;
            ++exponent;
        }
    }
    std::int64_t mantissa =
        negative ? static_cast<std::int64_t>(std::uint64_t(0) - magnitude) : static_cast<std::int64_t>(magnitude);
    return Decimal(mantissa, exponent);
}

double Decimal::toDouble() const {
    // Through text, so that 0.1 reads as the double nearest to one tenth.
    return std::strtod(toString().c_str(), nullptr);
}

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

std::string Decimal::toString() const {
    std::string digits = std::to_string(magnitudeOf(mantissa_));
    std::string out = mantissa_ < 0 ? "-" : "";
    if (exponent_ >= 0) {
        out += digits;
        if (mantissa_ != 0) out.append(static_cast<std::size_t>(exponent_), '0');
        return out;
    }
    std::size_t frac = static_cast<std::size_t>(-static_cast<long long>(exponent_));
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
    if ((mantissa_ < 0) != (other.mantissa_ < 0) || mantissa_ == 0 || other.mantissa_ == 0) {
        return mantissa_ < other.mantissa_ ? -1 : (mantissa_ > other.mantissa_ ? 1 : 0);
    }
    // Same sign, both non-zero: compare magnitudes by order, then by digits.
    std::uint64_t ma = magnitudeOf(mantissa_), mb = magnitudeOf(other.mantissa_);
    long long magA = static_cast<long long>(digitsOf(ma)) + exponent_;
    long long magB = static_cast<long long>(digitsOf(mb)) + other.exponent_;
    int sign = mantissa_ < 0 ? -1 : 1;
    if (magA != magB) return magA < magB ? -sign : sign;
    // Same order: the digit texts, padded to one length, compare as numbers.
    std::string a = std::to_string(ma);
    std::string b = std::to_string(mb);
    std::size_t n = std::max(a.size(), b.size());
    a.append(n - a.size(), '0');
    b.append(n - b.size(), '0');
    int c = a.compare(b);
    return c == 0 ? 0 : (c < 0 ? -sign : sign);
}

}  // namespace core
