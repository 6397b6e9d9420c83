/*
 * Parses predicate format text into trees of Predicate nodes (comparisons joined by AND, OR and
 * NOT), evaluates those trees against values in memory, writes them back as format text, and
 * prepares them for fetches. Parsing runs in two passes: tokenize() turns the whole text into
 * tokens ending in an End token, then the recursive-descent Parser reads OR over AND over NOT over
 * comparisons, taking one argument from the array for each % specifier, left to right. Evaluation
 * always goes through evaluate(); a PredicateEvaluator passes its Tables so that attribute lookups
 * and long IN lists are resolved once per comparison for a whole batch of objects, while
 * Predicate::evaluateWithObject passes none. resolvedForEntity checks nesting depth and key paths
 * against an entity and converts constants to their attribute's kind, so that a fetch and an
 * evaluation in memory answer alike.
 */
#include "platform/store/Predicate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/formats/Text.h"
#include "platform/core/objects/Object.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/PredicateEvaluator.h"
#include "platform/store/StoreError.h"

namespace store {

namespace {

using Expression = Predicate::Expression;
using Operator = Predicate::Operator;

// The kinds of token tokenize() produces; the End token is always last, and the parser never moves
// past it.
enum class TokenKind {
    End,
    Word,
    Number,
    String,
    Argument,
    Operator,
    LeftParen,
    RightParen,
    LeftBrace,
    RightBrace,
    Comma
};

// One token with its offset in the text, which problem messages report; `number` is set for Number
// tokens only.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // word, operator, string contents, argument specifier
    core::Value number;
    std::size_t position = 0;
};

// Upper-cases byte by byte; keywords are matched in any case by comparing this against upper-case
// spellings, so "and", "And" and "AND" all give "AND".
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// Words the format gives a meaning of its own. A key named like one is
// written with a leading "#", which the parser takes off again.
bool isReservedWord(std::string_view word) {
    // Compared against the upper-cased word, so every case of these spellings counts as reserved
    // and escapeKeyPath prefixes it with "#".
    static const char* reserved[] = {"AND", "OR", "NOT",  "IN",    "TRUEPREDICATE", "FALSEPREDICATE", "NIL", "NULL",
                                     "YES", "NO", "TRUE", "FALSE", "SELF"};
    std::string u = upper(std::string(word));
    return std::any_of(std::begin(reserved), std::end(reserved), [&](const char* r) { return u == r; });
}

// The characters a name in a key path may hold; the tokenizer reads these plus "." into one Word
// token.
bool isKeyCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#'; }

// A key path as a format can hold it: names of letters, digits, "_", "@" and
// "#" between single dots.
bool isKeyPath(std::string_view path) {
    // Refuses an empty path, a leading or trailing dot, and an empty name between two dots, as in
    // ".a", "a." or "a..b".
    if (path.empty() || path.front() == '.' || path.back() == '.' || path.find("..") != std::string_view::npos)
        return false;
    return std::all_of(path.begin(), path.end(), [](char c) { return c == '.' || isKeyCharacter(c); });
}

// The key path of a word: each name loses one leading "#" (which lets a key
// be named like a keyword). False for an empty name.
bool unescapeKeyPath(std::string_view word, std::string& out) {
    out.clear();
    if (!isKeyPath(word)) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = word.find('.', start);
        std::string_view name =
            word.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Only one "#" comes off: "##a" gives "#a". A name that is "#" alone becomes empty and
        // fails on the next line.
        if (name.front() == '#') name.remove_prefix(1);
        if (name.empty()) return false;
        // `start` is nonzero for every name after the first, so a dot goes only between names.
        if (start) out += '.';
        out += name;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

// The word a key path is written as, so that it parses back to itself: a
// name that is a keyword, starts with "#" or starts with a digit gets a "#".
std::string escapeKeyPath(std::string_view path) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = path.find('.', start);
        std::string_view name =
            path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (start) out += '.';
        // For example "order.in" gives "order.#in", "2x" gives "#2x" and "#a" gives "##a", which
        // unescapeKeyPath turns back into "#a"; an empty name passes through as it is.
        if (!name.empty() &&
            (name.front() == '#' || std::isdigit(static_cast<unsigned char>(name.front())) || isReservedWord(name)))
            out += '#';
        out += name;
        if (dot == std::string_view::npos) return out;
        start = dot + 1;
    }
}

// Reads one format text against its arguments. Only the first problem set is kept; every parse
// function returns null or false once one is set, so the message and offset reported are those of
// the first error. `arguments_` is a reference, and withFormat keeps the Parser inside the call
// that holds the array.
class Parser {
public:
    Parser(std::string_view text, const core::Array& arguments) : text_(text), arguments_(arguments) {}

    PredicateRef parse(core::ErrorPtr* error) {
        // tokenize() fails with its problem already set, on a bad character, number, string or
        // argument specifier.
        if (!tokenize()) return failure(error);
        PredicateRef result = parseOr();
        // A complete predicate followed by more tokens, as in "a == 1 b", is refused at the first
        // extra token.
        if (result && peek().kind != TokenKind::End) setProblem("unexpected \"" + peek().text + "\"", peek().position);
        if (!problem_.empty()) return failure(error);
        return result;
    }

private:
    std::string_view text_;
    const core::Array& arguments_;
    // Index of the next argument a % specifier takes; a format with more specifiers than arguments
    // fails in nextArgument().
    std::size_t nextArgument_ = 0;
    std::vector<Token> tokens_;
    // Index of the current token in tokens_; take() never moves it past the trailing End token.
    std::size_t at_ = 0;
    std::string problem_;
    // The current nesting level, raised and lowered by Nesting and compared with MaximumDepth.
    std::size_t depth_ = 0;

    // Parentheses, NOT and lists nest by recursion: past this depth the text
    // is refused, so that no input can exhaust the stack. Written formats
    // nest a handful of levels.
    static constexpr std::size_t MaximumDepth = 100;

