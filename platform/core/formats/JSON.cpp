#include "platform/core/formats/JSON.h"

#include <simdjson.h>
#include <sys/mman.h>

#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/formats/Base64.h"
#include "platform/core/formats/JSONPlacePolicy.h"
#include "platform/core/formats/Text.h"
#include "platform/core/memory/HeapGrowth.h"
#include "platform/core/memory/LargePages.h"
#include "platform/core/objects/Object.h"
#include "platform/core/formats/URL.h"

namespace core::JSON {

namespace {

// ---- reading ------------------------------------------------------------------

// Each thread keeps its parser and its padded input buffer, so that reading
// many small answers does not allocate (and fault in) fresh memory every
// time. Texts larger than this are read by the process's one large-text
// parser instead (LargeParser below), so that a large answer does not pin
// its memory to a worker thread for good: the parser's buffers come to
// about 14 bytes per byte of text, so this bounds what a thread keeps to
// about 14 MiB (only the pages it touched stay resident).
constexpr std::size_t kReusedCapacity = 1024 * 1024;

// The largest text the large-text parser reads. Its buffers stay whole
// while the tree is built (giving pages back as they are read costs as much
// as faulting them in anew), so the peak of a larger answer would grow by
// about its own size again: larger texts are read as before, by a parser of
// their own whose pages go back as the tree is built.
constexpr std::size_t kSharedCapacity = 6 * 1024 * 1024;

// How long the large-text parser keeps its buffers after its last parse.
constexpr std::chrono::milliseconds kLargeParserIdle{3000};

// simdjson counts the document itself as one level, so MaxDepth nested
// arrays or objects need one more. (It lets an empty innermost container
// through one level deeper still, which does no harm.)
constexpr std::size_t kParserDepth = MaxDepth + 1;

struct ThreadState {
    simdjson::dom::parser parser;
    std::unique_ptr<char[]> buffer;
    std::size_t bufferSize = 0;

    ThreadState() {
        // Sets the depth limit for every later parse; when memory is this
        // short, the parse itself reports the failure.
        simdjson::error_code code = parser.allocate(64 * 1024, kParserDepth);
        static_cast<void>(code);
    }
};

ThreadState& threadState() {
    thread_local ThreadState state;
    return state;
}

// The parser's structure index and `document`'s tape and string buffer, for
// a text of `capacity` bytes above kSharedCapacity, on large pages: they
// come to about 14 bytes of address space per byte of text, of which a
// parse writes several times the text's size, front to back; in 4 KiB pages,
// faulting them in took as long as the parse itself. (The large-text parser
// keeps its pages between parses, and a smaller text would pay for whole
// large pages of which it touches a part: 1 to 3 MB more peak for a 2 MB
// answer.) The sizes advised are the least simdjson allocates for that
// capacity (its own formulas round up from these).
simdjson::error_code allocateLarge(simdjson::dom::parser& parser, simdjson::dom::document& document,
                                   std::size_t capacity) {
    simdjson::error_code code = parser.allocate(capacity, kParserDepth);
    if (!code) code = document.allocate(capacity);
    if (code) return code;
    core::adviseLargePages(parser.implementation->structural_indexes.get(), capacity * sizeof(std::uint32_t));
    core::adviseLargePages(document.tape.get(), (capacity + 3) * sizeof(std::uint64_t));
    core::adviseLargePages(document.string_buf.get(), 5 * capacity / 3);
    return simdjson::SUCCESS;
}

// The one parser of the process for texts above kReusedCapacity. A fresh
// parser for each large text pays for faulting in its pages (a 5 MB text
// touches some 30 MB: about 12 ms of kernel time, five times the parse
// itself); this one keeps them between parses and gives them back after
// kLargeParserIdle without a parse, so nothing stays pinned past a burst of
// answers. A watcher thread lives while the parser does and frees it. One
// thread parses with it at a time: a second large text read meanwhile gets a
// parser of its own, as every large text did before.
class LargeParser {
public:
    static LargeParser& shared() {
        // Never destroyed: the watcher may still wait on it at exit.
        static LargeParser* parser = new LargeParser;
        return *parser;
    }

