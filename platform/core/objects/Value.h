#pragma once
// core::Value: the one dynamic value type of the system. It stands for every
// "id" of the application: nothing (nil), the null marker, numbers, strings,
// data, dates, URLs, the three collections and objects.
//
// Values are cheap to copy: scalars are stored inline, everything else is a
// shared, immutable payload. Mutating a collection through a Value copies the
// payload first when someone else still holds it (copy on write), so a Value
// never changes behind the back of another holder.
//
// A Value is 16 bytes: its kind and one 8-byte word that holds either the
// scalar or a pointer to the payload. The payload is one heap block holding
// its reference count and the payload itself (see detail::ValueBox), so a
// string, collection or object costs one allocation besides its own storage,
// and the arrays and dictionaries of a parsed answer (which hold Values by
// the thousand) stay small. The block dies with its last holder. Counts are
// atomic, since Values cross threads.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/formats/Date.h"
#include "platform/core/objects/Decimal.h"

namespace core {

class Object;
class URL;
class Value;

using Data = std::vector<std::uint8_t>;
using Array = std::vector<Value>;
class Dictionary;
class Set;

namespace detail {

// The shared head of every payload block: the number of Values holding it.
// A holder that adds itself needs no ordering (it already sees the payload);
// the holder that drops the count to zero must see every other holder's
// writes before it destroys the block, hence acq_rel on the way down.
struct ValuePayload {
    std::atomic<std::size_t> holders{1};
};

// One payload block: the count and the payload in a single allocation.
template <class T>
struct ValueBox : ValuePayload {
    template <class... Args>
    explicit ValueBox(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
};

}  // namespace detail

class Value {
public:
    enum class Type : std::uint8_t {
        Nil,   // no value at all
        Null,  // the null marker: a value that says "nothing", distinct from nil and ""
        Bool,
        Integer,
        Double,
        Decimal,
        String,
        Data,
        Date,
        URL,
        Array,
        Dictionary,
        Set,
        Object,
    };

    Value() noexcept : type_(Type::Nil), bits_(0) {}
    Value(std::nullptr_t) noexcept : Value() {}
    Value(bool b) noexcept : type_(Type::Bool), i_(b ? 1 : 0) {}
    Value(int i) noexcept : type_(Type::Integer), i_(i) {}
    Value(unsigned i) noexcept : type_(Type::Integer), i_(i) {}
    Value(long i) noexcept : type_(Type::Integer), i_(i) {}
    Value(unsigned long i) noexcept : type_(Type::Integer), i_(static_cast<std::int64_t>(i)) {}
    Value(long long i) noexcept : type_(Type::Integer), i_(i) {}
    Value(unsigned long long i) noexcept : type_(Type::Integer), i_(static_cast<std::int64_t>(i)) {}
    Value(double d) noexcept : type_(Type::Double), d_(d) {}
    Value(float d) noexcept : type_(Type::Double), d_(d) {}
    Value(const core::Decimal& d);
    Value(const char* s);
    Value(std::string s);
    Value(std::string_view s);
    Value(core::Data d);
    Value(core::Date d) noexcept : type_(Type::Date), d_(d.secondsSince1970) {}
    // Copying a scalar copies 16 bytes; copying a payload adds a holder.
    // Both stay inline: Values are copied everywhere.
    Value(const Value& other) noexcept : type_(other.type_), bits_(other.bits_) {
        if (hasPayload()) p_->holders.fetch_add(1, std::memory_order_relaxed);
    }
    Value(Value&& other) noexcept : type_(other.type_), bits_(other.bits_) {
        other.type_ = Type::Nil;
        other.bits_ = 0;
    }
    Value& operator=(const Value& other) noexcept {
        Value copy(other);
        swap(copy);
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        Value moved(std::move(other));
        swap(moved);
        return *this;
    }
    // The sole holder of a block skips the atomic subtraction: no other
    // Value can add itself to a block that only this one holds. The acquire
    // load pairs with the releases of holders that let go before.
    ~Value() {
        if (hasPayload() && (p_->holders.load(std::memory_order_acquire) == 1 ||
                             p_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)) {
            destroyPayload(type_, p_);
        }
    }
    void swap(Value& other) noexcept {
        std::swap(type_, other.type_);
        std::swap(bits_, other.bits_);
    }
    Value(const core::URL& url);
    Value(core::Array a);
    Value(core::Dictionary d);
    Value(core::Set s);
    Value(std::shared_ptr<Object> object);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> object) : Value(std::static_pointer_cast<Object>(std::move(object))) {}