    // Counts one level of nesting for as long as it lives.
    class Nesting {
    public:
        // The level is counted before allowed() checks it, and the destructor lowers it on every
        // return path, early failures included, so depth_ is back to its old value when the level
        // is left.
        explicit Nesting(Parser& parser) : parser_(parser) { ++parser_.depth_; }
        ~Nesting() { --parser_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        // False (with the problem set) when this level is one too many.
        bool allowed(std::size_t position) {
            // depth_ already counts this level, so 100 nested levels pass and the 101st fails.
            if (parser_.depth_ <= MaximumDepth) return true;
            parser_.setProblem("nested deeper than " + std::to_string(MaximumDepth) + " levels", position);
            return false;
        }

    private:
        Parser& parser_;
    };

    // Wraps the problem in an InvalidPredicateError that quotes the whole text; parse() returns
    // the null it gives.
    PredicateRef failure(core::ErrorPtr* error) {
        fail(error, makeError(InvalidPredicateError,
                              "cannot parse the predicate \"" + std::string(text_) + "\": " + problem_));
        return nullptr;
    }
    void setProblem(std::string what, std::size_t position) {
        // Later problems, set while the recursion unwinds after the first, are dropped. Each
        // message ends in its offset, e.g. "missing \")\" at offset 12".
        if (problem_.empty()) problem_ = std::move(what) + " at offset " + std::to_string(position);
    }

