/*
 * Implements the dynamic Value type and its two keyed collections, Dictionary and Set, which
 * Value.h declares. A Value holds a scalar inline or points at a shared payload block, and copies
 * it on write when another holder shares it. Equality, hashing and ordering treat the four number
 * kinds as one, so 3, 3.0 and true-as-1 match across kinds. Dictionary and Set keep their members
 * in insertion order in a vector. Once they pass a size threshold, they also keep a PositionIndex,
 * an open-addressing table of vector positions. Every mutating call keeps that table current, so
 * lookups never write.
 */
#include "platform/core/objects/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Object.h"
#include "platform/core/formats/Text.h"
#include "platform/core/formats/URL.h"

namespace core {

namespace {

// The nil that lookups return by reference when nothing is found; it is a static, so the reference
// stays valid for the whole program.
const Value kNil;

// Mixes one more element hash into a running seed, so that arrays with the same elements in
// another order usually hash differently.
std::size_t hashCombine(std::size_t seed, std::size_t v) {
    return seed ^ (v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Numbers print plainly: integral values without a fraction, others in the
// shortest form that reads back to the same double.
void appendDouble(std::string& out, double d) {
    // Non-finite values get fixed words, since they are neither integral nor finite for the cases
    // below.
    if (std::isnan(d)) {
        out += "nan";
        return;
    }
    if (std::isinf(d)) {
        out += d < 0 ? "-inf" : "inf";
        return;
    }
    // Integral values below 1e15 print through the int64 path, so 3.0 prints "3" rather than
    // "3.0"; the bound keeps the cast well inside the int64 range.
    if (d == std::trunc(d) && std::fabs(d) < 1e15) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(d));
        out.append(buf, r.ptr);
        return;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, r.ptr);
}

// Strings inside a collection's description are quoted unless they consist of
// letters, digits and a few safe characters only.
bool needsQuotes(const std::string& s) {
    // An empty string is quoted so that it stays visible in a description. Bytes of 0x80 and above
    // (UTF-8 sequences) are allowed unquoted, while a space or comma forces quotes: "a b" is
    // quoted, "a/b:c" is not.
    if (s.empty()) return true;
    for (unsigned char c : s) {
        if (!(std::isalnum(c) || c == '_' || c == '.' || c == '$' || c == '/' || c == ':' || c >= 0x80)) return true;
    }
    return false;
}

void appendDescribedString(std::string& out, const std::string& s) {
    if (needsQuotes(s)) {
        appendQuoted(out, s, QuoteEscapes::Named);
    } else {
        out += s;
    }
}

// Gives -1, 0 or 1 for two number-kind Values. isEqual, compare and, through isEqual, the Set and
// Dictionary lookups all use it.
int numberKindCompare(const Value& a, const Value& b) {
    // Integers and booleans compare exactly; any double or decimal compares as double,
    // except decimal against decimal or integer, which compares exactly.
    auto exact = [](const Value& v) { return v.isInteger() || v.isBool(); };
    // Example: true against 1 takes this path as 1 against 1 and answers 0, so they are equal.
    if (exact(a) && exact(b)) {
        auto x = a.integerValue(), y = b.integerValue();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A decimal against an integer or another decimal stays exact, so a large integer is not
    // rounded through a double.
    if ((a.isDecimal() || exact(a)) && (b.isDecimal() || exact(b))) return a.decimalValue().compare(b.decimalValue());
    double x = a.doubleValue(), y = b.doubleValue();
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// ---- construction ---------------------------------------------------------

// The kind is set once the block exists, so that a failed allocation leaves
// a nil Value behind, which the destructor ignores.
Value::Value(const core::Decimal& d) : type_(Type::Nil), bits_(0) {
    makePayload<core::Decimal>(d);
    type_ = Type::Decimal;
}
// A null C string makes a nil Value rather than an empty string.
Value::Value(const char* s) : type_(Type::Nil), bits_(0) {
    if (!s) return;
    makePayload<std::string>(s);
    type_ = Type::String;
}
Value::Value(std::string s) : type_(Type::Nil), bits_(0) {
    makePayload<std::string>(std::move(s));
    type_ = Type::String;
}
Value::Value(std::string_view s) : type_(Type::Nil), bits_(0) {
    makePayload<std::string>(s);
    type_ = Type::String;
}
Value::Value(core::Data d) : type_(Type::Nil), bits_(0) {
    makePayload<core::Data>(std::move(d));
    type_ = Type::Data;
}
Value::Value(const core::URL& url) : type_(Type::Nil), bits_(0) {
    makePayload<core::URL>(url);
    type_ = Type::URL;
}
Value::Value(core::Array a) : type_(Type::Nil), bits_(0) {
    makePayload<core::Array>(std::move(a));
    type_ = Type::Array;
}
Value::Value(core::Dictionary d) : type_(Type::Nil), bits_(0) {
    makePayload<core::Dictionary>(std::move(d));
    type_ = Type::Dictionary;
}
Value::Value(core::Set s) : type_(Type::Nil), bits_(0) {
    makePayload<core::Set>(std::move(s));
    type_ = Type::Set;
}
// A null object pointer gives a nil Value, so a Value of kind Object always has a non-null
// object() to call isEqual, hash and description on.
Value::Value(std::shared_ptr<Object> object) : type_(Type::Nil), bits_(0) {
    if (!object) return;
    makePayload<std::shared_ptr<Object>>(std::move(object));
    type_ = Type::Object;
}

// The cast must name the same ValueBox type that the matching constructor passed to makePayload.
// Scalar kinds own no block and fall to the default case.
void Value::destroyPayload(Type type, detail::ValuePayload* payload) noexcept {
    switch (type) {
        case Type::Decimal:
            delete static_cast<detail::ValueBox<core::Decimal>*>(payload);
            break;
        case Type::String:
            delete static_cast<detail::ValueBox<std::string>*>(payload);
            break;
        case Type::Data:
            delete static_cast<detail::ValueBox<core::Data>*>(payload);
            break;
        case Type::URL:
            delete static_cast<detail::ValueBox<core::URL>*>(payload);
            break;
        case Type::Array:
            delete static_cast<detail::ValueBox<core::Array>*>(payload);
            break;
        case Type::Dictionary:
            delete static_cast<detail::ValueBox<core::Dictionary>*>(payload);
            break;
        case Type::Set:
            delete static_cast<detail::ValueBox<core::Set>*>(payload);
            break;
        case Type::Object:
            delete static_cast<detail::ValueBox<std::shared_ptr<Object>>*>(payload);
            break;
        default:
            break;
    }
}

// Copy on write: a payload still held by another Value is copied first. The
// acquire load pairs with the release of a holder that let go on another
// thread, so that its last reads are done before this one writes.
template <class T>
T& Value::mutablePayload() {
    // Only a shared block is copied; a sole holder writes in place.
    if (p_->holders.load(std::memory_order_acquire) > 1) {
        // The copy is made before *this is touched, so a throwing copy leaves this Value and the
        // shared block unchanged.
        auto* copy = new detail::ValueBox<T>(payload<T>());
        // Moving into a local makes its destructor drop this Value's hold on the old block when
        // the scope ends. *this is nil until the next two lines re-point it at the fresh, unshared
        // copy.
        Value old(std::move(*this));
        p_ = copy;
        type_ = old.type_;
    }
    return static_cast<detail::ValueBox<T>*>(p_)->value;
}

// The marker has no payload, so only the kind changes from a default nil.
Value Value::null() noexcept {
    Value v;
    v.type_ = Type::Null;
    return v;
}

const char* Value::typeName() const noexcept {
    switch (type_) {
        case Type::Nil:
            return "nil";
        case Type::Null:
            return "null";
        case Type::Bool:
            return "bool";
        case Type::Integer:
            return "integer";
        case Type::Double:
            return "double";
        case Type::Decimal:
            return "decimal";
        case Type::String:
            return "string";
        case Type::Data:
            return "data";
        case Type::Date:
            return "date";
        case Type::URL:
            return "URL";
        case Type::Array:
            return "array";
        case Type::Dictionary:
            return "dictionary";
        case Type::Set:
            return "set";
        case Type::Object:
            return "object";
    }
    // Reached only for a kind byte outside the enum.
    return "?";
}

// ---- readers ---------------------------------------------------------------

bool Value::boolValue() const {
    switch (type_) {
        case Type::Bool:
            return i_ != 0;
        case Type::Integer:
            return i_ != 0;
        case Type::Double:
            return d_ != 0;
        case Type::Decimal:
            return payload<core::Decimal>().mantissa() != 0;
        case Type::String: {
            const std::string& s = string();
            // Leading whitespace is skipped before the first character is looked at.
            std::size_t i = 0;
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            // Only the first character is checked: "yes", "Yup", "true" and "T" are all true.
            if (i < s.size() && (s[i] == 'Y' || s[i] == 'y' || s[i] == 'T' || s[i] == 't')) return true;
            // Anything else is read as a base-10 integer. " 12" is true, while "no", "0.5" and
            // "0x1" all read as 0 and so are false.
            return std::strtoll(s.c_str() + i, nullptr, 10) != 0;
        }
        default:
            CORE_ASSERT(false, "boolValue of a %s value", typeName());
    }
}

std::int64_t Value::integerValue() const {
    switch (type_) {
        case Type::Bool:
            return i_ != 0 ? 1 : 0;
        case Type::Integer:
            return i_;
        case Type::Double: {
            // The cast of a NaN or out-of-range double to int64 is undefined in C++, so NaN gives
            // 0 and the bounds at 2^63 clamp. Example: 1e19 gives INT64_MAX, and -3.7 truncates to
            // -3.
            if (std::isnan(d_)) return 0;
            if (d_ >= 9.2233720368547758e18) return INT64_MAX;
            if (d_ <= -9.2233720368547758e18) return INT64_MIN;
            return static_cast<std::int64_t>(d_);
        }
        case Type::Decimal:
            return payload<core::Decimal>().toInteger();
        case Type::String:
            return std::strtoll(string().c_str(), nullptr, 10);
        default:
            CORE_ASSERT(false, "integerValue of a %s value", typeName());
    }
}

double Value::doubleValue() const {
    switch (type_) {
        case Type::Bool:
            return i_ != 0 ? 1.0 : 0.0;
        case Type::Integer:
            return static_cast<double>(i_);
        case Type::Double:
            return d_;
        case Type::Decimal:
            return payload<core::Decimal>().toDouble();
        case Type::String:
            return std::strtod(string().c_str(), nullptr);
        case Type::Date:
            return d_;
        default:
            CORE_ASSERT(false, "doubleValue of a %s value", typeName());
    }
}

core::Decimal Value::decimalValue() const {
    switch (type_) {
        case Type::Bool:
            return core::Decimal(i_ != 0 ? 1 : 0);
        case Type::Integer:
            return core::Decimal(i_);
        case Type::Double:
            return core::Decimal::fromDouble(d_);
        case Type::Decimal:
            return payload<core::Decimal>();
        case Type::String:
            // A string that does not parse as a decimal gives a default-constructed Decimal
            // instead of asserting.
            return core::Decimal::parse(string()).value_or(core::Decimal());
        default:
            CORE_ASSERT(false, "decimalValue of a %s value", typeName());
    }
}

const core::URL& Value::url() const {
    CORE_ASSERT(type_ == Type::URL, "url of a %s value", typeName());
    return payload<core::URL>();
}
core::Date Value::date() const {
    CORE_ASSERT(type_ == Type::Date, "date of a %s value", typeName());
    // A Date keeps only its seconds since 1970 in d_, the same word doubleValue() returns for this
    // kind.
    return core::Date{d_};
}

std::string Value::stringOr(std::string_view fallback) const {
    return type_ == Type::String ? string() : std::string(fallback);
}

core::Array& Value::mutableArray() {
    CORE_ASSERT(type_ == Type::Array, "mutableArray of a %s value", typeName());
    return mutablePayload<core::Array>();
}
core::Dictionary& Value::mutableDictionary() {
    CORE_ASSERT(type_ == Type::Dictionary, "mutableDictionary of a %s value", typeName());
    return mutablePayload<core::Dictionary>();
}
core::Set& Value::mutableSet() {
    CORE_ASSERT(type_ == Type::Set, "mutableSet of a %s value", typeName());
    return mutablePayload<core::Set>();
}

std::size_t Value::count() const noexcept {
    switch (type_) {
        case Type::Array:
            return payload<core::Array>().size();
        case Type::Dictionary:
            return payload<core::Dictionary>().size();
        case Type::Set:
            return payload<core::Set>().size();
        default:
            return 0;
    }
}

const Value& Value::operator[](std::size_t index) const {
    // Any non-array, or an index past the end, reads as nil. The int overload maps negative
    // indexes to SIZE_MAX, which also lands here.
    if (type_ != Type::Array) return kNil;
    const auto& a = payload<core::Array>();
    return index < a.size() ? a[index] : kNil;
}

const Value& Value::operator[](std::string_view key) const {
    if (type_ != Type::Dictionary) return kNil;
    // The string_view lookup matches only keys that are strings.
    return payload<core::Dictionary>().get(key);
}

// ---- equality, hash, order -------------------------------------------------

bool Value::isEqual(const Value& other) const {
    // Numbers are checked before kinds, so an Integer 3 equals a Double 3.0 even though their
    // kinds differ.
    if (isNumber() && other.isNumber()) return numberKindCompare(*this, other) == 0;
    // Any other kind mismatch is unequal: the string "3" never equals the number 3.
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::Nil:
        case Type::Null:
            return true;
        case Type::Date:
            return d_ == other.d_;
        case Type::String:
            // Two Values sharing one payload block are equal without comparing contents.
            return p_ == other.p_ || string() == other.string();
        case Type::Data:
            return p_ == other.p_ || data() == other.data();
        case Type::URL:
            return url() == other.url();
        case Type::Array: {
            if (p_ == other.p_) return true;
            const auto &a = array(), &b = other.array();
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (!a[i].isEqual(b[i])) return false;
            return true;
        }
        case Type::Dictionary:
            return p_ == other.p_ || dictionary() == other.dictionary();
        case Type::Set:
            return p_ == other.p_ || set() == other.set();
        case Type::Object: {
            const auto &a = object(), &b = other.object();
            // Pointer identity first, then the object's own isEqual.
            return a == b || a->isEqual(*b);
        }
        default:
            return false;
    }
}

std::size_t Value::hash() const {
    switch (type_) {
        case Type::Nil:
            return 0;
        case Type::Null:
            return 1;
        case Type::Bool:
        case Type::Integer:
        case Type::Double:
        case Type::Decimal: {
            // Equal numbers of different kinds must hash alike.
            double d = doubleValue();
            // Every number kind goes through doubleValue(), so 3, 3.0, true-as-1 and decimal 3 all
            // hash as the int64 3. Equal numbers thus hash alike, which Set's index relies on.
            // Integral values below 9e18 take the int64 hash, and all others the double hash.
            if (d == std::trunc(d) && std::fabs(d) < 9e18)
                return std::hash<std::int64_t>()(static_cast<std::int64_t>(d));
            return std::hash<double>()(d);
        }
        case Type::String:
            return std::hash<std::string>()(string());
        case Type::Data:
            return std::hash<std::string_view>()(
                std::string_view(reinterpret_cast<const char*>(data().data()), data().size()));
        case Type::Date:
            return std::hash<double>()(d_);
        case Type::URL:
            return std::hash<std::string>()(url().absoluteString());
        case Type::Array: {
            std::size_t h = array().size();
            for (const auto& v : array()) h = hashCombine(h, v.hash());
            return h;
        }
        case Type::Dictionary:
            // Only the size goes into this hash, so equal dictionaries in any order hash alike.
            return dictionary().size() * 31 + 7;
        case Type::Set:
            return set().size() * 31 + 11;
        case Type::Object:
            return object()->hash();
    }
    return 0;
}

int Value::compare(const Value& other) const {
    if (isNumber() && other.isNumber()) return numberKindCompare(*this, other);
    // Values of different kinds order by their position in Type. Every number sorts before any
    // string, and nil and null sort first. Two collections or two objects of the same kind compare
    // as 0.
    if (type_ != other.type_) return type_ < other.type_ ? -1 : 1;
    switch (type_) {
        case Type::String: {
            int c = string().compare(other.string());
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case Type::Date:
            return d_ < other.d_ ? -1 : (d_ > other.d_ ? 1 : 0);
        case Type::URL: {
            int c = url().absoluteString().compare(other.url().absoluteString());
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case Type::Data:
            // std::vector's operator< compares the bytes lexicographically, so a shorter prefix
            // orders first.
            return data() < other.data() ? -1 : (other.data() < data() ? 1 : 0);
        default:
            return 0;
    }
}

// ---- description ------------------------------------------------------------

std::string Value::description() const {
    std::string out;
    describeInto(out, 0);
    return out;
}

void Value::describeInto(std::string& out, int indent) const {
    auto pad = [&out](int n) { out.append(static_cast<std::size_t>(n) * 4, ' '); };
    switch (type_) {
        case Type::Nil:
            out += "(null)";
            break;
        case Type::Null:
            out += "<null>";
            break;
        case Type::Bool:
            out += i_ != 0 ? "1" : "0";
            break;
        case Type::Integer: {
            char buf[24];
            auto r = std::to_chars(buf, buf + sizeof buf, i_);
            out.append(buf, r.ptr);
            break;
        }
        case Type::Double:
            appendDouble(out, d_);
            break;
        case Type::Decimal:
            out += payload<core::Decimal>().toString();
            break;
        case Type::String:
            // Only strings nested in a collection (indent above 0) may be quoted; a top-level
            // string prints as itself.
            if (indent > 0) {
                appendDescribedString(out, string());
            } else {
                out += string();
            }
            break;
        case Type::Data: {
            static const char* hex = "0123456789abcdef";
            out += '<';
            const auto& d = data();
            for (std::size_t i = 0; i < d.size(); ++i) {
                // A space goes before every fourth byte after the first, so bytes 01 02 03 04 05
                // print "<01020304 05>".
                if (i && i % 4 == 0) out += ' ';
                out += hex[d[i] >> 4];
                out += hex[d[i] & 15];
            }
            out += '>';
            break;
        }
        case Type::Date: {
            // Dates print in UTC with their offset: "2013-05-01 10:00:00 +0000".
            std::time_t t = static_cast<std::time_t>(std::floor(d_));
            std::tm tm{};
            gmtime_r(&t, &tm);
            char buf[64];
            std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
            out += buf;
            break;
        }
        case Type::URL:
            out += url().absoluteString();
            break;
        case Type::Array:
        case Type::Set: {
            // Arrays and sets share one layout and differ only in their brackets: "(" and ")" for
            // arrays, "{(" and ")}" for sets.
            const std::vector<Value>& items = type_ == Type::Array ? array() : set().values();
            if (type_ == Type::Set)
                out += "{(";
            else
                out += "(";
            // An empty collection prints on one line: "()" or "{()}".
            if (items.empty()) {
                out += type_ == Type::Set ? ")}" : ")";
                break;
            }
            out += '\n';
            // Each element goes on its own line, indented four spaces per level, with commas
            // between elements but none after the last. Example: the array 1, "a b" at indent 0
            // prints "(", "    1,", "    \"a b\"" and ")" on four lines.
            for (std::size_t i = 0; i < items.size(); ++i) {
                pad(indent + 1);
                items[i].describeInto(out, indent + 1);
                if (i + 1 < items.size()) out += ',';
                out += '\n';
            }
            pad(indent);
            out += type_ == Type::Set ? ")}" : ")";
            break;
        }
        case Type::Dictionary: {
            const auto& d = dictionary();
            // An empty dictionary still spans two lines, "{" and then "}" at the current indent.
            if (d.empty()) {
                out += "{\n";
                pad(indent);
                out += "}";
                break;
            }
            out += "{\n";
            // Keys and values are described at the nested indent, so string keys and values get
            // quoted when needsQuotes says so. Every entry ends with ";".
            for (const auto& [k, v] : d) {
                pad(indent + 1);
                k.describeInto(out, indent + 1);
                out += " = ";
                v.describeInto(out, indent + 1);
                out += ";\n";
            }
            pad(indent);
            out += '}';
            break;
        }
        case Type::Object:
            out += object()->description();
            break;
    }
}

// ---- PositionIndex -----------------------------------------------------------

namespace detail {

PositionIndex::PositionIndex(const PositionIndex& other) {
    if (other.slots_) {
        // Slot 0 holds the mask (table size less one), and the block is that size plus one slot. A
        // mask of 15 thus copies 17 slots.
        std::size_t n = std::size_t(other.slots_[0]) + 2;
        slots_.reset(new std::uint32_t[n]);
        std::memcpy(slots_.get(), other.slots_.get(), n * sizeof(std::uint32_t));
    }
}

PositionIndex& PositionIndex::operator=(const PositionIndex& other) {
    if (this != &other) *this = PositionIndex(other);
    return *this;
}

void PositionIndex::prepare(std::size_t count) {
    // The table doubles from 16 until it is at least twice the count. Example: 13 positions give
    // 26, so the table has 32 slots and a mask of 31.
    std::size_t size = 16;
    while (size < count * 2) size *= 2;
    // Positions are stored plus one in 32-bit slots, which is why the size is capped.
    CORE_ASSERT(size <= (std::size_t(1) << 31), "a collection of %zu members is too large to index", count);
    // The trailing () zero-fills the block, so every slot starts free.
    slots_.reset(new std::uint32_t[size + 1]());
    slots_[0] = static_cast<std::uint32_t>(size - 1);
}

bool PositionIndex::add(std::size_t hash, std::size_t position) {
    const std::uint32_t mask = slots_[0];
    // Positions arrive in order, so position+1 is the number stored. The table refuses to go past
    // half full: with mask 31, position 15 fits (32 is not above 32), but position 16 gives 34 and
    // is refused.
    if ((position + 1) * 2 > std::size_t(mask) + 1) return false;
    // Linear probing from the mixed hash. The +1 skips slot 0, which holds the mask, and a stored
    // 0 means free, which ends a find.
    std::size_t slot = spread(hash) & mask;
    while (slots_[slot + 1] != 0) slot = (slot + 1) & mask;
    slots_[slot + 1] = static_cast<std::uint32_t>(position + 1);
    return true;
}

}  // namespace detail

// ---- Dictionary ------------------------------------------------------------

// Dictionaries with more entries than this keep a hash index of their string keys.
static constexpr std::size_t kIndexThreshold = 12;

static std::size_t keyHash(std::string_view key) { return std::hash<std::string_view>()(key); }

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) set(e.first, e.second);
}
Dictionary::Dictionary(const Dictionary& other) = default;
Dictionary& Dictionary::operator=(const Dictionary& other) = default;
Dictionary::~Dictionary() = default;
Dictionary::Dictionary(Dictionary&&) noexcept = default;
Dictionary& Dictionary::operator=(Dictionary&&) noexcept = default;

void Dictionary::rebuildIndex() {
    // Small collections drop the index and search linearly.
    if (entries_.size() <= kIndexThreshold) {
        index_.reset();
        return;
    }
    index_.prepare(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Only string keys are indexed, since string_view lookups are the only ones that use the
        // index. prepare sizes the table to at least twice the count, so these adds never return
        // false.
        if (entries_[i].first.isString()) index_.add(keyHash(entries_[i].first.string()), i);
    }
}

std::size_t Dictionary::find(std::string_view key) const {
    if (index_) {
        // The index gives candidate positions whose keys share the hash, and the lambda confirms
        // each by exact string comparison. SIZE_MAX from the index is the same value as npos.
        return index_.find(keyHash(key), [&](std::size_t i) { return entries_[i].first.string() == key; });
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Value& k = entries_[i].first;
        if (k.isString() && k.string() == key) return i;
    }
    return npos;
}

std::size_t Dictionary::find(const Value& key) const {
    // String keys take the indexed path. Other keys are compared with isEqual, so an Integer key 1
    // finds an entry keyed 1.0.
    if (key.isString()) return find(std::string_view(key.string()));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first.isEqual(key)) return i;
    }
    return npos;
}

const Value& Dictionary::get(const Value& key) const {
    std::size_t i = find(key);
    return i == npos ? kNil : entries_[i].second;
}

const Value& Dictionary::get(std::string_view key) const {
    std::size_t i = find(key);
    return i == npos ? kNil : entries_[i].second;
}

void Dictionary::set(Value key, Value value) {
    // Storing nil removes the key, so a dictionary never holds a nil value through set().
    if (value.isNil()) {
        remove(key);
        return;
    }
    // An existing key keeps its place and only its value is replaced.
    std::size_t i = find(key);
    if (i != npos) {
        entries_[i].second = std::move(value);
        return;
    }
    appendUnchecked(std::move(key), std::move(value));
}

void Dictionary::appendUnchecked(Value key, Value value) {
    entries_.emplace_back(std::move(key), std::move(value));
    // The first index is built when the 13th entry arrives.
    if (!index_) {
        if (entries_.size() > kIndexThreshold) rebuildIndex();
        return;
    }
    const Value& k = entries_.back().first;
    // Afterwards each new string key is added incrementally. When add refuses because the table is
    // half full, the whole index is rebuilt larger. Example: a 32-slot table takes positions up to
    // 15, and position 16 triggers a rebuild to 64 slots. A non-string key is not indexed but
    // still uses up its position.
    if (k.isString() && !index_.add(keyHash(k.string()), entries_.size() - 1)) rebuildIndex();
}

bool Dictionary::remove(const Value& key) {
    std::size_t i = find(key);
    if (i == npos) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    // Erasing shifts every later position down by one, so the index is rebuilt from scratch. It is
    // dropped when 12 entries or fewer remain.
    rebuildIndex();
    return true;
}

void Dictionary::clear() {
    entries_.clear();
    index_.reset();
}

std::vector<Value> Dictionary::keys() const {
    std::vector<Value> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
}

std::vector<Value> Dictionary::values() const {
    std::vector<Value> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.second);
    return out;
}