    // The parser with room for `size` bytes, locked for the caller until
    // done() (null when another thread is using it or memory is short).
    simdjson::dom::parser* take(std::size_t size) {
        std::unique_lock lock(mutex_);
        if (busy_) return nullptr;
        if (!parser_) parser_ = std::make_unique<simdjson::dom::parser>();
        if (parser_->capacity() < size || parser_->max_depth() != kParserDepth) {
            // Rounded up to a MiB, so that answers of about one size share it.
            std::size_t capacity = (size + kReusedCapacity - 1) / kReusedCapacity * kReusedCapacity;
            if (parser_->allocate(capacity, kParserDepth)) {
                parser_.reset();
                return nullptr;
            }
        }
        busy_ = true;
        if (!watching_) {
            watching_ = true;
            std::thread([this] { watch(); }).detach();
        }
        return parser_.get();
    }

    // The taker's padded input buffer of at least `size` bytes (kept with
    // the parser).
    char* inputBuffer(std::size_t size) {
        std::lock_guard lock(mutex_);
        if (inputSize_ < size) {
            inputSize_ = (size + kReusedCapacity - 1) / kReusedCapacity * kReusedCapacity;
            input_.reset();
            input_.reset(new char[inputSize_]);
        }
        return input_.get();
    }

    void done() {
        std::lock_guard lock(mutex_);
        busy_ = false;
        lastUse_ = std::chrono::steady_clock::now();
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        for (;;) {
            auto deadline = lastUse_ + kLargeParserIdle;
            if (!busy_ && std::chrono::steady_clock::now() >= deadline) break;
            if (busy_) deadline = std::chrono::steady_clock::now() + kLargeParserIdle;
            wakeUp_.wait_until(lock, deadline);
        }
        std::unique_ptr<simdjson::dom::parser> released = std::move(parser_);
        std::unique_ptr<char[]> releasedInput = std::move(input_);
        inputSize_ = 0;
        watching_ = false;
        lock.unlock();
        // Freed outside the lock: a large free returns its pages (munmap).
    }

    std::mutex mutex_;
    std::condition_variable wakeUp_;
    std::unique_ptr<simdjson::dom::parser> parser_;
    std::unique_ptr<char[]> input_;
    std::size_t inputSize_ = 0;
    std::chrono::steady_clock::time_point lastUse_;
    bool busy_ = false;
    bool watching_ = false;
};

ErrorPtr makeError(simdjson::error_code code) {
    long ourCode = SyntaxError;
    switch (code) {
        case simdjson::UTF8_ERROR:
            ourCode = InvalidUTF8Error;
            break;
        case simdjson::DEPTH_ERROR:
            ourCode = TooDeepError;
            break;
        case simdjson::CAPACITY:
            ourCode = TooLargeError;
            break;
        default:
            break;
    }
    // A person reads a sentence of their own; the parser's text is for the log.
    return Error::make(ErrorDomain, ourCode, "Les données reçues sont illisibles.",
                       std::string("The JSON text is not valid: ") + simdjson::error_message(code));
}

// Builds the Value tree from simdjson's document. Object keys repeat from one
// object to the next (every item of a list has the same keys), so each
// distinct key is made into a Value once and shared; that also makes the
// duplicate-key check of an object a comparison of addresses.
//
// Finding a key's shared Value is the hot spot of building. The objects of a
// list usually spell their keys in the same order, so the builder first
// guesses that the n-th key of an object is the n-th key of the last object
// built at the same depth, and hashes only when the guess is wrong.
// Sizes a dictionary's entry storage up front when Dictionary offers that:
// growing it entry by entry frees blocks that glibc's malloc then has to
// merge again at the next large string, a tenth of the reading time.
template <class D>
void reserveEntries(D& dictionary, std::size_t count) {
    if constexpr (requires { dictionary.reserve(count); }) dictionary.reserve(count);
}

// A hash table of the builder's own: open addressing in one block of slots,
// which grows by doubling while at most half full. The tables of shared
// texts and objects are looked up for most values of an answer and are
// bounded, so one block serves better than a node per entry (each node a
// malloc while building and a free with the builder). A slot's `hash` is
// never 0 there; 0 marks an empty slot.
template <class Slot>
class FlatTable {
public:
    // The slot of `hash` for which `same(slot)` holds, or null.
    template <class Same>
    const Slot* find(std::size_t hash, Same same) const {
        if (!slots_) return nullptr;
        for (std::size_t i = home(hash);; i = (i + 1) & (capacity_ - 1)) {
            const Slot& slot = slots_[i];
            if (slot.hash == 0) return nullptr;
            if (slot.hash == hash && same(slot)) return &slot;
        }
    }