    bool tokenize() {
        std::size_t i = 0;
        while (i < text_.size()) {
            char c = text_[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            Token t;
            t.position = i;
            // A word starts with a letter, "_", "@" or "#" and runs on over those, digits and
            // dots, so "self.name.first" is one Word token; its key path is checked later by
            // unescapeKeyPath.
            if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#') {
                std::size_t start = i;
                while (i < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[i])) || text_[i] == '_' ||
                                            text_[i] == '.' || text_[i] == '@' || text_[i] == '#'))
                    ++i;
                t.kind = TokenKind::Word;
                t.text = std::string(text_.substr(start, i - start));
            } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                       ((c == '-' || c == '+') && i + 1 < text_.size() &&
                        std::isdigit(static_cast<unsigned char>(text_[i + 1])))) {
                // A sign right before a digit starts a number, so "a-1" gives the word "a" and
                // then the number -1.
                std::size_t start = i++;
                bool real = false;
                // Digits, dots and exponent letters carry on the number, and a sign only right
                // after e or E, as in "1e-3"; any character but a digit makes it a real number.
                while (i < text_.size() &&
                       (std::isdigit(static_cast<unsigned char>(text_[i])) || text_[i] == '.' || text_[i] == 'e' ||
                        text_[i] == 'E' ||
                        ((text_[i] == '-' || text_[i] == '+') && (text_[i - 1] == 'e' || text_[i - 1] == 'E')))) {
                    if (!std::isdigit(static_cast<unsigned char>(text_[i]))) real = true;
                    ++i;
                }
                std::string s(text_.substr(start, i - start));
                char* end = nullptr;
                t.kind = TokenKind::Number;
                t.text = s;
                if (real) {
                    double d = std::strtod(s.c_str(), &end);
                    t.number = core::Value(d);
                } else {
                    errno = 0;
                    // An integer too large for long long sets ERANGE and is read as a double
                    // instead, so "99999999999999999999" becomes about 1e20 rather than failing.
                    long long n = std::strtoll(s.c_str(), &end, 10);
                    t.number = errno == ERANGE ? core::Value(std::strtod(s.c_str(), nullptr)) : core::Value(n);
                }
                // `end` points past what was read; anything left over makes the number bad.
                // "1.2.3" is one token, strtod stops at the second dot, and the token is refused.
                if (end && *end) {
                    setProblem("bad number \"" + s + "\"", start);
                    return false;
                }
            } else if (c == '"' || c == '\'') {
                // A string opens with either quote and closes only at the same one, so the other
                // quote needs no escape inside it.
                char quote = c;
                ++i;
                std::string s;
                bool closed = false;
                while (i < text_.size()) {
                    char d = text_[i++];
                    if (d == quote) {
                        closed = true;
                        break;
                    }
                    if (d == '\\' && i < text_.size()) {
                        char e = text_[i++];
                        switch (e) {
                            case 'n':
                                s += '\n';
                                break;
                            case 't':
                                s += '\t';
                                break;
                            case 'r':
                                s += '\r';
                                break;
                            default:
                                s += e;
                                break;
                        }
                    } else {
                        s += d;
                    }
                }
                if (!closed) {
                    setProblem("unterminated string", t.position);
                    return false;
                }
                t.kind = TokenKind::String;
                t.text = std::move(s);
            } else if (c == '%') {
                // Length modifiers l, h and q are skipped, and the conversion letter after them
                // becomes the token's text: "%lld" gives "d".
                std::size_t start = i++;
                while (i < text_.size() && (text_[i] == 'l' || text_[i] == 'h' || text_[i] == 'q')) ++i;
                if (i >= text_.size()) {
                    setProblem("incomplete argument specifier", start);
                    return false;
                }
                t.kind = TokenKind::Argument;
                t.text = std::string(1, text_[i++]);
                // @ takes any value and K a key path; the others take numbers (f as a double, the
                // rest as integers, in parseExpression).
                if (std::string("@KdiufDUx").find(t.text[0]) == std::string::npos) {
                    setProblem("unsupported argument specifier %" + t.text, start);
                    return false;
                }
            } else {
                // Two-character operators come first, so "<=" is not read as "<" and then "="; the
                // first match wins.
                static const char* operators[] = {"==", "!=", "<>", "<=", "=<", ">=", "=>",
                                                  "&&", "||", "=",  "<",  ">",  "!"};
                bool matched = false;
                for (const char* op : operators) {
                    std::string_view o(op);
                    if (text_.substr(i, o.size()) == o) {
                        t.kind = TokenKind::Operator;
                        t.text = std::string(o);
                        i += o.size();
                        matched = true;
                        break;
                    }
                }
                if (!matched) {
                    switch (c) {
                        case '(':
                            t.kind = TokenKind::LeftParen;
                            break;
                        case ')':
                            t.kind = TokenKind::RightParen;
                            break;
                        case '{':
                            t.kind = TokenKind::LeftBrace;
                            break;
                        case '}':
                            t.kind = TokenKind::RightBrace;
                            break;
                        case ',':
                            t.kind = TokenKind::Comma;
                            break;
                        default:
                            setProblem(std::string("unexpected character '") + c + "'", i);
                            return false;
                    }
                    t.text = std::string(1, c);
                    ++i;
                }
            }
            tokens_.push_back(std::move(t));
        }
        // The End token sits at the text's length, so peek() always has a token to return, even
        // for an empty text.
        Token end;
        end.position = text_.size();
        tokens_.push_back(end);
        return true;
    }

    const Token& peek() const { return tokens_[at_]; }
    // Returns the current token and moves on, except at the End token, which it returns again
    // without moving; reading past the end keeps giving End.
    const Token& take() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }
    bool isWord(const Token& t, const char* word) const { return t.kind == TokenKind::Word && upper(t.text) == word; }

    // OR binds loosest: "a == 1 OR b == 2 AND c == 3" parses as an OR of the first comparison and
    // an AND of the other two. A single part comes back as it is, with no OR around it.
    PredicateRef parseOr() {
        std::vector<PredicateRef> parts{parseAnd()};
        while (problem_.empty() &&
               (isWord(peek(), "OR") || (peek().kind == TokenKind::Operator && peek().text == "||"))) {
            take();
            parts.push_back(parseAnd());
        }
        // A failing part leaves a null in `parts`; the whole result is dropped once any problem is
        // set.
        if (!problem_.empty()) return nullptr;
        return parts.size() == 1 ? parts[0] : Predicate::orPredicate(std::move(parts));
    }

    PredicateRef parseAnd() {
        std::vector<PredicateRef> parts{parseNot()};
        while (problem_.empty() &&
               (isWord(peek(), "AND") || (peek().kind == TokenKind::Operator && peek().text == "&&"))) {
            take();
            parts.push_back(parseNot());
        }
        if (!problem_.empty()) return nullptr;
        return parts.size() == 1 ? parts[0] : Predicate::andPredicate(std::move(parts));
    }

    // NOT takes only the next NOT or primary, so "NOT a == 1 AND b == 2" negates the first
    // comparison alone. Each NOT is a nesting level, so a chain of 101 NOTs is refused.
    PredicateRef parseNot() {
        if (isWord(peek(), "NOT") || (peek().kind == TokenKind::Operator && peek().text == "!")) {
            Nesting nesting(*this);
            if (!nesting.allowed(take().position)) return nullptr;
            PredicateRef inner = parseNot();
            return inner ? Predicate::notPredicate(inner) : nullptr;
        }
        return parsePrimary();
    }

    PredicateRef parsePrimary() {
        const Token& t = peek();
        // A parenthesised group restarts at the OR level and counts one nesting level; it adds no
        // node of its own.
        if (t.kind == TokenKind::LeftParen) {
            Nesting nesting(*this);
            if (!nesting.allowed(take().position)) return nullptr;
            PredicateRef inner = parseOr();
            if (!problem_.empty()) return nullptr;
            if (peek().kind != TokenKind::RightParen) {
                setProblem("missing \")\"", peek().position);
                return nullptr;
            }
            take();
            return inner;
        }
        if (isWord(t, "TRUEPREDICATE")) {
            take();
            return Predicate::truePredicate();
        }
        if (isWord(t, "FALSEPREDICATE")) {
            take();
            return Predicate::falsePredicate();
        }
        // Anything else is a comparison: an expression, an operator, an expression.
        Expression lhs;
        if (!parseExpression(lhs)) return nullptr;
        // The operator token is taken whatever it is; the problem then names it, or reports a
        // missing operator when the text has ended.
        const Token& opToken = take();
        Operator op;
        if (opToken.kind == TokenKind::Operator && (opToken.text == "==" || opToken.text == "="))
            op = Operator::Equal;
        else if (opToken.kind == TokenKind::Operator && (opToken.text == "!=" || opToken.text == "<>"))
            op = Operator::NotEqual;
        else if (opToken.kind == TokenKind::Operator && opToken.text == "<")
            op = Operator::Less;
        else if (opToken.kind == TokenKind::Operator && (opToken.text == "<=" || opToken.text == "=<"))
            op = Operator::LessOrEqual;
        else if (opToken.kind == TokenKind::Operator && opToken.text == ">")
            op = Operator::Greater;
        else if (opToken.kind == TokenKind::Operator && (opToken.text == ">=" || opToken.text == "=>"))
            op = Operator::GreaterOrEqual;
        else if (isWord(opToken, "IN"))
            op = Operator::In;
        else {
            setProblem(opToken.kind == TokenKind::End ? "missing comparison operator"
                                                      : "unsupported operator \"" + opToken.text + "\"",
                       opToken.position);
            return nullptr;
        }
        Expression rhs;
        if (!parseExpression(rhs)) return nullptr;
        // A constant right side of IN other than a list, a set or nil is refused here. A key path
        // or SELF passes the parser and is refused by resolvedForEntity for a fetch.
        if (op == Operator::In && rhs.kind == Expression::Kind::Constant && !rhs.constant.isArray() &&
            !rhs.constant.isSet() && !rhs.constant.isNilOrNull()) {
            setProblem("IN needs a list on its right side", opToken.position);
            return nullptr;
        }
        return Predicate::comparison(std::move(lhs), op, std::move(rhs));
    }

    bool nextArgument(core::Value& out, std::size_t position) {
        if (nextArgument_ >= arguments_.size()) {
            setProblem("too few arguments for the format", position);
            return false;
        }
        out = arguments_[nextArgument_++];
        return true;
    }

    // Reads one side of a comparison, or one member of a list, taking one token or, for a list,
    // tokens up to its closing brace.
    bool parseExpression(Expression& out) {
        const Token& t = take();
        switch (t.kind) {
            case TokenKind::Number:
                out.kind = Expression::Kind::Constant;
                out.constant = t.number;
                return true;
            case TokenKind::String:
                out.kind = Expression::Kind::Constant;
                out.constant = core::Value(t.text);
                return true;
            case TokenKind::Argument: {
                core::Value v;
                if (!nextArgument(v, t.position)) return false;
                char spec = t.text[0];
                // The key path of a %K argument is used verbatim: no "#" is taken off, unlike a
                // key path written in the text.
                if (spec == 'K') {
                    if (!v.isString() || !isKeyPath(v.string())) {
                        setProblem("%K needs a key path text (names of letters, digits, _, @ and # between dots)",
                                   t.position);
                        return false;
                    }
                    out.kind = Expression::Kind::KeyPath;
                    out.keyPath = v.string();
                    return true;
                }
                // Every specifier but @ and K needs a number: %f keeps it as a double, the others
                // take its integerValue.
                if (spec != '@' && !v.isNumber()) {
                    setProblem(std::string("%") + spec + " needs a number", t.position);
                    return false;
                }
                out.kind = Expression::Kind::Constant;
                if (spec == 'f')
                    out.constant = core::Value(v.doubleValue());
                else if (spec == '@')
                    out.constant = v.isNull() ? core::Value() : v;
                else
                    out.constant = core::Value(v.integerValue());
                return true;
            }
            // A brace list: constant members separated by commas. "{}" is an empty list, "{1,}"
            // fails on the "}" where a member is expected, and nested lists such as "{{1}}" each
            // count one nesting level.
            case TokenKind::LeftBrace: {
                Nesting nesting(*this);
                if (!nesting.allowed(t.position)) return false;
                core::Array items;
                if (peek().kind != TokenKind::RightBrace) {
                    while (true) {
                        Expression item;
                        if (!parseExpression(item)) return false;
                        if (item.kind != Expression::Kind::Constant) {
                            setProblem("a list holds constants only", t.position);
                            return false;
                        }
                        items.push_back(item.constant);
                        if (peek().kind == TokenKind::Comma) {
                            take();
                            continue;
                        }
                        break;
                    }
                }
                if (take().kind != TokenKind::RightBrace) {
                    setProblem("missing \"}\"", t.position);
                    return false;
                }
                out.kind = Expression::Kind::Constant;
                out.constant = core::Value(std::move(items));
                return true;
            }
            case TokenKind::Word: {
                std::string u = upper(t.text);
                // NIL and NULL both give the default Value, the same constant a null %@ argument
                // gives.
                if (u == "NIL" || u == "NULL") {
                    out.kind = Expression::Kind::Constant;
                    out.constant = core::Value();
                    return true;
                }
                if (u == "YES" || u == "TRUE" || u == "NO" || u == "FALSE") {
                    out.kind = Expression::Kind::Constant;
                    out.constant = core::Value(u == "YES" || u == "TRUE");
                    return true;
                }
                // SELF alone stands for the whole object being evaluated.
                if (u == "SELF") {
                    out.kind = Expression::Kind::Self;
                    return true;
                }
                // These keywords cannot stand as a value; NIL, YES, SELF and the like were handled
                // above.
                static const char* reserved[] = {"AND", "OR", "NOT", "IN", "TRUEPREDICATE", "FALSEPREDICATE"};
                for (const char* r : reserved)
                    if (u == r) {
                        setProblem("unexpected keyword " + t.text, t.position);
                        return false;
                    }
                std::string_view path = t.text;
                // A leading "SELF." in any case is dropped, so "self.name" and "name" give the
                // same key path; "SELFISH" keeps its letters, since the dot is required.
                if (u.rfind("SELF.", 0) == 0) path.remove_prefix(5);
                out.kind = Expression::Kind::KeyPath;
                if (!unescapeKeyPath(path, out.keyPath)) {
                    setProblem("bad key path \"" + t.text + "\"", t.position);
                    return false;
                }
                return true;
            }
            case TokenKind::End:
                setProblem("unexpected end of the predicate", t.position);
                return false;
            default:
                setProblem("unexpected \"" + t.text + "\"", t.position);
                return false;
        }
    }
};

