#pragma once
// core::StringTable: the entries of one ".strings" file, the classic form of
// the string tables of bundles:
//
//   /* The title of the player screen. */
//   "Direct" = "En direct";
//   // Line comments are allowed too.
//   "Quote" = "Il a dit \"bonjour\"\n\u00e0 tous";
//
// Keys and values are double-quoted; the escapes are \" \\ \n \t \r and
// \uXXXX (surrogate pairs combine); any other escaped character stands for
// itself. A later entry for the same key replaces the earlier one.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace core {

class StringTable {
public:
    StringTable() = default;

    // Parses the text of a table. At the first fault parsing stops: the
    // table keeps the entries read before it and `error`, when given, tells
    // the fault and its line ("line 4: expected ';' after the value").
    static StringTable parse(std::string_view text, std::string* error = nullptr);

    // The value for `key`, null when the table has none.
    const std::string* find(std::string_view key) const;
    std::size_t size() const noexcept { return entries_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> entries_;
};

}  // namespace core