    void insert(Slot slot) {
        if ((count_ + 1) * 2 > capacity_) grow();
        place(std::move(slot));
        ++count_;
    }

    std::size_t size() const { return count_; }

private:
    std::unique_ptr<Slot[]> slots_;
    std::size_t capacity_ = 0, count_ = 0;
    unsigned shift_ = 64;

    // The high bits of a multiplicative hash, good whatever bits `hash` varies in.
    std::size_t home(std::size_t hash) const { return (hash * 0x9E3779B97F4A7C15ull) >> shift_; }

    void place(Slot&& slot) {
        std::size_t i = home(slot.hash);
        while (slots_[i].hash != 0) i = (i + 1) & (capacity_ - 1);
        slots_[i] = std::move(slot);
    }

    void grow() {
        std::size_t capacity = capacity_ ? capacity_ * 2 : 64;
        std::unique_ptr<Slot[]> old = std::move(slots_);
        std::size_t oldCapacity = capacity_;
        slots_.reset(new Slot[capacity]);
        capacity_ = capacity;
        shift_ = static_cast<unsigned>(64 - std::countr_zero(capacity));
        for (std::size_t i = 0; i < oldCapacity; ++i) {
            if (old[i].hash != 0) place(std::move(old[i]));
        }
    }
};

struct ValueSlot {
    std::size_t hash = 0;
    Value value;
};

struct AddressSlot {
    std::size_t hash = 0;  // the address itself
};

// Whether `a` and `b` hold the same `size` bytes.
inline bool sameBytes(const char* a, const char* b, std::size_t size) { return std::memcmp(a, b, size) == 0; }

// A short text's hash (never 0), from its bytes read as two words.
std::size_t shortTextHash(std::string_view text) {
    std::uint64_t low = 0, high = 0;
    std::size_t size = text.size();
    std::memcpy(&low, text.data(), size < 8 ? size : 8);
    if (size > 8) std::memcpy(&high, text.data() + 8, size - 8);
    std::uint64_t hash = (low * 0x100000001B3ull) ^ (high * 0xC2B2AE3D27D4EB4Full) ^ size;
    return static_cast<std::size_t>(hash ^ (hash >> 29)) | 1;
}

class Builder {
public:
    // Lets the builder give back, while it works, the pages of the
    // document's string buffer that it has read: simdjson writes the
    // unescaped texts there in the order of the text, the builder reads them
    // in the same order and copies each into the tree, so what lies behind
    // the last text read is never read again. The builder looks after each
    // list item, at any depth (a bare list or one inside an envelope), and
    // gives back once a MiB has gathered. Only whole pages inside the buffer
    // go; the memory stays the buffer's and is freed with it.
    void releaseStringsAsRead(const std::uint8_t* buffer, std::size_t size) {
        releasedUpTo_ = pageAbove(reinterpret_cast<std::uintptr_t>(buffer));
        bufferEnd_ = reinterpret_cast<std::uintptr_t>(buffer) + size;
    }

    // Lets the builder have the kernel put in place the pages of the heap that
    // the tree grows into, a stretch at a time (core::HeapGrowth), after each
    // list item at any depth. The tree of a large answer takes about 2.4
    // bytes of fresh heap per byte of text, and faulting its pages in one by
    // one was most of the time its building took.
    void populateHeapAsItGrows() { heapGrowth_.emplace(); }

    Value build(simdjson::dom::element element, std::size_t depth = 0) {
        using Type = simdjson::dom::element_type;
        switch (element.type()) {
            case Type::ARRAY:
                return buildArray(element.get_array().value_unsafe(), depth);
            case Type::OBJECT:
                return buildObject(element.get_object().value_unsafe(), depth);
            case Type::INT64:
                return Value(element.get_int64().value_unsafe());
            case Type::UINT64:
                return Value(static_cast<double>(element.get_uint64().value_unsafe()));
            case Type::DOUBLE:
                return Value(element.get_double().value_unsafe());
            case Type::STRING: {
                std::string_view text = element.get_string().value_unsafe();
                noteRead(text);
                return shortText(text);
            }
            case Type::BOOL:
                return Value(element.get_bool().value_unsafe());
            case Type::NULL_VALUE:
                return Value::null();
        }
        return Value::null();
    }

private:
    // Short texts that repeat from one object to the next (model names, kinds,
    // states) are made once and shared, like keys. Only the first distinct
    // ones are remembered, so an answer of unique texts costs no more than a
    // bounded table.
    static constexpr std::size_t kShortText = 15;  // what std::string holds inline
    static constexpr std::size_t kSharedTexts = 4096;