bool Dictionary::operator==(const Dictionary& other) const {
    // Order does not matter. With the sizes equal, each key must be found in the other dictionary
    // with an isEqual value, and since keys are distinct this means the same set of entries.
    if (size() != other.size()) return false;
    for (const auto& [k, v] : entries_) {
        std::size_t j = other.find(k);
        if (j == npos || !other.entries_[j].second.isEqual(v)) return false;
    }
    return true;
}

// ---- Set ---------------------------------------------------------------------

// Sets with more members than this keep an index by hash (to-many relations
// can hold thousands of objects).
static constexpr std::size_t kSetIndexThreshold = 16;

Set::Set(std::initializer_list<Value> values) {
    for (const auto& v : values) insert(v);
}
Set::Set(const Set& other) = default;
Set& Set::operator=(const Set& other) = default;
Set::~Set() = default;
Set::Set(Set&&) noexcept = default;
Set& Set::operator=(Set&&) noexcept = default;

void Set::rebuildIndex() {
    // Up to 16 members, lookups compare linearly with isEqual.
    if (values_.size() <= kSetIndexThreshold) {
        index_.reset();
        return;
    }
    index_.prepare(values_.size());
    // Members are indexed by Value::hash(), which hashes equal numbers of different kinds alike,
    // so the index finds 3.0 when asked for 3.
    for (std::size_t i = 0; i < values_.size(); ++i) index_.add(values_[i].hash(), i);
}