    // The null marker.
    static Value null() noexcept;

    Type type() const noexcept { return type_; }
    const char* typeName() const noexcept;

    bool isNil() const noexcept { return type_ == Type::Nil; }
    bool isNull() const noexcept { return type_ == Type::Null; }
    // Nil or the null marker: "no value" for most readers.
    bool isNilOrNull() const noexcept { return type_ == Type::Nil || type_ == Type::Null; }
    explicit operator bool() const noexcept { return type_ != Type::Nil; }

    bool isBool() const noexcept { return type_ == Type::Bool; }
    bool isInteger() const noexcept { return type_ == Type::Integer; }
    bool isDouble() const noexcept { return type_ == Type::Double; }
    bool isDecimal() const noexcept { return type_ == Type::Decimal; }
    // Any of the four number kinds (booleans count as numbers: true is 1).
    bool isNumber() const noexcept {
        return type_ == Type::Bool || type_ == Type::Integer || type_ == Type::Double || type_ == Type::Decimal;
    }
    bool isString() const noexcept { return type_ == Type::String; }
    bool isData() const noexcept { return type_ == Type::Data; }
    bool isDate() const noexcept { return type_ == Type::Date; }
    bool isURL() const noexcept { return type_ == Type::URL; }
    bool isArray() const noexcept { return type_ == Type::Array; }
    bool isDictionary() const noexcept { return type_ == Type::Dictionary; }
    bool isSet() const noexcept { return type_ == Type::Set; }
    bool isObject() const noexcept { return type_ == Type::Object; }

    // Typed readers. Each asserts that the value is of that kind, except the
    // number readers, which convert between the number kinds.
    bool boolValue() const;              // numbers: non-zero; strings: "true"/"yes"/non-zero number
    std::int64_t integerValue() const;   // numbers truncate; strings parse their leading integer
    double doubleValue() const;          // numbers; strings parse their leading number
    core::Decimal decimalValue() const;  // numbers
    // The payload readers but url() are inline (defined below, once the
    // collections are complete): decoders call them for every field.
    const std::string& string() const;
    const core::Data& data() const;
    core::Date date() const;
    const core::URL& url() const;
    const core::Array& array() const;
    const core::Dictionary& dictionary() const;
    const core::Set& set() const;
    const std::shared_ptr<Object>& object() const;
    template <class T>
    std::shared_ptr<T> objectAs() const {
        return isObject() ? std::dynamic_pointer_cast<T>(object()) : nullptr;
    }

    // Readers that answer a fallback instead of asserting.
    std::string stringOr(std::string_view fallback) const;

    // True when another Value holds the same payload: changing this one
    // through the mutable accessors below would copy it first.
    bool isShared() const noexcept { return hasPayload() && p_->holders.load(std::memory_order_acquire) > 1; }

    // Mutable access to a collection payload (copies it first if shared).
    core::Array& mutableArray();
    core::Dictionary& mutableDictionary();
    core::Set& mutableSet();

    // Collection helpers that read as nil when the value is no collection.
    std::size_t count() const noexcept;                // elements of a collection, 0 otherwise
    const Value& operator[](std::size_t index) const;  // array element or nil
    const Value& operator[](int index) const {
        return index < 0 ? (*this)[SIZE_MAX] : (*this)[static_cast<std::size_t>(index)];
    }
    const Value& operator[](std::string_view key) const;  // dictionary entry or nil
    const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }

    // Equality of contents. Numbers compare by value across kinds (a number
    // never equals a string), collections element by element, objects through
    // Object::isEqual.
    bool isEqual(const Value& other) const;
    friend bool operator==(const Value& a, const Value& b) { return a.isEqual(b); }
    std::size_t hash() const;

    // The textual description: numbers print as "3", "0.5", "1";
    // strings print as themselves; collections in the property-list style.
    std::string description() const;

