#pragma once
// net::HTTPHeaders: the header fields of a request or of an answer. Names
// keep the spelling they were given, but every lookup ignores case, as HTTP
// says it must: a server may answer "content-type" where a reader asks for
// "Content-Type". Fields keep the order in which they were first set.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

class HTTPHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    HTTPHeaders() = default;
    HTTPHeaders(std::initializer_list<Field> fields);

    // The value of the field `name`, or nullopt when there is none.
    std::optional<std::string> value(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    // Sets the field, replacing any value it had (its place is kept).
    void set(std::string_view name, std::string_view value);
    // Adds a value: a field seen before gets it appended after ", ", which is
    // how HTTP defines repeated fields.
    void add(std::string_view name, std::string_view value);
    bool remove(std::string_view name);
    void clear() { fields_.clear(); }

    std::size_t size() const noexcept { return fields_.size(); }
    bool empty() const noexcept { return fields_.empty(); }
    const std::vector<Field>& fields() const noexcept { return fields_; }
    auto begin() const noexcept { return fields_.begin(); }
    auto end() const noexcept { return fields_.end(); }

    // The same fields (names compared without case) with the same values, in any order.
    bool operator==(const HTTPHeaders& other) const;

    static bool namesEqual(std::string_view a, std::string_view b);

private:
    const std::string* find(std::string_view name) const;
    std::string* find(std::string_view name);

    std::vector<Field> fields_;
};

}  // namespace net