// Reads one side against the object: a constant as it stands, SELF as the object itself, and a key
// path through key-value coding.
core::Value evaluateExpression(const Expression& e, const core::Value& object) {
    switch (e.kind) {
        case Expression::Kind::Constant:
            return e.constant;
        case Expression::Kind::Self:
            return object;
        case Expression::Kind::KeyPath: {
            // A key the object does not have reads as nil.
            core::Value v = core::valueForKeyPathIfDefined(object, e.keyPath).value_or(core::Value());
            // A stored null reads as nil, the same as a missing key, so comparisons treat both
            // alike.
            return v.isNull() ? core::Value() : v;
        }
    }
    return core::Value();
}

// Ordering applies only between two numbers, two strings or two dates; 3 < "4" is false, as is
// anything with nil.
bool comparable(const core::Value& a, const core::Value& b) {
    return (a.isNumber() && b.isNumber()) || (a.isString() && b.isString()) || (a.isDate() && b.isDate());
}

// Nil on the left is never a member, even of a list holding nil. A right side that is neither an
// array nor a set gives false. Members match by predicateValuesEqual, so managed objects also
// match by object ID.
bool contains(const core::Value& collection, const core::Value& v) {
    if (v.isNil()) return false;
    const std::vector<core::Value>* items = nullptr;
    if (collection.isArray())
        items = &collection.array();
    else if (collection.isSet())
        items = &collection.set().values();
    if (!items) return false;
    for (const core::Value& item : *items)
        if (predicateValuesEqual(item, v)) return true;
    return false;
}

// Writes one expression so that the Parser reads it back as the same expression: key paths
// escaped, strings quoted with named escapes, booleans as YES and NO, lists in braces with each
// member written the same way.
std::string describe(const Expression& e) {
    switch (e.kind) {
        case Expression::Kind::KeyPath:
            return escapeKeyPath(e.keyPath);
        case Expression::Kind::Self:
            return "SELF";
        case Expression::Kind::Constant:
            if (e.constant.isNilOrNull()) return "nil";
            if (e.constant.isString()) return core::quoted(e.constant.string(), core::QuoteEscapes::Named);
            // An infinity (a number too large for a double) has no digits of its
            // own: a number that parses to it stands in.
            if (e.constant.isDouble() && std::isinf(e.constant.doubleValue()))
                return e.constant.doubleValue() > 0 ? "1e999" : "-1e999";
            if (e.constant.isBool()) return e.constant.boolValue() ? "YES" : "NO";
            if (e.constant.isArray() || e.constant.isSet()) {
                std::string s = "{";
                const auto& items = e.constant.isArray() ? e.constant.array() : e.constant.set().values();
                for (std::size_t i = 0; i < items.size(); ++i) {
                    Expression item;
                    item.constant = items[i];
                    s += (i ? ", " : "") + describe(item);
                }
                return s + "}";
            }
            // A managed object has no literal in the format; its object ID's URI representation is
            // written in its place.
            if (auto* object =
                    dynamic_cast<ManagedObject*>(e.constant.isObject() ? e.constant.object().get() : nullptr))
                return object->objectID().URIRepresentation();
            return e.constant.description();
    }
    return "";
}

