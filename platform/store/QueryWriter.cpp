/*
 * Translates a predicate over one entity into an SQL condition, appending every constant to the
 * caller's bindings and writing "?N" in its place. predicate recurses through And, Or and Not and
 * hands each comparison to comparison, which resolves both sides through side and column. column
 * adds a LEFT JOIN to joins for each new to-one prefix of a key path. objectTree_ is shared state:
 * the last column or self key read as an object sets it, and plainValue reads it to decide what an
 * object constant binds.
 */
#include "platform/store/QueryWriter.h"

#include <algorithm>

#include "platform/core/formats/JSON.h"
#include "platform/core/formats/URL.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/StoreError.h"
#include "platform/store/StoreSchema.h"

namespace store {

// Every attribute type other than string, date and binary data counts as Numeric.
ValueKind kindOfAttribute(const AttributeDescription& a) {
    switch (a.attributeType()) {
        case AttributeType::String:
            return ValueKind::Text;
        case AttributeType::Date:
            return ValueKind::Date;
        case AttributeType::BinaryData:
            return ValueKind::Data;
        default:
            return ValueKind::Numeric;
    }
}

// Only a ManagedObject counts as Object; another object, and any value none of these tests match,
// is Other, which IN drops and ordering refuses.
ValueKind kindOfValue(const core::Value& v) {
    if (v.isNumber()) return ValueKind::Numeric;
    if (v.isString()) return ValueKind::Text;
    if (v.isDate()) return ValueKind::Date;
    if (v.isData()) return ValueKind::Data;
    if (v.isObject() && dynamic_cast<ManagedObject*>(v.object().get())) return ValueKind::Object;
    return ValueKind::Other;
}

// Walks the key path one dot-separated key at a time, starting from t0, the fetched entity's
// table. For "owner.address.city", with owner and address to-one: "owner" joins t1 on t0's owner
// column, "owner.address" joins t2 on t1's address column, and "city" yields t2's column with its
// attribute's kind.
bool QueryWriter::column(const EntityDescription& entity, const std::string& keyPath, std::string& sql, ValueKind& kind,
                         core::ErrorPtr* error) {
    const EntityDescription* e = &entity;
    std::string alias = "t0";
    std::size_t start = 0;
    while (true) {
        std::size_t dot = keyPath.find('.', start);
        std::string key = keyPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        bool last = dot == std::string::npos;
        // An attribute counts only as the last key and only when stored; otherwise the key must
        // name a relationship.
        if (const AttributeDescription* a = e->attributeNamed(key); a && last && a->isStored()) {
            sql = alias + "." + StoreSchema::quote(a->columnName());
            kind = kindOfAttribute(*a);
            return true;
        }
        const RelationshipDescription* r = e->relationshipNamed(key);
        // A to-many key, or a name that is neither, fails anywhere in the path: only a to-one key
        // column can be joined or compared.
        if (!r || r->isToMany())
            return fail(error, makeError(UnknownKeyError,
                                         "cannot fetch by the key path \"" + keyPath + "\" of " + entity.name()));
        // A to-one relationship as the last key reads its key column as an Object, and objectTree_
        // records the destination's root so that an object constant compared with it binds its row
        // key only if it belongs to that tree.
        if (last) {
            sql = alias + "." + StoreSchema::quote(r->columnName());
            kind = ValueKind::Object;
            objectTree_ = &r->destinationEntity().rootEntity();
            return true;
        }
        // Joins are shared by prefix: "owner.name" and "owner.age" both read from the one join
        // made for "owner".
        std::string prefix = keyPath.substr(0, dot);
        auto found = aliases_.find(prefix);
        if (found == aliases_.end()) {
            // Aliases follow the count of joins made so far, t1 for the first; the join reads the
            // destination root's table and matches its "_pk" with the current alias's key column.
            std::string next = "t" + std::to_string(aliases_.size() + 1);
            joins += " LEFT JOIN " + StoreSchema::quote(r->destinationEntity().rootEntity().name()) + " AS " + next +
                     " ON " + next + ".\"_pk\" = " + alias + "." + StoreSchema::quote(r->columnName());
            found = aliases_.emplace(prefix, next).first;
        }
        alias = found->second;
        e = &r->destinationEntity();
        start = dot + 1;
    }
}

// A value as it is stored: objects by row key, booleans as integers,
// dates as seconds since 1970.
core::Value QueryWriter::plainValue(const core::Value& v) {
    // An object binds its row key only when it is a ManagedObject with a permanent ID in the tree
    // objectTree_ names; otherwise -1, not NULL, so that an IS comparison does not match rows
    // whose column is NULL.
    if (v.isObject()) {
        auto* object = dynamic_cast<ManagedObject*>(v.object().get());
        bool stored = object && !object->objectID().isTemporaryID() && objectTree_ &&
                      &object->entity().rootEntity() == objectTree_;
        return stored ? core::Value(object->objectID().primaryKey()) : core::Value(-1);
    }
    // Booleans, dates, decimals and URLs become the plain numbers and text that the JSON list of a
    // large IN holds; every other value is returned as is.
    if (v.isBool()) return core::Value(v.boolValue() ? 1 : 0);
    if (v.isDate()) return core::Value(v.date().secondsSince1970);
    if (v.isDecimal()) return core::Value(v.doubleValue());
    if (v.isURL()) return core::Value(v.url().absoluteString());
    return v;
}

// A stored object compared with a key column of the tree `objectTree_`
// (set by the last column read) binds its row key; a new object, or one of
// another tree, matches no row.
std::string QueryWriter::parameter(const core::Value& v) {
    // Only objects are converted here; other values are bound as given, and SQLiteStatement::bind
    // writes booleans, dates, decimals and URLs the same way plainValue does.
    bindings_.push_back(v.isObject() ? plainValue(v) : v);
    return numbered();
}

bool QueryWriter::predicate(const EntityDescription& entity, const Predicate& p, std::string& sql,
                            core::ErrorPtr* error) {
    using Kind = Predicate::Kind;
    switch (p.kind()) {
        case Kind::True:
            sql = "1";
            return true;
        case Kind::False:
            sql = "0";
            return true;
        case Kind::Not: {
            std::string inner;
            // Not wraps its first subpredicate only; the parentheses keep an inner AND or OR under
            // the NOT.
            if (!predicate(entity, *p.subpredicates()[0], inner, error)) return false;
            sql = "NOT (" + inner + ")";
            return true;
        }
        case Kind::And:
        case Kind::Or: {
            // Comparisons first, then the nested parts: only a long run of
            // comparisons is grouped, so nesting stays as deep as written.
            std::vector<std::string> comparisons, nested;
            // For example, an OR of 200 comparisons and 2 nested parts: 202 is over ChainLength
            // (64), so the comparisons become 4 groups (64, 64, 64, 8); 4 + 2 parts then fit, and
            // chain writes one parenthesised list of 6.
            comparisons.reserve(p.subpredicates().size());
            for (const auto& sub : p.subpredicates()) {
                std::string inner;
                if (!predicate(entity, *sub, inner, error)) return false;
                bool compound = sub->kind() == Kind::And || sub->kind() == Kind::Or || sub->kind() == Kind::Not;
                (compound ? nested : comparisons).push_back(std::move(inner));
            }
            const char* separator = p.kind() == Kind::And ? " AND " : " OR ";
            // The size check ends the loop once the comparisons are a single group, even when the
            // nested parts alone still exceed ChainLength; chain then groups the whole list.
            while (comparisons.size() > 1 && comparisons.size() + nested.size() > ChainLength)
                comparisons = group(std::move(comparisons), separator);
            for (std::string& n : nested) comparisons.push_back(std::move(n));
            sql = chain(std::move(comparisons), separator);
            return true;
        }
        case Kind::Comparison:
            return comparison(entity, p, sql, error);
    }
    return false;
}

// The parameter just bound, by its number: the parts of a condition may
// be written in another order than they were bound (see chain below).
std::string QueryWriter::numbered() const { return "?" + std::to_string(bindings_.size()); }

// Joins parts[from, to) with the separator inside one pair of parentheses, even for a single part.
std::string QueryWriter::join(const std::vector<std::string>& parts, std::size_t from, std::size_t to,
                              const char* separator) {
    std::string s = "(";
    for (std::size_t i = from; i < to; ++i) s += (i > from ? separator : "") + parts[i];
    return s + ")";
}

// Parts in groups of ChainLength, each group parenthesised.
std::vector<std::string> QueryWriter::group(std::vector<std::string> parts, const char* separator) {
    std::vector<std::string> groups;
    for (std::size_t i = 0; i < parts.size(); i += ChainLength)
        groups.push_back(join(parts, i, std::min(parts.size(), i + ChainLength), separator));
    return groups;
}

// Regroups until at most ChainLength parts are left: 5000 parts become 79 groups, then 2, then one
// list of 2.
std::string QueryWriter::chain(std::vector<std::string> parts, const char* separator) {
    while (parts.size() > ChainLength) parts = group(std::move(parts), separator);
    return join(parts, 0, parts.size(), separator);
}

bool QueryWriter::side(const EntityDescription& entity, const Predicate::Expression& e, std::string& sql,
                       ValueKind& kind, core::ErrorPtr* error) {
    // Self compares the fetched row's own key, so the entity's root becomes objectTree_ just as a
    // to-one column would set it; any other expression is read as a key path.
    if (e.kind == Predicate::Expression::Kind::Self) {
        sql = "t0.\"_pk\"";
        kind = ValueKind::Object;
        objectTree_ = &entity.rootEntity();
        return true;
    }
    return column(entity, e.keyPath, sql, kind, error);
}

bool QueryWriter::comparison(const EntityDescription& entity, const Predicate& p, std::string& sql,
                             core::ErrorPtr* error) {
    using Op = Predicate::Operator;
    using EK = Predicate::Expression::Kind;
    const auto& lhs = p.lhs();
    const auto& rhs = p.rhs();
    bool lc = lhs.kind == EK::Constant, rc = rhs.kind == EK::Constant;
    // Two constants are judged once, now, against a nil object, and the answer is written as 1 or
    // 0.
    if (lc && rc) {
        sql = p.evaluateWithObject(core::Value()) ? "1" : "0";
        return true;
    }
    Op op = p.op();
    // IN needs a key path on the left; the right side's array or set supplies the items, and any
    // other constant gives an empty list and the condition 0.
    if (op == Op::In) {
        if (lc)
            return fail(error,
                        makeError(InvalidPredicateError, "IN needs a key path on its left: " + p.predicateFormat()));
        std::string column;
        ValueKind kind;
        if (!side(entity, lhs, column, kind, error)) return false;
        const auto& items = rhs.constant.isArray() ? rhs.constant.array()
                            : rhs.constant.isSet() ? rhs.constant.set().values()
                                                   : core::Array();
        std::vector<core::Value> kept;
        for (const core::Value& item : items)
            if (!item.isNilOrNull() && kindOfValue(item) == kind) kept.push_back(item);
        if (kept.empty()) {
            sql = "0";
            return true;
        }
        std::string list;
        // Data stays as separate parameters because json_each yields text and numbers, never
        // blobs.
        if (kept.size() > LargeListThreshold && kind != ValueKind::Data) {
            // A long list is one parameter, a JSON array read back by
            // json_each: SQLite limits the number of parameters, and one
            // statement text serves lists of every length.
            core::Array values;
            values.reserve(kept.size());
            // plainValue turns dates, objects and the like into numbers and text that JSON can
            // hold, matching how the column stores them.
            for (const core::Value& item : kept) values.push_back(plainValue(item));
            bindings_.push_back(core::Value(core::JSON::write(core::Value(std::move(values)))));
            list = "SELECT value FROM json_each(" + numbered() + ")";
        } else {
            for (const core::Value& item : kept) list += (list.empty() ? "" : ", ") + parameter(item);
        }
        // The IS NOT NULL guard makes the condition 0 rather than NULL for a nil column, so a NOT
        // around it matches that row.
        sql = "(" + column + " IS NOT NULL AND " + column + " IN (" + list + "))";
        return true;
    }
    // Put the key path on the left.
    const Predicate::Expression* left = &lhs;
    const Predicate::Expression* right = &rhs;
    // A constant on the left is swapped to the right and the order mirrored: 5 < age becomes age >
    // 5; other operators stay as they are.
    if (lc) {
        std::swap(left, right);
        switch (op) {
            case Op::Less:
                op = Op::Greater;
                break;
            case Op::LessOrEqual:
                op = Op::GreaterOrEqual;
                break;
            case Op::Greater:
                op = Op::Less;
                break;
            case Op::GreaterOrEqual:
                op = Op::LessOrEqual;
                break;
            default:
                break;
        }
    }
    std::string l, r;
    ValueKind lk, rk;
    if (!side(entity, *left, l, lk, error)) return false;
    // Reading the right side's key path may set objectTree_ again, so the left's tree is kept for
    // the sameTree test and restored after it for parameter below.
    const EntityDescription* leftTree = objectTree_;
    bool constant = right->kind == EK::Constant;
    if (constant) {
        rk = kindOfValue(right->constant);
    } else if (!side(entity, *right, r, rk, error)) {
        return false;
    }
    // Two key paths to objects of different tables hold row keys that
    // mean different objects: only both being nil makes them equal.
    bool sameTree = constant || lk != ValueKind::Object || leftTree == objectTree_;
    objectTree_ = leftTree;
    bool nilConstant = constant && right->constant.isNilOrNull();
    if (op == Op::Equal || op == Op::NotEqual) {
        bool equal = op == Op::Equal;
        // Nil compares by IS NULL; otherwise IS and IS NOT treat NULL as a value, so a nil column
        // is unequal to any constant rather than unknown.
        if (nilConstant)
            sql = l + (equal ? " IS NULL" : " IS NOT NULL");
        else if (lk == rk && sameTree)
            sql = "(" + l + (equal ? " IS " : " IS NOT ") + (constant ? parameter(right->constant) : r) + ")";
        // Values of different kinds are never equal, but two key paths
        // that are both nil are.
        else if (constant)
            sql = equal ? "0" : "1";
        else
            sql = std::string(equal ? "" : "NOT ") + "(" + l + " IS NULL AND " + r + " IS NULL)";
        return true;
    }
    // Ordering holds only between two values of one orderable kind.
    if (nilConstant || lk != rk || lk == ValueKind::Object || lk == ValueKind::Data || lk == ValueKind::Other) {
        sql = "0";
        return true;
    }
    const char* text = op == Op::Less ? " < " : op == Op::LessOrEqual ? " <= " : op == Op::Greater ? " > " : " >= ";
    // As with IN, each key path is tested for NULL so that the comparison yields 0, never NULL,
    // for a nil value.
    if (constant)
        sql = "(" + l + " IS NOT NULL AND " + l + text + parameter(right->constant) + ")";
    else
        sql = "(" + l + " IS NOT NULL AND " + r + " IS NOT NULL AND " + l + text + r + ")";
    return true;
}

}  // namespace store