    // Ordering for sorts: numbers by value, strings by code point, dates by
    // time; values of different kinds order by kind. Answers -1, 0 or 1.
    int compare(const Value& other) const;

private:
    Type type_;
    union {
        std::uint64_t bits_;       // the whole word, for copies
        std::int64_t i_;           // integers, and booleans as 0 or 1
        double d_;                 // doubles and dates
        detail::ValuePayload* p_;  // the payload block of every kind in kPayloadKinds
    };

    // The kinds whose word points at a payload block, one bit per kind.
    static constexpr unsigned kPayloadKinds = 1u << unsigned(Type::Decimal) | 1u << unsigned(Type::String) |
                                              1u << unsigned(Type::Data) | 1u << unsigned(Type::URL) |
                                              1u << unsigned(Type::Array) | 1u << unsigned(Type::Dictionary) |
                                              1u << unsigned(Type::Set) | 1u << unsigned(Type::Object);
    bool hasPayload() const noexcept { return (kPayloadKinds >> unsigned(type_)) & 1u; }
    // Frees a block whose last holder let go (the kind says what it holds).
    static void destroyPayload(Type type, detail::ValuePayload* payload) noexcept;
    template <class T>
    const T& payload() const noexcept {
        return static_cast<const detail::ValueBox<T>*>(p_)->value;
    }
    template <class T>
    T& mutablePayload();
    template <class T, class... Args>
    void makePayload(Args&&... args) {
        p_ = new detail::ValueBox<T>(std::forward<Args>(args)...);
    }

    void describeInto(std::string& out, int indent) const;
    friend class Dictionary;
    friend class Set;
};

namespace detail {

// The hash index of a larger dictionary or set: an open-addressing table of
// positions in its vector, in one block of 32-bit slots owned by the
// collection (copied with it, freed with it). Slot 0 holds the mask (the
// table's size less one); the others hold a position plus one, 0 when free.
// Half the table at most is in use, so probes stay short.
class PositionIndex {
public:
    PositionIndex() = default;
    PositionIndex(const PositionIndex& other);
    PositionIndex& operator=(const PositionIndex& other);
    PositionIndex(PositionIndex&&) noexcept = default;
    PositionIndex& operator=(PositionIndex&&) noexcept = default;

    explicit operator bool() const noexcept { return slots_ != nullptr; }
    void reset() noexcept { slots_.reset(); }
    // An empty table for `count` positions.
    void prepare(std::size_t count);
    // Adds a position: positions come in order (0, 1, 2, ...), so the last
    // one tells how full the table is. False when it would be more than
    // half full: the owner rebuilds it larger.
    bool add(std::size_t hash, std::size_t position);
    // Calls match(position) for each position stored under `hash` until it
    // answers true; answers that position or SIZE_MAX.
    template <class Match>
    std::size_t find(std::size_t hash, Match match) const {
        const std::uint32_t mask = slots_[0];
        for (std::size_t slot = spread(hash) & mask;; slot = (slot + 1) & mask) {
            std::uint32_t stored = slots_[slot + 1];
            if (stored == 0) return SIZE_MAX;
            if (match(std::size_t(stored - 1))) return stored - 1;
        }
    }

private:
    std::unique_ptr<std::uint32_t[]> slots_;
    // An integer hashes to itself and an object often to its address, whose
    // low bits are alike; the table is indexed by low bits, so hashes are
    // mixed first.
    static std::size_t spread(std::size_t hash) noexcept { return (hash * 0x9e3779b97f4a7c15ULL) >> 32; }
};

}  // namespace detail