const char* operatorText(Operator op) {
    switch (op) {
        case Operator::Equal:
            return "==";
        case Operator::NotEqual:
            return "!=";
        case Operator::Less:
            return "<";
        case Operator::LessOrEqual:
            return "<=";
        case Operator::Greater:
            return ">";
        case Operator::GreaterOrEqual:
            return ">=";
        case Operator::In:
            return "IN";
    }
    return "?";
}

// The attribute a key path ends in, or null when it ends in a relationship;
// false with *error when the path does not exist on `entity`.
bool resolveKeyPath(const EntityDescription& entity, const std::string& keyPath, const AttributeDescription*& attribute,
                    core::ErrorPtr* error) {
    // For "owner.name" where owner is a to-one relationship, "owner" moves the walk to the
    // destination entity and "name" is found there as an attribute; a path that ends at "owner"
    // gives true with a null attribute.
    const EntityDescription* e = &entity;
    attribute = nullptr;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = keyPath.find('.', start);
        std::string_view key =
            std::string_view(keyPath).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        bool last = dot == std::string::npos;
        if (const AttributeDescription* a = e->attributeNamed(key)) {
            if (!last)
                return fail(error, makeError(UnknownKeyError, "the key path \"" + keyPath +
                                                                  "\" goes on past the attribute " + std::string(key)));
            // An attribute that is not stored has no column, so a fetch cannot select on it.
            if (!a->isStored())
                return fail(error, makeError(UnknownKeyError, "the attribute " + std::string(key) +
                                                                  " is not stored and cannot be fetched by"));
            attribute = a;
            return true;
        }
        const RelationshipDescription* r = e->relationshipNamed(key);
        if (!r)
            return fail(error, makeError(UnknownKeyError, "entity " + e->name() + " has no key \"" + std::string(key) +
                                                              "\" (in \"" + keyPath + "\")"));
        // A to-many relationship is refused anywhere in the path, the last name included.
        if (r->isToMany())
            return fail(error,
                        makeError(InvalidPredicateError,
                                  "the key path \"" + keyPath + "\" crosses the to-many relationship " + r->name()));
        if (last) return true;
        e = &r->destinationEntity();
        start = dot + 1;
    }
}

// A constant (or each member of a list) as the attribute's kind.
core::Value coerceConstant(const core::Value& constant, const AttributeDescription& attribute) {
    // A list or set comes back as an array, so a set loses its set kind; each member is converted
    // by the attribute.
    if (!constant.isArray() && !constant.isSet()) return attribute.coerce(constant);
    core::Array items;
    const auto& source = constant.isArray() ? constant.array() : constant.set().values();
    for (const core::Value& v : source) items.push_back(attribute.coerce(v));
    return core::Value(std::move(items));
}

}  // namespace

// Two managed objects are equal when they are one object or share an object ID; nil and null equal
// each other and nothing else; all other values use their own isEqual.
bool predicateValuesEqual(const core::Value& a, const core::Value& b) {
    if (a.isObject() && b.isObject()) {
        auto* x = dynamic_cast<const ManagedObject*>(a.object().get());
        auto* y = dynamic_cast<const ManagedObject*>(b.object().get());
        if (x && y) return x == y || x->objectID() == y->objectID();
    }
    if (a.isNilOrNull() || b.isNilOrNull()) return a.isNilOrNull() && b.isNilOrNull();
    return a.isEqual(b);
}

// An IN list's lookup tables, for an evaluator's batch. A short list is
// read member by member instead; past this length a table pays.
constexpr std::size_t IndexedListLength = 16;

namespace {

// Let values_ hash with the value's own hash and compare with predicateValuesEqual, so a lookup
// agrees with the member-by-member scan in contains().
struct ValueHash {
    std::size_t operator()(const core::Value& v) const { return v.hash(); }
};
struct ValueEqual {
    bool operator()(const core::Value& a, const core::Value& b) const { return predicateValuesEqual(a, b); }
};

const ManagedObject* managedObjectOf(const core::Value& v) {
    return v.isObject() ? dynamic_cast<const ManagedObject*>(v.object().get()) : nullptr;
}

// The members of one list: objects by address and by object ID, other
// values by hash (numbers of every kind hash alike when equal).
class MemberTable {
public:
    // Splits the members three ways: nil or null into a flag, managed objects into the address and
    // ID sets, everything else into the hashed set.
    explicit MemberTable(const core::Value& list) {
        const auto& items = list.isArray() ? list.array() : list.set().values();
        for (const core::Value& item : items) {
            if (item.isNilOrNull()) {
                hasNull_ = true;
            } else if (const ManagedObject* object = managedObjectOf(item)) {
                objects_.insert(object);
                byID_.insert(object->objectID());
            } else {
                values_.insert(item);
            }
        }
    }

    // What contains() in the list answers.
    bool contains(const core::Value& v) const {
        // Answers as contains() does: nil is never a member, and null matches only when the list
        // held nil or null.
        if (v.isNil()) return false;
        if (v.isNull()) return hasNull_;
        const ManagedObject* object = managedObjectOf(v);
        if (!object) return values_.count(v) > 0;
        // An object matches by address or by object ID, as predicateValuesEqual does.
        return objects_.count(object) > 0 || byID_.count(object->objectID()) > 0;
    }

private:
    bool hasNull_ = false;
    std::unordered_set<core::Value, ValueHash, ValueEqual> values_;
    std::unordered_set<const ManagedObject*> objects_;
    std::unordered_set<ManagedObjectID> byID_;
};

}  // namespace

