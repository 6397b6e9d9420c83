#pragma once
// store::QueryWriter: turns predicates and sort keys into SQL over one entity
// tree's table, joining the tables of the to-one relationships that key paths
// cross. Constants become numbered parameters, appended to the bindings the
// writer was given; the SQL never holds a constant's text. Used by the
// coordinator's fetches and counts; see README.md for how long chains and
// large IN lists are written.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/core/objects/Error.h"
#include "platform/core/objects/Value.h"
#include "platform/store/Predicate.h"

namespace store {

class AttributeDescription;
class EntityDescription;

// The kinds of value a column or a constant holds, for telling apart
// comparisons that can never hold (a text against a number column).
enum class ValueKind { Numeric, Text, Date, Data, Object, Other };

ValueKind kindOfAttribute(const AttributeDescription& attribute);
ValueKind kindOfValue(const core::Value& value);

class QueryWriter {
public:
    explicit QueryWriter(std::vector<core::Value>& bindings) : bindings_(bindings) {}

    // The LEFT JOINs that the key paths written so far need, for after FROM.
    std::string joins;

    // The column a key path of `entity` reads (through joins), and the kind
    // of value it holds; an UnknownKeyError for a key path that names no
    // stored attribute or to-one relationship.
    bool column(const EntityDescription& entity, const std::string& keyPath, std::string& sql, ValueKind& kind,
                core::ErrorPtr* error);
    // The condition for a predicate over `entity`.
    bool predicate(const EntityDescription& entity, const Predicate& p, std::string& sql, core::ErrorPtr* error);

private:
    // Lists longer than this are bound as one JSON array.
    static constexpr std::size_t LargeListThreshold = 500;
    // SQLite reads "a OR b OR c ..." as a tree one level deeper per term and
    // refuses trees deeper than 1000: a long chain is written in groups of
    // this many terms (a group of groups for very long ones), a few levels
    // deep whatever its length.
    static constexpr std::size_t ChainLength = 64;

    core::Value plainValue(const core::Value& v);
    std::string parameter(const core::Value& v);
    std::string numbered() const;
    static std::string join(const std::vector<std::string>& parts, std::size_t from, std::size_t to,
                            const char* separator);
    static std::vector<std::string> group(std::vector<std::string> parts, const char* separator);
    static std::string chain(std::vector<std::string> parts, const char* separator);
    bool side(const EntityDescription& entity, const Predicate::Expression& e, std::string& sql, ValueKind& kind,
              core::ErrorPtr* error);
    bool comparison(const EntityDescription& entity, const Predicate& p, std::string& sql, core::ErrorPtr* error);

    std::vector<core::Value>& bindings_;
    std::map<std::string, std::string> aliases_;  // key path prefix -> table alias
    const EntityDescription* objectTree_ = nullptr;
};

}  // namespace store