    std::unordered_map<std::string_view, Value> keys_;
    FlatTable<ValueSlot> texts_;

    Value shortText(std::string_view text) {
        if (text.size() > kShortText) return Value(text);
        std::size_t hash = shortTextHash(text);
        if (const ValueSlot* known = texts_.find(hash, [text](const ValueSlot& slot) {
                const std::string& string = slot.value.string();
                return string.size() == text.size() && sameBytes(string.data(), text.data(), text.size());
            })) {
            return known->value;
        }
        Value value(text);
        if (texts_.size() < kSharedTexts) texts_.insert(ValueSlot{hash, value});
        return value;
    }

    // What the builder remembers of each place of the objects it reads: a
    // position at one depth, which the objects of a list fill item after
    // item. When it looks, and when it stops, is the PlacePolicy's.
    //
    // The key read there last: the objects of a list usually spell their
    // keys in the same order, so the builder first guesses that the n-th key
    // of an object is the one read at that place before, and hashes only
    // when the guess is wrong. A place that gets another key forgets the rest.
    //
    // A longer text that an object repeats from the object before it, under
    // the same key at the same place (the items of a list naming the same
    // address or stream), is shared with it rather than made again: a
    // listing of 100,000 radios held three such texts per radio, some 25 MB
    // kept by the objects stored from them. One comparison per text, no
    // table: a text that changes from item to item costs a length check.
    // A place whose text keeps changing stops taking each new one (which
    // costs a copy of a Value per text) and keeps comparing with the one it
    // remembers: a repeat of that text makes it take texts again at once, a
    // run of another text is taken at its next look.
    //
    // Small objects are looked up among the shared ones while that pays at
    // their place (an author different in every article does not; a few
    // shows or owners in any order are found often enough to stay shared).
    struct Place {
        const Value* key = nullptr;  // an entry of keys_ (map entries never move)
        Value text;
        PlacePolicy policy;
    };
    std::vector<std::vector<Place>> places_;  // per depth, per position

    // The places of an object of `count` entries at `depth`. Its values are
    // built in deeper rows only, and growing places_ moves rows without
    // moving their places, so the pointer stays good while the object is
    // built.
    Place* placesFor(std::size_t depth, std::size_t count) {
        if (depth >= places_.size()) places_.resize(depth + 1);
        std::vector<Place>& row = places_[depth];
        if (row.size() < count) row.resize(count);
        return row.data();
    }

    Value buildFieldValue(simdjson::dom::element element, Place* place, std::size_t depth) {
        using Type = simdjson::dom::element_type;
        Type type = element.type();
        if (type == Type::OBJECT) {
            simdjson::dom::object object = element.get_object().value_unsafe();
            if (object.size() > kSmallObject) return buildObject(object, depth + 1);
            bool looks = place->policy.shouldLookUpObject(), found = false;
            Value value = buildObject(object, depth + 1, looks, &found);
            if (looks) place->policy.objectLookedUp(found);
            return value;
        }
        if (type != Type::STRING) return build(element, depth + 1);
        std::string_view text = element.get_string().value_unsafe();
        if (text.size() <= kShortText) return build(element, depth + 1);
        noteRead(text);
        if (place->text) {
            const std::string& previous = place->text.string();
            if (previous.size() == text.size() && std::memcmp(previous.data(), text.data(), text.size()) == 0) {
                place->policy.textRepeated();
                return place->text;
            }
            if (!place->policy.shouldRememberChangedText()) return Value(text);
        }
        place->text = Value(text);
        return place->text;
    }
    std::vector<const std::string*> seen_;  // keys of the objects being built (small objects)

    const Value& internKey(std::string_view text, Place* place) {
        if (place->key) {
            const std::string& guess = place->key->string();
            if (guess.size() == text.size() && sameBytes(guess.data(), text.data(), text.size())) {
                return *place->key;
            }
        }
        auto it = keys_.find(text);
        if (it == keys_.end()) {
            Value key(text);
            std::string_view stable = key.string();  // the payload outlives the map entry
            it = keys_.emplace(stable, std::move(key)).first;
        }
        *place = Place{&it->second, Value(), PlacePolicy()};
        return it->second;
    }