// An ordered dictionary: entries keep the order in which they were first set.
// Lookups by string key are the hot path (decoded JSON), so small
// dictionaries search linearly and larger ones build an index.
class Dictionary {
public:
    using Entry = std::pair<Value, Value>;

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);
    Dictionary(const Dictionary& other);
    Dictionary(Dictionary&&) noexcept;
    Dictionary& operator=(const Dictionary& other);
    Dictionary& operator=(Dictionary&&) noexcept;
    ~Dictionary();

    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    void reserve(std::size_t n) { entries_.reserve(n); }

    // nil when absent.
    const Value& get(const Value& key) const;
    const Value& get(std::string_view key) const;
    const Value& get(const char* key) const { return get(std::string_view(key)); }
    const Value& get(const std::string& key) const { return get(std::string_view(key)); }
    const Value& operator[](std::string_view key) const { return get(key); }
    bool contains(const Value& key) const { return find(key) != npos; }
    bool contains(std::string_view key) const { return find(key) != npos; }
    bool contains(const char* key) const { return find(std::string_view(key)) != npos; }
    bool contains(const std::string& key) const { return find(std::string_view(key)) != npos; }

    // Sets or replaces (a replaced entry keeps its place). Setting nil removes.
    void set(Value key, Value value);
    // Appends without checking for an existing key: for builders that know the
    // keys are new (the JSON reader checks duplicates itself).
    void appendUnchecked(Value key, Value value);
    bool remove(const Value& key);
    void clear();

    std::vector<Value> keys() const;
    std::vector<Value> values() const;
    const std::vector<Entry>& entries() const noexcept { return entries_; }
    // The value of the entry at `index` (below size()), to change or move out
    // in place: a reader that owns the dictionary converts its values without
    // rebuilding it. Keys stay as they are, so lookups keep working.
    Value& mutableValueAt(std::size_t index) { return entries_[index].second; }
    auto begin() const noexcept { return entries_.begin(); }
    auto end() const noexcept { return entries_.end(); }

    bool operator==(const Dictionary& other) const;  // same entries, any order

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t find(const Value& key) const;
    std::size_t find(std::string_view key) const;
    std::size_t find(const char* key) const { return find(std::string_view(key)); }
    std::size_t find(const std::string& key) const { return find(std::string_view(key)); }

private:
    // Larger dictionaries index their string keys by hash. The index is kept
    // up to date by the mutating calls only, so that reads never write and a
    // dictionary can be read from several threads at once.
    std::vector<Entry> entries_;
    detail::PositionIndex index_;
    void rebuildIndex();
};

// A set of distinct values (by isEqual), iterated in insertion order.
class Set {
public:
    Set() = default;
    Set(std::initializer_list<Value> values);
    Set(const Set& other);
    Set(Set&&) noexcept;
    Set& operator=(const Set& other);
    Set& operator=(Set&&) noexcept;
    ~Set();
    std::size_t size() const noexcept { return values_.size(); }
    bool empty() const noexcept { return values_.empty(); }
    bool contains(const Value& v) const;
    bool insert(Value v);  // false when already present
    bool remove(const Value& v);
    const std::vector<Value>& values() const noexcept { return values_; }
    auto begin() const noexcept { return values_.begin(); }
    auto end() const noexcept { return values_.end(); }
    bool operator==(const Set& other) const;

private:
    std::vector<Value> values_;
    detail::PositionIndex index_;  // larger sets only, kept up to date by the mutating calls only
    void rebuildIndex();
    std::size_t find(const Value& v) const;
};

inline const std::string& Value::string() const {
    CORE_ASSERT(type_ == Type::String, "string of a %s value", typeName());
    return payload<std::string>();
}

inline const core::Data& Value::data() const {
    CORE_ASSERT(type_ == Type::Data, "data of a %s value", typeName());
    return payload<core::Data>();
}

inline const core::Array& Value::array() const {
    CORE_ASSERT(type_ == Type::Array, "array of a %s value", typeName());
    return payload<core::Array>();
}

inline const core::Dictionary& Value::dictionary() const {
    CORE_ASSERT(type_ == Type::Dictionary, "dictionary of a %s value", typeName());
    return payload<core::Dictionary>();
}

inline const core::Set& Value::set() const {
    CORE_ASSERT(type_ == Type::Set, "set of a %s value", typeName());
    return payload<core::Set>();
}

inline const std::shared_ptr<Object>& Value::object() const {
    CORE_ASSERT(type_ == Type::Object, "object of a %s value", typeName());
    return payload<std::shared_ptr<Object>>();
}

static_assert(sizeof(Value) == 16, "a Value is its kind and one word");

}  // namespace core

template <>
struct std::hash<core::Value> {
    std::size_t operator()(const core::Value& v) const { return v.hash(); }
};