// Caches owned by one PredicateEvaluator, keyed by the address of a comparison node and by entity
// or attribute; each lookup scans linearly, which suits the few comparisons of one predicate. The
// entries hold pointers into the predicate, which must outlive them.
struct PredicateEvaluator::Tables {
    // A comparison of one key with a constant, for the objects of one
    // entity: the key's attribute (null when the key is no attribute of it)
    // and the constant as the attribute's kind.
    struct Resolved {
        const Predicate* comparison;
        const EntityDescription* entity;
        const AttributeDescription* attribute;
        core::Value constant;
    };
    std::vector<Resolved> resolved;

    // The first call for a (comparison, entity) pair resolves the key and converts the constant;
    // later calls return the stored entry.
    const Resolved& resolvedFor(const Predicate& comparison, const EntityDescription& entity) {
        for (const Resolved& r : resolved)
            if (r.comparison == &comparison && r.entity == &entity) return r;
        bool keyOnLeft = comparison.lhs().kind == Expression::Kind::KeyPath;
        const Expression& key = keyOnLeft ? comparison.lhs() : comparison.rhs();
        const Expression& constant = keyOnLeft ? comparison.rhs() : comparison.lhs();
        const AttributeDescription* attribute = nullptr;
        // A key that does not resolve (unknown, ending in a relationship, or not stored) leaves
        // the attribute null, and evaluate() falls back to its general path.
        if (!resolveKeyPath(entity, key.keyPath, attribute, nullptr)) attribute = nullptr;
        resolved.push_back({&comparison, &entity, attribute,
                            attribute ? coerceConstant(constant.constant, *attribute) : core::Value()});
        return resolved.back();
    }

    struct Entry {
        const Predicate* comparison;
        const AttributeDescription* attribute;  // what the members were converted to (null: as they stand)
        std::unique_ptr<MemberTable> table;
    };
    std::vector<Entry> entries;

    // Builds the member table of an IN list once per (comparison, attribute), with members
    // converted to the attribute's kind when one is given.
    const MemberTable& tableFor(const Predicate& comparison, const AttributeDescription* attribute) {
        for (const Entry& e : entries)
            if (e.comparison == &comparison && e.attribute == attribute) return *e.table;
        const core::Value& list = comparison.rhs().constant;
        entries.push_back({&comparison, attribute,
                           std::make_unique<MemberTable>(attribute ? coerceConstant(list, *attribute) : list)});
        return *entries.back().table;
    }
};

namespace {
bool evaluate(const Predicate& p, const core::Value& object, PredicateEvaluator::Tables* tables);
// What a comparison's operator answers for its two sides, already read.
bool compareOperands(Predicate::Operator op, const core::Value& l, const core::Value& r);
}  // namespace

// A null predicate is allowed: evaluateWithObject then matches every object.
PredicateEvaluator::PredicateEvaluator(const Predicate* predicate)
    : predicate_(predicate), tables_(std::make_unique<Tables>()) {}

PredicateEvaluator::~PredicateEvaluator() = default;

bool PredicateEvaluator::evaluateWithObject(const core::Value& object) {
    return !predicate_ || evaluate(*predicate_, object, tables_.get());
}

namespace {

// Lists compare member by member in order, so an array and a set with the same values in the same
// order are the same; nil and null equal each other.
bool sameConstant(const core::Value& a, const core::Value& b) {
    if (a.isNilOrNull() || b.isNilOrNull()) return a.isNilOrNull() && b.isNilOrNull();
    if ((a.isArray() || a.isSet()) && (b.isArray() || b.isSet())) {
        const auto& x = a.isArray() ? a.array() : a.set().values();
        const auto& y = b.isArray() ? b.array() : b.set().values();
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), sameConstant);
    }
    return predicateValuesEqual(a, b);
}

bool sameExpression(const Expression& a, const Expression& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Expression::Kind::KeyPath:
            return a.keyPath == b.keyPath;
        case Expression::Kind::Self:
            return true;
        case Expression::Kind::Constant:
            return sameConstant(a.constant, b.constant);
    }
    return false;
}

}  // namespace

// Equality by structure: same kind, and for comparisons the same operator and sides, for compounds
// equal subpredicates in the same order. "a AND b" and "b AND a" differ.
bool Predicate::isEqual(const Predicate& other) const {
    if (kind_ != other.kind_) return false;
    if (kind_ == Kind::Comparison)
        return op_ == other.op_ && sameExpression(lhs_, other.lhs_) && sameExpression(rhs_, other.rhs_);
    return subpredicates_.size() == other.subpredicates_.size() &&
           std::equal(subpredicates_.begin(), subpredicates_.end(), other.subpredicates_.begin(),
                      [](const PredicateRef& x, const PredicateRef& y) { return x->isEqual(*y); });
}

// Parses with the given arguments; on failure returns null and sets *error.
PredicateRef Predicate::withFormat(std::string_view format, const core::Array& arguments, core::ErrorPtr* error) {
    Parser parser(format, arguments);
    return parser.parse(error);
}

// For formats written in code: a failure is an assertion naming the parse error.
PredicateRef Predicate::withFormat(std::string_view format, std::initializer_list<core::Value> arguments) {
    core::ErrorPtr error;
    PredicateRef p = withFormat(format, core::Array(arguments), &error);
    CORE_ASSERT(p, "%s", error ? error->localizedDescription().c_str() : "bad predicate");
    return p;
}

// The two constant predicates are read by contexts on any thread until the
// process ends: never destroyed.
PredicateRef Predicate::truePredicate() {
    // The true predicate is a default-made Predicate. The heap copy is never deleted, so it
    // outlives static destruction; the local static is made once even when several threads call
    // first.
    static const PredicateRef& p = *new PredicateRef(std::make_shared<Predicate>());
    return p;
}

PredicateRef Predicate::falsePredicate() {
    static const PredicateRef& p = *new PredicateRef([] {
        auto f = std::make_shared<Predicate>();
        f->kind_ = Kind::False;
        return f;
    }());
    return p;
}

// Builds the node from the sides as given; checks on IN are made by the parser and by
// resolvedForEntity.
PredicateRef Predicate::comparison(Expression lhs, Operator op, Expression rhs) {
    auto p = std::make_shared<Predicate>();
    p->kind_ = Kind::Comparison;
    p->op_ = op;
    p->lhs_ = std::move(lhs);
    p->rhs_ = std::move(rhs);
    return p;
}

