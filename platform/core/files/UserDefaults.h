#pragma once
// core::UserDefaults: the user's small persistent settings, a dictionary of
// values by key kept in one JSON file,
// "$XDG_CONFIG_HOME/<application folder>/defaults.json" (core::Paths).
//
// The file is a JSON object from key to value. JSON has no dates and no
// bytes, so those are stored as tagged objects and read back as what they
// were:
//   a date   {"$date": 1700000000.25}   (seconds since 1970, UTC)
//   data     {"$data": "AAEC"}          (base64)
// and a dictionary of the user's that happens to look like a tag (its only
// key is "$date", "$data" or "$dictionary") is wrapped as
// {"$dictionary": {...}} so that it reads back as a dictionary.
//
// Changes live in memory until synchronize() writes the whole file
// atomically (a temporary file in the same folder, flushed to disk, then
// renamed over the old one), so a crash leaves the old file or the new one,
// never half of one. Unsaved changes of the standard defaults are also
// written once at process exit.
// All members are thread-safe.
//
// Never store secrets here: passwords and tokens belong in the keychain.
//
//   auto defaults = core::UserDefaults::standardUserDefaults();
//   defaults->setInteger(12, "diz.tenvora.kLastPickedRadioKey");
//   std::int64_t radio = defaults->integerForKey("diz.tenvora.kLastPickedRadioKey");

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/objects/Value.h"

namespace core {

class UserDefaults {
public:
    static constexpr std::string_view FileName = "defaults.json";

    // The process's defaults, read from the configuration folder of the
    // moment. When $XDG_CONFIG_HOME (or $HOME) now names another folder than
    // the one it was read from, which happens only when a test gives itself
    // a new home, a fresh instance is read from the new folder; the old
    // one's unsaved changes are dropped with it.
    static std::shared_ptr<UserDefaults> standardUserDefaults();
    // For tests: forgets the standard instance, unsaved changes included.
    static void resetStandardUserDefaults();

    // Defaults kept in the file at `filePath`, read now. A missing file
    // gives empty defaults; an unreadable or corrupt one too, with one line
    // in the log.
    explicit UserDefaults(std::string filePath);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& filePath() const noexcept { return filePath_; }

    // The stored value, nil when there is none.
    Value objectForKey(std::string_view key) const;
    // A string, or a number's description; nullopt otherwise.
    std::optional<std::string> stringForKey(std::string_view key) const;
    // Numbers converted, strings parsed ("12", "YES"); 0 or false otherwise.
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    // The value when it is of that kind, nullopt otherwise.
    std::optional<Dictionary> dictionaryForKey(std::string_view key) const;
    std::optional<Array> arrayForKey(std::string_view key) const;
    std::optional<Date> dateForKey(std::string_view key) const;
    std::optional<Data> dataForKey(std::string_view key) const;

    // Stores `value`; nil removes the key. Only what the file can hold is
    // taken: the null marker, numbers (finite), strings and dictionary keys
    // in valid UTF-8, data, dates, and arrays and string-keyed dictionaries
    // of these. Anything else (objects, sets, URLs, ...) is refused with a
    // line in the log, the stored value unchanged, and false returned.
    bool setObject(const Value& value, std::string_view key);
    void setInteger(std::int64_t value, std::string_view key);
    void setDouble(double value, std::string_view key);
    void setBool(bool value, std::string_view key);
    void removeObjectForKey(std::string_view key);

    // A copy of everything stored.
    Dictionary dictionaryRepresentation() const;

    // Writes the file when something changed since it was read or last
    // written. False (and one line in the log) when writing failed; the
    // changes then stay pending.
    bool synchronize();
    bool hasUnsavedChanges() const;

private:
    std::string filePath_;
    mutable std::mutex mutex_;
    Dictionary values_;
    bool dirty_ = false;

    void load();
    bool writeLocked();
};

}  // namespace core