std::size_t Set::find(const Value& v) const {
    // Candidates under the hash are confirmed with isEqual. A miss gives SIZE_MAX from the index,
    // the same value as Dictionary::npos.
    if (index_) return index_.find(v.hash(), [&](std::size_t i) { return values_[i].isEqual(v); });
    for (std::size_t i = 0; i < values_.size(); ++i)
        if (values_[i].isEqual(v)) return i;
    return Dictionary::npos;
}

bool Set::contains(const Value& v) const { return find(v) != Dictionary::npos; }

bool Set::insert(Value v) {
    // nil is never stored, and an equal member already present (by isEqual, across number kinds)
    // rejects the insert.
    if (v.isNil() || contains(v)) return false;
    values_.push_back(std::move(v));
    if (!index_) {
        if (values_.size() > kSetIndexThreshold) rebuildIndex();
        return true;
    }
    // Same growth as Dictionary: incremental adds, with a full rebuild when the table would pass
    // half full.
    if (!index_.add(values_.back().hash(), values_.size() - 1)) rebuildIndex();
    return true;
}

bool Set::remove(const Value& v) {
    std::size_t i = find(v);
    if (i == Dictionary::npos) return false;
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i));
    // Erasing shifts later positions, so the index is rebuilt, or dropped at 16 members or fewer.
    rebuildIndex();
    return true;
}

bool Set::operator==(const Set& other) const {
    if (size() != other.size()) return false;
    // Members are distinct, so with equal sizes, containment of each member in the other set means
    // the two sets are equal.
    return std::all_of(values_.begin(), values_.end(), [&](const Value& v) { return other.contains(v); });
}

}  // namespace core