// Subpredicates are kept as given, without flattening; an empty AND evaluates true.
PredicateRef Predicate::andPredicate(std::vector<PredicateRef> subpredicates) {
    auto p = std::make_shared<Predicate>();
    p->kind_ = Kind::And;
    p->subpredicates_ = std::move(subpredicates);
    return p;
}

// Subpredicates are kept as given, without flattening; an empty OR evaluates false.
PredicateRef Predicate::orPredicate(std::vector<PredicateRef> subpredicates) {
    auto p = std::make_shared<Predicate>();
    p->kind_ = Kind::Or;
    p->subpredicates_ = std::move(subpredicates);
    return p;
}

// Exactly one subpredicate, which evaluate() and predicateFormat() read at index 0.
PredicateRef Predicate::notPredicate(PredicateRef subpredicate) {
    auto p = std::make_shared<Predicate>();
    p->kind_ = Kind::Not;
    p->subpredicates_ = {std::move(subpredicate)};
    return p;
}

namespace {

// Evaluates `p`; IN over a long list looks the members up in `tables` when given.
bool evaluate(const Predicate& p, const core::Value& object, PredicateEvaluator::Tables* tables) {
    using Kind = Predicate::Kind;
    // Read for every kind; they matter only to a comparison.
    const Expression& lhs_ = p.lhs();
    const Expression& rhs_ = p.rhs();
    const Operator op_ = p.op();
    // AND stops at its first false subpredicate and OR at its first true one.
    switch (p.kind()) {
        case Kind::True:
            return true;
        case Kind::False:
            return false;
        case Kind::And:
            for (const auto& sub : p.subpredicates())
                if (!evaluate(*sub, object, tables)) return false;
            return true;
        case Kind::Or:
            for (const auto& sub : p.subpredicates())
                if (evaluate(*sub, object, tables)) return true;
            return false;
        case Kind::Not:
            return !evaluate(*p.subpredicates()[0], object, tables);
        case Kind::Comparison:
            break;
    }
    // A key of one attribute compared with a constant, on a managed object:
    // the evaluator reads the attribute by its description (looked up once
    // per entity) and holds the constant converted once, which answers
    // what the general path below answers without reading the key through
    // key-value coding for every object.
    if (tables && object.isObject() &&
        (lhs_.kind == Expression::Kind::KeyPath) != (rhs_.kind == Expression::Kind::KeyPath) &&
        (lhs_.kind == Expression::Kind::Constant || rhs_.kind == Expression::Kind::Constant)) {
        // The conditions above mean one side is a key path and the other a constant, never SELF.
        bool keyOnLeft = lhs_.kind == Expression::Kind::KeyPath;
        const Expression& key = keyOnLeft ? lhs_ : rhs_;
        // Only a key of one name: a path through relationships takes the general path.
        if (key.keyPath.find('.') == std::string::npos) {
            if (auto* managed = dynamic_cast<const ManagedObject*>(object.object().get())) {
                const auto& resolved = tables->resolvedFor(p, managed->entity());
                // With no attribute for the key (a relationship, say) the code falls through to
                // the general path.
                if (resolved.attribute) {
                    static const core::Value nil;
                    const core::Value& stored = managed->attributeValue(*resolved.attribute);
                    // A stored null reads as nil, as evaluateExpression does for key paths.
                    const core::Value& value = stored.isNull() ? nil : stored;
                    // A long list is looked up in a table built once instead of scanned for every
                    // object; the key must be on the left, as IN needs.
                    if (keyOnLeft && op_ == Operator::In && (rhs_.constant.isArray() || rhs_.constant.isSet()) &&
                        rhs_.constant.count() >= IndexedListLength)
                        return tables->tableFor(p, resolved.attribute).contains(value);
                    return compareOperands(op_, keyOnLeft ? value : resolved.constant,
                                           keyOnLeft ? resolved.constant : value);
                }
            }
        }
    }
    core::Value l = evaluateExpression(lhs_, object);
    // On a managed object a constant compared with an attribute reads as
    // the attribute's kind, as it does in a fetch ("12" for an integer, 2
    // for a text), so that a predicate answers alike in memory and in SQL
    // whether or not it was resolved for the entity first.
    const AttributeDescription* attribute = nullptr;
    bool keyOnLeft = lhs_.kind == Expression::Kind::KeyPath;
    // Only when exactly one side is a constant: with two key paths or two constants nothing is
    // converted, and a key that does not resolve on the object's entity, or SELF, leaves the
    // attribute null.
    if (object.isObject() && (lhs_.kind == Expression::Kind::Constant) != (rhs_.kind == Expression::Kind::Constant)) {
        if (auto* managed = dynamic_cast<const ManagedObject*>(object.object().get())) {
            const Expression& key = keyOnLeft ? lhs_ : rhs_;
            if (key.kind != Expression::Kind::KeyPath ||
                !resolveKeyPath(managed->entity(), key.keyPath, attribute, nullptr))
                attribute = nullptr;
        }
    }
    // The list's members are converted by the key's attribute when the key is on the left; the
    // left value itself is used as read.
    if (tables && op_ == Operator::In && rhs_.kind == Expression::Kind::Constant &&
        (rhs_.constant.isArray() || rhs_.constant.isSet()) && rhs_.constant.count() >= IndexedListLength)
        return tables->tableFor(p, keyOnLeft ? attribute : nullptr).contains(l);
    core::Value r = evaluateExpression(rhs_, object);
    // Only the constant side is converted; the key's value stays as stored.
    if (attribute) {
        core::Value& constant = keyOnLeft ? r : l;
        constant = coerceConstant(constant, *attribute);
    }
    return compareOperands(op_, l, r);
}

// Equality and IN go through predicateValuesEqual, so nil equals only nil or null and "!=" is its
// exact negation.
bool compareOperands(Operator op_, const core::Value& l, const core::Value& r) {
    switch (op_) {
        case Operator::Equal:
            return predicateValuesEqual(l, r);
        case Operator::NotEqual:
            return !predicateValuesEqual(l, r);
        case Operator::In:
            return contains(r, l);
        default:
            break;
    }
    // Ordering needs two values of one kind; anything else (nil included) is false.
    if (!comparable(l, r)) return false;
    // compare() gives the sign of l against r, e.g. 2 against 5 is negative, so 2 < 5 is true.
    int c = l.compare(r);
    switch (op_) {
        case Operator::Less:
            return c < 0;
        case Operator::LessOrEqual:
            return c <= 0;
        case Operator::Greater:
            return c > 0;
        case Operator::GreaterOrEqual:
            return c >= 0;
        default:
            return false;
    }
}

}  // namespace

