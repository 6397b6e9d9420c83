#pragma once
// store::Predicate: a condition on objects, written in the predicate format
// ("radio == %@", "identifier IN %@",
// "read == NO AND dossier.user == %@"). A predicate is evaluated in memory on
// any object through key-value coding, and the store translates it to SQL
// for fetches; both give the same answers.
//
// What the format covers: comparisons ==, =, !=, <>, <, <=, =<, >, >=, => and
// IN; AND (&&), OR (||), NOT (!) and parentheses; TRUEPREDICATE and
// FALSEPREDICATE; SELF; key paths (through to-one relationships for fetches);
// nil / NULL, YES / TRUE, NO / FALSE, numbers, quoted strings and {a, b}
// lists; the arguments %@ (any value), %K (a key path) and %d / %i / %u / %ld
// / %lu / %f (numbers). Keywords are case-insensitive.
//
//   core::ErrorPtr error;
//   auto p = store::Predicate::withFormat("identifier IN %@", {core::Array{1, 2}}, &error);
//   if (p && p->evaluateWithObject(radio)) ...

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Error.h"
#include "platform/core/objects/Value.h"

namespace store {

class EntityDescription;
class Predicate;
using PredicateRef = std::shared_ptr<const Predicate>;

class Predicate {
public:
    enum class Kind { True, False, And, Or, Not, Comparison };
    enum class Operator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, In };

    struct Expression {
        enum class Kind { KeyPath, Constant, Self };
        Kind kind = Kind::Constant;
        std::string keyPath;   // KeyPath
        core::Value constant;  // Constant
    };

    // Parses `format` with its arguments. Null with *error
    // (InvalidPredicateError) when the text does not parse or the arguments
    // do not fit the format.
    static PredicateRef withFormat(std::string_view format, const core::Array& arguments, core::ErrorPtr* error);
    // For formats written in the program's own code: a format that does not
    // parse is a programming error (an assertion).
    static PredicateRef withFormat(std::string_view format, std::initializer_list<core::Value> arguments = {});

    static PredicateRef truePredicate();
    static PredicateRef falsePredicate();
    static PredicateRef comparison(Expression lhs, Operator op, Expression rhs);
    static PredicateRef andPredicate(std::vector<PredicateRef> subpredicates);
    static PredicateRef orPredicate(std::vector<PredicateRef> subpredicates);
    static PredicateRef notPredicate(PredicateRef subpredicate);

    Kind kind() const noexcept { return kind_; }
    Operator op() const noexcept { return op_; }
    const Expression& lhs() const noexcept { return lhs_; }
    const Expression& rhs() const noexcept { return rhs_; }
    const std::vector<PredicateRef>& subpredicates() const noexcept { return subpredicates_; }

    // Whether `object` (an object, a dictionary, any value) satisfies the
    // predicate. A key the object does not answer reads as nil. Stored
    // objects compare by their object IDs, so an object of one context
    // matches the same object of another.
    bool evaluateWithObject(const core::Value& object) const;

    // The predicate checked against `entity`: every key path must exist (to-one
    // relationships on the way, an attribute or a to-one relationship at the
    // end), and constants compared with an attribute are converted to the
    // attribute's kind. Null with *error (UnknownKeyError or
    // InvalidPredicateError) otherwise, and for AND, OR and NOT nested more
    // than 20 levels deep (the limit of what SQL takes).
    PredicateRef resolvedForEntity(const EntityDescription& entity, core::ErrorPtr* error) const;

    // The predicate in the format it was parsed from (arguments written in).
    // Texts are quoted with their quotes and backslashes escaped, and key
    // paths named like keywords are marked with "#", so that the format
    // parses back to an equal predicate whenever every constant has a form
    // in the format (texts, numbers, nil, YES / NO and lists of them). Dates,
    // data and objects are written for reading only.
    std::string predicateFormat() const;

    // The same tree with equal constants: numbers by value, lists member by
    // member (a set like the list of its members), nil like the null marker,
    // stored objects by object ID.
    bool isEqual(const Predicate& other) const;

    Predicate() = default;

private:
    PredicateRef resolvedPart(const EntityDescription& entity, core::ErrorPtr* error) const;

    Kind kind_ = Kind::True;
    Operator op_ = Operator::Equal;
    Expression lhs_;
    Expression rhs_;
    std::vector<PredicateRef> subpredicates_;
};

// Equality as predicates and fetches see it: stored objects by object ID,
// everything else by isEqual.
bool predicateValuesEqual(const core::Value& a, const core::Value& b);

}  // namespace store