    Value buildArray(simdjson::dom::array array, std::size_t depth) {
        Array out;
        out.reserve(array.size());
        for (simdjson::dom::element child : array) {
            out.push_back(build(child, depth + 1));
            if (bufferEnd_) releaseRead();  // at any depth: the texts are read in order
            if (heapGrowth_) heapGrowth_->populate();
        }
        return Value(std::move(out));
    }

    static constexpr std::uintptr_t kPage = 4096;
    static constexpr std::uintptr_t kReleaseStep = 1024 * 1024;  // one call per MiB read
    static std::uintptr_t pageAbove(std::uintptr_t address) { return (address + kPage - 1) & ~(kPage - 1); }

    std::uintptr_t readUpTo_ = 0, releasedUpTo_ = 0, bufferEnd_ = 0;
    std::optional<HeapGrowth> heapGrowth_;

    void noteRead(std::string_view text) {
        auto end = reinterpret_cast<std::uintptr_t>(text.data()) + text.size();
        if (end > readUpTo_) readUpTo_ = end;
    }

    void releaseRead() {
        std::uintptr_t upTo = std::min(readUpTo_, bufferEnd_) & ~(kPage - 1);
        if (upTo < releasedUpTo_ + kReleaseStep) return;
        madvise(reinterpret_cast<void*>(releasedUpTo_), upTo - releasedUpTo_, MADV_DONTNEED);
        releasedUpTo_ = upTo;
    }

    // `mayShare` false builds a small object without looking it up among the
    // shared ones; `found`, when given, says whether it was found there.
    Value buildObject(simdjson::dom::object object, std::size_t depth, bool mayShare = true, bool* found = nullptr) {
        std::size_t count = object.size();
        if (count <= kSmallObject && mayShare && sharing()) return buildSmallObject(object, depth, found);
        Dictionary out;
        reserveEntries(out, count);
        Place* places = placesFor(depth, count);
        std::size_t index = 0;
        if (count <= 16) {
            // Small objects: remember the keys on a stack shared by the
            // nesting levels and compare addresses.
            std::size_t base = seen_.size();
            for (simdjson::dom::key_value_pair field : object) {
                noteRead(field.key);
                Place* place = places + index++;
                const Value& key = internKey(field.key, place);
                const std::string* address = &key.string();
                bool duplicate = false;
                for (std::size_t i = base; i < seen_.size(); ++i) {
                    if (seen_[i] == address) {
                        duplicate = true;
                        break;
                    }
                }
                Value value = buildFieldValue(field.value, place, depth);
                if (duplicate) {
                    out.set(key, std::move(value));
                } else {
                    seen_.push_back(address);
                    out.appendUnchecked(key, std::move(value));
                }
            }
            seen_.resize(base);
        } else {
            std::unordered_set<const std::string*> seen;
            seen.reserve(count);
            for (simdjson::dom::key_value_pair field : object) {
                noteRead(field.key);
                Place* place = places + index++;
                const Value& key = internKey(field.key, place);
                Value value = buildFieldValue(field.value, place, depth);
                if (seen.insert(&key.string()).second) {
                    out.appendUnchecked(key, std::move(value));
                } else {
                    out.set(key, std::move(value));
                }
            }
        }
        if (out.size() <= kSmallObject && mayShare) return sharedObject(std::move(out), found);
        return Value(std::move(out));
    }

    // A small object is built on the stack first and looked up there, so an
    // object that repeats costs no allocation at all.
    Value buildSmallObject(simdjson::dom::object object, std::size_t depth, bool* found) {
        Dictionary::Entry entries[kSmallObject];
        Place* places = placesFor(depth, object.size());
        std::size_t size = 0, index = 0;
        for (simdjson::dom::key_value_pair field : object) {
            noteRead(field.key);
            Place* place = places + index++;
            const Value& key = internKey(field.key, place);
            Value value = buildFieldValue(field.value, place, depth);
            std::size_t at = 0;
            while (at < size && &entries[at].first.string() != &key.string()) ++at;
            if (at == size) entries[size++].first = key;  // a repeated key keeps its first place
            entries[at].second = std::move(value);
        }
        std::size_t hash;
        if (shareable(entries, size, hash)) {
            if (const Value* known = findShared(entries, size, hash)) {
                if (found) *found = true;
                return *known;
            }
        } else {
            hash = 0;
        }
        Dictionary out;
        out.reserve(size);
        for (std::size_t i = 0; i < size; ++i)
            out.appendUnchecked(std::move(entries[i].first), std::move(entries[i].second));
        Value value(std::move(out));
        if (hash) remember(value, hash);
        return value;
    }