// Without tables every comparison takes the general path and IN lists are scanned member by
// member.
bool Predicate::evaluateWithObject(const core::Value& object) const { return evaluate(*this, object, nullptr); }

namespace {

// How deep AND, OR and NOT nest in a predicate a fetch accepts. The SQL
// parser has a fixed stack, and each of these is one more parenthesised
// level of the statement (long chains of AND or OR take two or three more):
// SQLite stops between 24 and 44 levels, depending on the shapes, so a
// fetch refuses deeper predicates with a clear error instead of failing in
// SQL while the same predicate works in memory.
constexpr std::size_t MaximumFetchDepth = 20;

// Counts compound levels on the deepest branch: a comparison is 0, and each AND, OR or NOT with
// subpredicates adds 1. "NOT (a == 1 AND (b == 2 OR c == 3))" gives OR 1, AND 2, NOT 3.
std::size_t compoundDepth(const Predicate& p) {
    std::size_t deepest = 0;
    for (const auto& sub : p.subpredicates()) deepest = std::max(deepest, compoundDepth(*sub));
    return p.kind() == Predicate::Kind::Comparison ? 0 : deepest + (p.subpredicates().empty() ? 0 : 1);
}

}  // namespace

PredicateRef Predicate::resolvedForEntity(const EntityDescription& entity, core::ErrorPtr* error) const {
    // The depth is checked once, on the whole tree, before resolvedPart walks it.
    if (compoundDepth(*this) > MaximumFetchDepth) {
        fail(error,
             makeError(InvalidPredicateError, "AND, OR and NOT nest deeper than " + std::to_string(MaximumFetchDepth) +
                                                  " levels, too deep for a fetch: " + predicateFormat()));
        return nullptr;
    }
    return resolvedPart(entity, error);
}

// Returns a resolved copy of this node and its children; the original tree is not changed, and the
// first failing comparison fails the whole copy.
PredicateRef Predicate::resolvedPart(const EntityDescription& entity, core::ErrorPtr* error) const {
    switch (kind_) {
        case Kind::True:
        case Kind::False:
            // True and False return the shared constants rather than a copy.
            return truePredicate()->kind_ == kind_ ? truePredicate() : falsePredicate();
        case Kind::And:
        case Kind::Or:
        case Kind::Not: {
            std::vector<PredicateRef> parts;
            for (const auto& p : subpredicates_) {
                PredicateRef r = p->resolvedPart(entity, error);
                if (!r) return nullptr;
                parts.push_back(std::move(r));
            }
            // The copy keeps kind and operator; only its subpredicates are replaced by their
            // resolved copies.
            auto copy = std::make_shared<Predicate>(*this);
            copy->subpredicates_ = std::move(parts);
            return copy;
        }
        case Kind::Comparison:
            break;
    }
    auto copy = std::make_shared<Predicate>(*this);
    const AttributeDescription* lhsAttribute = nullptr;
    const AttributeDescription* rhsAttribute = nullptr;
    // Each key path must resolve on the entity; the first that does not fails with the error
    // resolveKeyPath set.
    if (lhs_.kind == Expression::Kind::KeyPath && !resolveKeyPath(entity, lhs_.keyPath, lhsAttribute, error))
        return nullptr;
    if (rhs_.kind == Expression::Kind::KeyPath && !resolveKeyPath(entity, rhs_.keyPath, rhsAttribute, error))
        return nullptr;
    // A fetch needs the IN list as a constant; a key path or SELF on the right is refused here.
    if (op_ == Operator::In && rhs_.kind != Expression::Kind::Constant) {
        fail(error, makeError(InvalidPredicateError, "IN over a key path is not supported: " + predicateFormat()));
        return nullptr;
    }
    auto coerceInto = [](Expression& constant, const AttributeDescription* attribute) {
        if (!attribute || constant.kind != Expression::Kind::Constant) return;
        constant.constant = coerceConstant(constant.constant, *attribute);
    };
    // The constant on one side takes the kind of the attribute on the other side; with key paths
    // on both sides nothing changes.
    coerceInto(copy->rhs_, lhsAttribute);
    coerceInto(copy->lhs_, rhsAttribute);
    return copy;
}

// Writes text that withFormat, with no arguments, parses back into an equal tree, as far as
// describe() can write each constant.
std::string Predicate::predicateFormat() const {
    switch (kind_) {
        case Kind::True:
            return "TRUEPREDICATE";
        case Kind::False:
            return "FALSEPREDICATE";
        case Kind::Not: {
            // Parentheses only around AND and OR: each pair is one more level
            // of nesting, and the format must parse back within the limit the
            // text it came from kept to.
            const Predicate& inner = *subpredicates_[0];
            // "NOT a == 1" needs no parentheses, since NOT takes only the next primary; around AND
            // or OR they keep the negation over the whole group.
            bool group = inner.kind_ == Kind::And || inner.kind_ == Kind::Or;
            return group ? "NOT (" + inner.predicateFormat() + ")" : "NOT " + inner.predicateFormat();
        }
        case Kind::And:
        case Kind::Or: {
            std::string s;
            for (std::size_t i = 0; i < subpredicates_.size(); ++i) {
                if (i) s += kind_ == Kind::And ? " AND " : " OR ";
                const auto& p = subpredicates_[i];
                // AND binds tighter than OR, so an AND inside an OR needs no
                // parentheses (which would nest deeper than the text did).
                bool group = p->kind_ == Kind::Or || (p->kind_ == Kind::And && kind_ == Kind::And);
                s += group ? "(" + p->predicateFormat() + ")" : p->predicateFormat();
            }
            return s;
        }
        case Kind::Comparison:
            // Sides and operator joined by single spaces, e.g. "name == \"x\"" or "age IN {1, 2}".
            return describe(lhs_) + " " + operatorText(op_) + " " + describe(rhs_);
    }
    return "";
}

}  // namespace store
