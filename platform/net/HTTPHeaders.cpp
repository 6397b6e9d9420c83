/*
 * Keeps the fields in a vector of name/value pairs that is searched from the front with a
 * case-blind name comparison, so each lookup, set, add and removal walks the fields. Both set and
 * add look a name up before appending, so no two fields ever share a name. The initializer-list
 * constructor goes through add, so repeated names in it merge into one field.
 */
#include "platform/net/HTTPHeaders.h"

#include <algorithm>
#include <strings.h>

namespace net {

HTTPHeaders::HTTPHeaders(std::initializer_list<Field> fields) {
    for (const auto& [name, value] : fields) add(name, value);
}

bool HTTPHeaders::namesEqual(std::string_view a, std::string_view b) {
    // Sizes are compared first because strncasecmp looks at only a.size() bytes; without that
    // check "Host" would match "Hostname".
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

const std::string* HTTPHeaders::find(std::string_view name) const {
    for (const auto& field : fields_) {
        if (namesEqual(field.first, name)) return &field.second;
    }
    return nullptr;
}

std::string* HTTPHeaders::find(std::string_view name) {
    return const_cast<std::string*>(std::as_const(*this).find(name));
}

std::optional<std::string> HTTPHeaders::value(std::string_view name) const {
    if (const std::string* v = find(name)) return *v;
    return std::nullopt;
}

void HTTPHeaders::set(std::string_view name, std::string_view value) {
    if (std::string* v = find(name))
        v->assign(value);
    else
        fields_.emplace_back(std::string(name), std::string(value));
}

void HTTPHeaders::add(std::string_view name, std::string_view value) {
    if (std::string* v = find(name)) {
        v->append(", ");
        v->append(value);
    } else {
        fields_.emplace_back(std::string(name), std::string(value));
    }
}

bool HTTPHeaders::remove(std::string_view name) {
    // Erasing the first match removes the field, since names are unique.
    auto it = std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return namesEqual(f.first, name); });
    if (it == fields_.end()) return false;
    fields_.erase(it);
    return true;
}

bool HTTPHeaders::operator==(const HTTPHeaders& other) const {
    // Values are compared with case. Names are unique, so equal sizes plus every field found in
    // the other object make order irrelevant: {Accept: x, b: y} equals {B: y, accept: x}.
    if (fields_.size() != other.fields_.size()) return false;
    for (const auto& [name, value] : fields_) {
        const std::string* theirs = other.find(name);
        if (!theirs || *theirs != value) return false;
    }
    return true;
}

}  // namespace net