    // Small objects that repeat within one answer (the same owner, show or
    // thema nested in every item of a list) are made once and shared, like
    // keys and short texts: an object of at most kSmallObject entries whose
    // values are scalars, texts or objects shared this way is looked up by
    // its contents. Values are copy on write, so a reader that changes one
    // gets its own copy. The table is bounded, and the lookups stop once a
    // full table has shown that the answer's small objects do not repeat.
    static constexpr std::size_t kSmallObject = 4;
    static constexpr std::size_t kSharedObjects = 4096;

    FlatTable<ValueSlot> objects_;
    FlatTable<AddressSlot> sharedPayloads_;

    static std::size_t addressHash(const Dictionary* payload) { return reinterpret_cast<std::uintptr_t>(payload); }
    std::size_t objectLookups_ = 0, objectHits_ = 0;

    // A value that can take part in a shared object, and its part of the hash.
    bool shareablePart(const Value& value, std::size_t& hash) const {
        std::size_t part = static_cast<std::size_t>(value.type()) * 0x9E3779B97F4A7C15ull;
        switch (value.type()) {
            case Value::Type::Null:
                break;
            case Value::Type::Bool:
                part ^= value.boolValue() ? 1 : 2;
                break;
            case Value::Type::Integer:
                part ^= std::hash<std::int64_t>()(value.integerValue());
                break;
            case Value::Type::Double:
                part ^= std::hash<double>()(value.doubleValue());
                break;
            case Value::Type::String:
                part ^= std::hash<std::string_view>()(value.string());
                break;
            case Value::Type::Dictionary:
                if (!sharedPayloads_.find(addressHash(&value.dictionary()), [](const AddressSlot&) { return true; }))
                    return false;
                part ^= std::hash<const void*>()(&value.dictionary());
                break;
            default:
                return false;
        }
        hash = (hash ^ part) * 0x100000001B3ull;
        return true;
    }

    // Same kind and same contents: an integer never stands for a double
    // here, and nested shared objects are the same payload.
    static bool identical(const Value& a, const Value& b) {
        if (a.type() != b.type()) return false;
        switch (a.type()) {
            case Value::Type::Null:
                return true;
            case Value::Type::Bool:
                return a.boolValue() == b.boolValue();
            case Value::Type::Integer:
                return a.integerValue() == b.integerValue();
            case Value::Type::Double: {
                double x = a.doubleValue(), y = b.doubleValue();
                return std::memcmp(&x, &y, sizeof x) == 0;
            }
            case Value::Type::String:
                return &a.string() == &b.string() || a.string() == b.string();
            case Value::Type::Dictionary:
                return &a.dictionary() == &b.dictionary();
            default:
                return false;
        }
    }

    bool sharing() const { return objects_.size() < kSharedObjects || objectHits_ * 8 >= objectLookups_; }

    // Whether an object of these entries can be shared, and its hash (never 0).
    bool shareable(const Dictionary::Entry* entries, std::size_t size, std::size_t& hash) const {
        hash = 0xCBF29CE484222325ull;
        for (std::size_t i = 0; i < size; ++i) {
            hash = (hash ^ std::hash<const void*>()(&entries[i].first.string())) * 0x100000001B3ull;
            if (!shareablePart(entries[i].second, hash)) return false;
        }
        hash |= 1;
        return true;
    }

    const Value* findShared(const Dictionary::Entry* entries, std::size_t size, std::size_t hash) {
        ++objectLookups_;
        const ValueSlot* known = objects_.find(hash, [entries, size](const ValueSlot& slot) {
            const auto& knownEntries = slot.value.dictionary().entries();
            if (knownEntries.size() != size) return false;
            for (std::size_t i = 0; i < size; ++i) {
                if (&knownEntries[i].first.string() != &entries[i].first.string() ||
                    !identical(knownEntries[i].second, entries[i].second)) {
                    return false;
                }
            }
            return true;
        });
        if (!known) return nullptr;
        ++objectHits_;
        return &known->value;
    }

