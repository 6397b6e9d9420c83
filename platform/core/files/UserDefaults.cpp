/*
 * Keeps settings in memory as a Dictionary under a mutex and persists them as one JSON object. The
 * constructor loads the file and turns tagged objects back into dates and data through decode.
 * setObject first checks with isStorable that JSON can carry the value, then stores it and marks
 * the store dirty. synchronize encodes the whole dictionary and writes it through
 * Paths::writeFileAtomically, clearing the dirty flag only on success. A process-wide standard
 * instance, tied to the configuration path current when it was made, is created on demand,
 * replaced when that path changes, and saved at exit by an atexit hook.
 */
#include "platform/core/files/UserDefaults.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/core/formats/Base64.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Paths.h"

namespace core {

namespace {

constexpr std::string_view kDateTag = "$date";
constexpr std::string_view kDataTag = "$data";
constexpr std::string_view kDictionaryTag = "$dictionary";

bool isTag(std::string_view key) { return key == kDateTag || key == kDataTag || key == kDictionaryTag; }

// The lead byte gives the length and the payload bits; each continuation byte must be 10xxxxxx and
// adds six bits. For example, C3 A0 gives (0x03 << 6) | 0x20 = 0xE0.
bool isValidUTF8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t length;
        std::uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, code = c & 0x07;
        } else {
            // Stray continuation bytes 0x80–0xBF and bytes 0xF8–0xFF start no sequence.
            return false;
        }
        if (i + length > s.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            code = (code << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // kSmallest[length] is the least code point that needs that many bytes, so C0 80, which
        // decodes to 0, is refused as overlong.
        if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

// Whether the file can hold `value` and read it back as it was. A value that
// JSON cannot carry (a NaN, broken UTF-8) would make the whole file
// unreadable, and every other setting with it, so it is refused up front.
bool isStorable(const Value& value) {
    // Integers, decimals and data always pass. Doubles and dates are checked for NaN and infinity.
    // Any type not listed is refused by default.
    switch (value.type()) {
        case Value::Type::Null:
        case Value::Type::Bool:
        case Value::Type::Integer:
        case Value::Type::Decimal:
        case Value::Type::Data:
            return true;
        case Value::Type::Double:
            return std::isfinite(value.doubleValue());
        case Value::Type::Date:
            return std::isfinite(value.date().secondsSince1970);
        case Value::Type::String:
            return isValidUTF8(value.string());
        case Value::Type::Array:
            for (const Value& element : value.array())
                if (!isStorable(element)) return false;
            return true;
        case Value::Type::Dictionary:
            for (const auto& [key, element] : value.dictionary())
                if (!key.isString() || !isValidUTF8(key.string()) || !isStorable(element)) return false;
            return true;
        default:
            return false;
    }
}

// The value as the file holds it: dates and data as tagged objects.
Value encode(const Value& value) {
    // Mirrors decode; values other than dates, data, arrays and dictionaries pass through
    // unchanged.
    switch (value.type()) {
        case Value::Type::Date:
            return Dictionary{{Value(kDateTag), Value(value.date().secondsSince1970)}};
        case Value::Type::Data:
            return Dictionary{{Value(kDataTag), Value(base64Encode(value.data()))}};
        case Value::Type::Array: {
            Array out;
            out.reserve(value.array().size());
            for (const Value& element : value.array()) out.push_back(encode(element));
            return out;
        }
        case Value::Type::Dictionary: {
            Dictionary out;
            for (const auto& [key, element] : value.dictionary()) out.appendUnchecked(key, encode(element));
            // Checked after the children are encoded. A user dictionary {"$data": "x"} would
            // otherwise read back as bytes, so it is wrapped as {"$dictionary": {"$data": "x"}},
            // which decode unwraps one level deep.
            if (out.size() == 1 && isTag(out.entries().front().first.string()))
                return Dictionary{{Value(kDictionaryTag), Value(std::move(out))}};
            return out;
        }
        default:
            return value;
    }
}

Value decode(const Value& value);

// Decodes each value but never treats the dictionary itself as a tag, which is what keeps an
// unwrapped $dictionary's inner key.
Dictionary decodeEntries(const Dictionary& dictionary) {
    Dictionary out;
    for (const auto& [key, element] : dictionary) out.appendUnchecked(key, decode(element));
    return out;
}

// The inverse of encode. A tag whose content is not what it should be is
// read as the plain dictionary it is.
Value decode(const Value& value) {
    if (value.isArray()) {
        Array out;
        out.reserve(value.array().size());
        for (const Value& element : value.array()) out.push_back(decode(element));
        return out;
    }
    if (!value.isDictionary()) return value;
    const Dictionary& dictionary = value.dictionary();
    // Only a one-entry dictionary with a string key can be a tag.
    if (dictionary.size() == 1 && dictionary.entries().front().first.isString()) {
        const std::string& tag = dictionary.entries().front().first.string();
        const Value& content = dictionary.entries().front().second;
        // Integer content is accepted and read through doubleValue, so {"$date": 0} is the start
        // of 1970.
        if (tag == kDateTag && (content.isInteger() || content.isDouble())) return Date{content.doubleValue()};
        if (tag == kDataTag && content.isString()) {
            // Content that is not valid base64 falls through to the plain reading below.
            if (std::optional<Data> bytes = base64Decode(content.string())) return std::move(*bytes);
        }
        if (tag == kDictionaryTag && content.isDictionary()) return decodeEntries(content.dictionary());
    }
    // Also reached by a tag with the wrong content, such as {"$date": "soon"}, which stays a
    // dictionary holding that string.
    return decodeEntries(dictionary);
}

// exitHookInstalled keeps saveAtExit from being registered again when the instance is replaced.
struct Standard {
    std::mutex mutex;
    std::shared_ptr<UserDefaults> instance;
    bool exitHookInstalled = false;
};

Standard& standard() {
    static Standard* s = new Standard;  // never destroyed: the exit hook still needs it
    return *s;
}

// Recomputed on every call; standardUserDefaults and saveAtExit compare it with the instance's own
// path.
std::string standardFilePath() { return Paths::configDirectory(false) + "/" + std::string(UserDefaults::FileName); }

// Saves the standard defaults' pending changes, but only those of the
// current configuration folder: defaults whose folder is no longer the
// current one (a finished test's home, removed by now) are dropped, as they
// would have been on the next standardUserDefaults().
void saveAtExit() {
    // The pointer is copied under the mutex and synchronize runs outside it, so the hook never
    // holds both locks.
    std::shared_ptr<UserDefaults> defaults;
    {
        std::lock_guard lock(standard().mutex);
        defaults = standard().instance;
    }
    if (defaults && defaults->hasUnsavedChanges() && defaults->filePath() == standardFilePath())
        defaults->synchronize();
}

}  // namespace

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults() {
    std::string path = standardFilePath();
    Standard& s = standard();
    std::lock_guard lock(s.mutex);
    // Replacing drops only this reference. Other holders keep the old instance, but the exit hook
    // will no longer save it.
    if (!s.instance || s.instance->filePath() != path) {
        s.instance = std::make_shared<UserDefaults>(path);
        if (!s.exitHookInstalled) {
            std::atexit(saveAtExit);
            s.exitHookInstalled = true;
        }
    }
    return s.instance;
}

void UserDefaults::resetStandardUserDefaults() {
    std::lock_guard lock(standard().mutex);
    standard().instance.reset();
}

// load runs without the mutex, since no other thread can reach the object yet.
UserDefaults::UserDefaults(std::string filePath) : filePath_(std::move(filePath)) { load(); }

void UserDefaults::load() {
    std::optional<std::string> text = Paths::readFile(filePath_);
    if (!text) {
        // ENOENT is the only read failure that is not logged.
        if (errno != ENOENT)
            CORE_LOG("cannot read the user defaults %@, starting empty: %@", filePath_, std::strerror(errno));
        return;  // a missing file: nothing saved yet
    }
    ErrorPtr parseError;
    Value root = JSON::parse(*text, &parseError);
    // Valid JSON that is not an object counts as corrupt too. dirty_ stays false, so the file is
    // not rewritten until something is set.
    if (!root.isDictionary()) {
        CORE_LOG("the user defaults %@ are corrupt, starting empty: %@", filePath_,
                 parseError ? parseError->localizedDescription() : std::string("no JSON object"));
        return;
    }
    values_ = decodeEntries(root.dictionary());
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.get(key);
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    Value value = objectForKey(key);
    if (value.isString()) return value.string();
    if (value.isNumber()) return value.description();
    return std::nullopt;
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    Value value = objectForKey(key);
    // Strings are parsed by integerValue too. Other kinds, including nil for a missing key, give
    // 0.
    return value.isNumber() || value.isString() ? value.integerValue() : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
    Value value = objectForKey(key);
    return value.isNumber() || value.isString() ? value.doubleValue() : 0.0;
}

bool UserDefaults::boolForKey(std::string_view key) const {
    Value value = objectForKey(key);
    return value.isNumber() || value.isString() ? value.boolValue() : false;
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const {
    Value value = objectForKey(key);
    return value.isDictionary() ? std::optional<Dictionary>(value.dictionary()) : std::nullopt;
}

std::optional<Array> UserDefaults::arrayForKey(std::string_view key) const {
    Value value = objectForKey(key);
    return value.isArray() ? std::optional<Array>(value.array()) : std::nullopt;
}

std::optional<Date> UserDefaults::dateForKey(std::string_view key) const {
    Value value = objectForKey(key);
    return value.isDate() ? std::optional<Date>(value.date()) : std::nullopt;
}

std::optional<Data> UserDefaults::dataForKey(std::string_view key) const {
    Value value = objectForKey(key);
    return value.isData() ? std::optional<Data>(value.data()) : std::nullopt;
}

bool UserDefaults::setObject(const Value& value, std::string_view key) {
    // Nil removes the key and counts as success. The checks run before the lock, so a refused
    // value leaves values_ and dirty_ as they were.
    if (value.isNil()) {
        removeObjectForKey(key);
        return true;
    }
    if (!isValidUTF8(key) || !isStorable(value)) {
        CORE_LOG("refusing to store a %@ under the user-defaults key %@: the file cannot hold it", value.typeName(),
                 isValidUTF8(key) ? std::string(key) : std::string("(invalid UTF-8)"));
        return false;
    }
    std::lock_guard lock(mutex_);
    values_.set(Value(key), value);
    dirty_ = true;
    return true;
}

// The result is dropped: a refused value, such as a non-finite double or an invalid key, shows
// only in the log.
void UserDefaults::setInteger(std::int64_t value, std::string_view key) { setObject(Value(value), key); }

void UserDefaults::setDouble(double value, std::string_view key) { setObject(Value(value), key); }

void UserDefaults::setBool(bool value, std::string_view key) { setObject(Value(value), key); }

void UserDefaults::removeObjectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    // dirty_ is set only when a key was really removed, so removing an absent key makes
    // synchronize write nothing.
    if (values_.remove(Value(key))) dirty_ = true;
}

Dictionary UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    return values_;
}

bool UserDefaults::hasUnsavedChanges() const {
    std::lock_guard lock(mutex_);
    return dirty_;
}

bool UserDefaults::synchronize() {
    // The mutex is held across the whole write, so a change made meanwhile waits and is never
    // marked saved without being written.
    std::lock_guard lock(mutex_);
    if (!dirty_) return true;
    if (!writeLocked()) return false;
    // On failure dirty_ stays true, so the next synchronize or the exit hook tries again.
    dirty_ = false;
    return true;
}

bool UserDefaults::writeLocked() {
    std::string text = JSON::write(encode(Value(values_)));

    std::size_t slash = filePath_.find_last_of('/');
    // "defaults.json" gives ".", "/defaults.json" gives "/", and "/a/b/defaults.json" gives
    // "/a/b".
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : filePath_.substr(0, slash);
    if (!Paths::createDirectories(directory)) {
        CORE_LOG("cannot write the user defaults %@: %@", filePath_, std::strerror(errno));
        return false;
    }

    if (!Paths::writeFileAtomically(filePath_, text)) {
        CORE_LOG("cannot write the user defaults %@: %@", filePath_, std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace core