    void remember(const Value& value, std::size_t hash) {
        if (objects_.size() >= kSharedObjects) return;
        sharedPayloads_.insert(AddressSlot{addressHash(&value.dictionary())});
        objects_.insert(ValueSlot{hash, value});
    }

    // A small object built the general way (one that spelled a key twice).
    Value sharedObject(Dictionary&& out, bool* found) {
        std::size_t hash;
        if (!sharing() || !shareable(out.entries().data(), out.size(), hash)) return Value(std::move(out));
        if (const Value* known = findShared(out.entries().data(), out.size(), hash)) {
            if (found) *found = true;
            return *known;
        }
        Value value(std::move(out));
        remember(value, hash);
        return value;
    }
};

// simdjson refuses integers beyond 64 bits. They are valid JSON, and readers
// expect them as (approximate) doubles, so such texts are read a second time
// with ".0" after each oversized integer, which makes simdjson read it as a
// double. Only the characters outside strings are looked at.
std::string widenBigIntegers(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 64 + simdjson::SIMDJSON_PADDING);
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, text.size());
            out.append(text.substr(i, j - i));
            i = j;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t j = i;
            bool integer = true;
            while (j < text.size()) {
                char d = text[j];
                if (d == '.' || d == 'e' || d == 'E') {
                    integer = false;
                } else if ((d < '0' || d > '9') && d != '-' && d != '+') {
                    break;
                }
                ++j;
            }
            std::string_view token = text.substr(i, j - i);
            out.append(token);
            std::int64_t ignored;
            if (integer && std::from_chars(token.data(), token.data() + token.size(), ignored).ec ==
                               std::errc::result_out_of_range) {
                out += ".0";
            }
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// `padded` says that SIMDJSON_PADDING bytes after the text may be read (they
// belong to the same allocation); simdjson needs them for its wide loads and
// ignores what they hold. Otherwise the text is copied into a padded buffer
// rather than trusting what lies after it. Once simdjson has read the text,
// its document holds everything the tree needs: `release`, when given, is
// freed then (with any padded copy), before the tree is built.
Value parseWith(ThreadState& state, std::string_view text, bool padded, simdjson::error_code& code,
                Data* release = nullptr) {
    bool reuse = text.size() <= kReusedCapacity;
    // A large text is read by the process's large-text parser when no other
    // thread is using it; its buffers (the padded copy of the text, the
    // index of the text's structure, 4 bytes per token, and the document:
    // tape and unescaped strings, about 2 bytes per byte) stay for the next
    // large text until the parser has been idle a while.
    simdjson::dom::parser* shared =
        reuse || text.size() > kSharedCapacity ? nullptr : LargeParser::shared().take(text.size());
    struct Done {
        bool taken;
        ~Done() {
            if (taken) LargeParser::shared().done();
        }
    } done{shared != nullptr};
    std::unique_ptr<char[]> oneOff;
    const char* input = text.data();
    if (!padded) {
        std::size_t needed = text.size() + simdjson::SIMDJSON_PADDING;
        char* buffer;
        if (reuse) {
            if (state.bufferSize < needed) {
                state.buffer.reset(new char[needed]);
                state.bufferSize = needed;
            }
            buffer = state.buffer.get();
        } else if (shared) {
            buffer = LargeParser::shared().inputBuffer(needed);
        } else {
            oneOff.reset(new char[needed]);
            buffer = oneOff.get();
            core::adviseLargePages(buffer, needed);
        }
        std::memcpy(buffer, text.data(), text.size());
        std::memset(buffer + text.size(), 0, simdjson::SIMDJSON_PADDING);
        input = buffer;
    }

    auto letGoOfTheText = [&oneOff, release] {
        oneOff.reset();
        if (release) Data().swap(*release);
    };
    simdjson::dom::element root;
    if (reuse) {
        code = state.parser.parse(input, text.size(), false).get(root);
        if (code) return Value();
        letGoOfTheText();
        return Builder().build(root);
    }
    if (shared) {
        code = shared->parse(input, text.size(), false).get(root);
        if (code) return Value();
        letGoOfTheText();
        Builder builder;
        builder.populateHeapAsItGrows();
        return builder.build(root);
    }
    // A text above kSharedCapacity, or another thread is reading a large
    // text: this one is read into a
    // document of its own, so that its parser's structure index is freed as
    // soon as the document is complete, before the tree is built, and the
    // document's string pages are given back as the builder reads them.
    simdjson::dom::document document;
    {
        simdjson::dom::parser parser;
        code = allocateLarge(parser, document, text.size());
        if (!code) code = parser.parse_into_document(document, input, text.size(), false).get(root);
    }
    if (code) return Value();
    letGoOfTheText();
    Builder builder;
    builder.releaseStringsAsRead(document.string_buf.get(), text.size() + simdjson::SIMDJSON_PADDING);
    builder.populateHeapAsItGrows();
    return builder.build(root);
}

Value parseText(std::string_view text, bool padded, ErrorPtr* error, Data* release = nullptr) {
    // Some servers start UTF-8 answers with a byte-order mark, which JSON
    // readers may ignore (RFC 8259) and simdjson does not.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
    ThreadState& state = threadState();
    simdjson::error_code code = simdjson::SUCCESS;
    Value result = parseWith(state, text, padded, code, release);
    if (code == simdjson::NUMBER_ERROR) {
        std::string widened = widenBigIntegers(text);
        if (widened.size() != text.size()) {
            result = parseWith(state, widened, widened.capacity() - widened.size() >= simdjson::SIMDJSON_PADDING, code,
                               release);
        }
    }
    if (code) {
        if (error) *error = makeError(code);
        return Value();
    }
    if (error) *error = nullptr;
    return result;
}

// ---- writing --------------------------------------------------------------------

void writeString(std::string& out, std::string_view text) { appendQuoted(out, text, QuoteEscapes::JSON); }

void writeDouble(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    if (d == 0 && std::signbit(d)) {
        // "-0" would read back as the integer 0 and lose its sign; with a
        // fraction it reads back as the double it was.
        out += "-0.0";
        return;
    }
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    out.append(buffer, result.ptr);
}

void writeValue(std::string& out, const Value& value) {
    switch (value.type()) {
        case Value::Type::Nil:
        case Value::Type::Null:
            out += "null";
            break;
        case Value::Type::Bool:
            out += value.boolValue() ? "true" : "false";
            break;
        case Value::Type::Integer:
            out += std::to_string(value.integerValue());
            break;
        case Value::Type::Double:
            writeDouble(out, value.doubleValue());
            break;
        case Value::Type::Decimal:
            out += value.decimalValue().toString();
            break;
        case Value::Type::String:
            writeString(out, value.string());
            break;
        case Value::Type::Data:
            writeString(out, base64Encode(value.data()));
            break;
        case Value::Type::Date:
            writeDouble(out, value.date().secondsSince1970);
            break;
        case Value::Type::URL:
            writeString(out, value.url().absoluteString());
            break;
        case Value::Type::Array: {
            out += '[';
            bool first = true;
            for (const Value& element : value.array()) {
                if (!first) out += ',';
                first = false;
                writeValue(out, element);
            }
            out += ']';
            break;
        }
        case Value::Type::Set: {
            out += '[';
            bool first = true;
            for (const Value& element : value.set()) {
                if (!first) out += ',';
                first = false;
                writeValue(out, element);
            }
            out += ']';
            break;
        }
        case Value::Type::Dictionary: {
            out += '{';
            bool first = true;
            for (const auto& [key, element] : value.dictionary()) {
                if (!first) out += ',';
                first = false;
                writeString(out, key.isString() ? key.string() : key.description());
                out += ':';
                writeValue(out, element);
            }
            out += '}';
            break;
        }
        case Value::Type::Object:
            writeString(out, value.description());
            break;
    }
}

}  // namespace

Value parse(std::string_view text, ErrorPtr* error) { return parseText(text, false, error); }

Value parse(const std::string& text, ErrorPtr* error) {
    return parseText(text, text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING, error);
}

Value parse(const Data& bytes, ErrorPtr* error) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return parseText(text, bytes.capacity() - bytes.size() >= simdjson::SIMDJSON_PADDING, error);
}

Value parse(Data&& bytes, ErrorPtr* error) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return parseText(text, bytes.capacity() - bytes.size() >= simdjson::SIMDJSON_PADDING, error, &bytes);
}

Value parse(const char* text, ErrorPtr* error) {
    return parseText(text ? std::string_view(text) : std::string_view(), false, error);
}

std::string write(const Value& value) {
    std::string out;
    writeValue(out, value);
    return out;
}

}  // namespace core::JSON
