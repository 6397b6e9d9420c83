/*
 * Tests core::Value equality, hashing, description, collections and number reading, together with
 * Decimal and Error. Equality and description are table-driven, each row running as its own
 * parameterized test named after the row. Other tests check Dictionary order and its lookup index
 * once the dictionary grows large, that copies do not share mutations, that Set stays unique under
 * numeric equality, and Decimal parsing, printing and rounding. The last tests read and copy
 * shared values from several threads at once and check that nothing is lost or freed early.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/core/objects/Decimal.h"
#include "platform/core/objects/Error.h"
#include "platform/core/formats/URL.h"
#include "platform/core/objects/Value.h"

using core::Array;
using core::Decimal;
using core::Dictionary;
using core::Value;

namespace {

// One row of the equality table: the name becomes the test-name suffix through the lambda at 450,
// and equal is the expected result of a.isEqual(b).
struct EqualityCase {
    const char* name;
    Value a;
    Value b;
    bool equal;
};

class ValueEquality : public testing::TestWithParam<EqualityCase> {};

// Both directions are checked. Hashes are compared only for equal pairs, since unequal values may
// still share a hash.
TEST_P(ValueEquality, FollowsIsEqualRules) {
    const auto& c = GetParam();
    EXPECT_EQ(c.a.isEqual(c.b), c.equal) << c.a.description() << " vs " << c.b.description();
    EXPECT_EQ(c.b.isEqual(c.a), c.equal) << "equality must be symmetric";
    if (c.equal) {
        EXPECT_EQ(c.a.hash(), c.b.hash()) << "equal values must hash alike";
    }
}

// Numbers compare by value across int, double, Decimal and bool (true equals 1) but never equal a
// string or a date, and nil differs from null. GoogleTest needs each name to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ValueEquality,
                         testing::Values(EqualityCase{"nil_nil", Value(), Value(), true},
                                         EqualityCase{"null_null", Value::null(), Value::null(), true},
                                         EqualityCase{"nil_vs_null", Value(), Value::null(), false},
                                         EqualityCase{"null_vs_empty_string", Value::null(), Value(""), false},
                                         EqualityCase{"int_double", Value(3), Value(3.0), true},
                                         EqualityCase{"int_decimal", Value(3), Value(Decimal(3)), true},
                                         EqualityCase{"decimal_double", Value(*Decimal::parse("0.5")), Value(0.5),
                                                      true},
                                         EqualityCase{"bool_int", Value(true), Value(1), true},
                                         EqualityCase{"number_vs_string", Value(3), Value("3"), false},
                                         EqualityCase{"strings", Value("abc"), Value(std::string("abc")), true},
                                         EqualityCase{"different_strings", Value("abc"), Value("abd"), false},
                                         EqualityCase{"arrays", Value(Array{1, "a"}), Value(Array{1.0, "a"}), true},
                                         EqualityCase{"array_order", Value(Array{1, 2}), Value(Array{2, 1}), false},
                                         EqualityCase{"dictionaries_any_order", Value(Dictionary{{"a", 1}, {"b", 2}}),
                                                      Value(Dictionary{{"b", 2}, {"a", 1}}), true},
                                         EqualityCase{"dictionary_value_differs", Value(Dictionary{{"a", 1}}),
                                                      Value(Dictionary{{"a", 2}}), false},
                                         EqualityCase{"sets", Value(core::Set{1, 2}), Value(core::Set{2, 1}), true},
                                         EqualityCase{"dates", Value(core::Date{10}), Value(core::Date{10}), true},
                                         EqualityCase{"date_vs_number", Value(core::Date{10}), Value(10), false}),
                         [](const auto& p) { return std::string(p.param.name); });

// One row of the description table: the value and the exact text its description() must give.
struct DescriptionCase {
    const char* name;
    Value value;
    const char* text;
};

class ValueDescription : public testing::TestWithParam<DescriptionCase> {};

TEST_P(ValueDescription, PrintsInThePropertyListStyle) { EXPECT_EQ(GetParam().value.description(), GetParam().text); }

// Integral doubles print without a fraction (3.0 -> "3"), bools as 1 and 0, and Decimal drops
// trailing zeros ("12.50" -> "12.5"). Nil prints "(null)" and null prints "<null>". Collections
// print over several lines with four-space indents. A string with a space is quoted inside an
// array but printed bare on its own.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueDescription,
    testing::Values(DescriptionCase{"integer", Value(42), "42"}, DescriptionCase{"negative", Value(-7), "-7"},
                    DescriptionCase{"integral_double", Value(3.0), "3"}, DescriptionCase{"fraction", Value(0.5), "0.5"},
                    DescriptionCase{"shortest_double", Value(0.1), "0.1"},
                    DescriptionCase{"bool_yes", Value(true), "1"}, DescriptionCase{"bool_no", Value(false), "0"},
                    DescriptionCase{"decimal", Value(*Decimal::parse("12.50")), "12.5"},
                    DescriptionCase{"string_is_itself", Value("hello world"), "hello world"},
                    DescriptionCase{"nil", Value(), "(null)"}, DescriptionCase{"null", Value::null(), "<null>"},
                    DescriptionCase{"date", Value(core::Date{0}), "1970-01-01 00:00:00 +0000"},
                    DescriptionCase{"array", Value(Array{1, "a b"}), "(\n    1,\n    \"a b\"\n)"},
                    DescriptionCase{"dictionary", Value(Dictionary{{"key", "v"}}), "{\n    key = v;\n}"}),
    [](const auto& p) { return std::string(p.param.name); });

// Replacing k5 keeps its position (entry 5) and the size of 40. Setting nil removes k3, and k4
// must still be found even though the later entries moved. The key 7 is found by 7.0 because keys
// match by numeric equality.
TEST(Value, DictionaryKeepsInsertionOrderAndReplacesInPlace) {
    Dictionary d;
    for (int i = 0; i < 40; ++i) d.set(Value("k" + std::to_string(i)), Value(i));  // past the index threshold
    d.set(Value("k5"), Value("five"));
    EXPECT_EQ(d.size(), 40u);
    EXPECT_EQ(d.entries()[5].second, Value("five"));
    EXPECT_EQ(d.keys().front(), Value("k0"));
    EXPECT_EQ(d.get("k39"), Value(39));
    d.set(Value("k3"), Value());  // setting nil removes
    EXPECT_FALSE(d.contains("k3"));
    EXPECT_EQ(d.get("k4"), Value(4)) << "the index must follow a removal";
    EXPECT_TRUE(d.get("missing").isNil());
    d.set(Value(7), Value("seven"));  // non-string keys
    EXPECT_EQ(d.get(Value(7.0)), Value("seven"));
}

// After b = a, appending through b leaves a at 2 elements. In the large case, 20 entries are
// copied to other, which then grows to 60 while large gains "only"; each keeps an index of its own
// entries, so neither sees the other's additions.
TEST(Value, CopiesDoNotShareMutations) {
    Value a(Array{1, 2});
    Value b = a;
    b.mutableArray().push_back(3);
    EXPECT_EQ(a.count(), 2u);
    EXPECT_EQ(b.count(), 3u);
    Value d(Dictionary{{"x", 1}});
    Value e = d;
    e.mutableDictionary().set("x", 2);
    EXPECT_EQ(d["x"], Value(1));
    // Large enough to be indexed: each copy's index must follow its own appends.
    Dictionary large;
    for (int i = 0; i < 20; ++i) large.set(Value("k" + std::to_string(i)), Value(i));
    Dictionary other = large;
    for (int i = 20; i < 60; ++i) other.set(Value("k" + std::to_string(i)), Value(i));
    large.set(Value("only"), Value(1));
    EXPECT_FALSE(large.contains("k30"));
    EXPECT_EQ(other.get("k59"), Value(59));
    EXPECT_FALSE(other.contains("only"));
    EXPECT_EQ(large.get("only"), Value(1));
}

// insert answers true only for a new member, so 50.0 is refused as equal to 50. Removing 10 leaves
// 100 - 1 = 99 members.
TEST(Value, SetsStayDistinctAtAnySize) {
    core::Set s;
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(s.insert(Value(i)));
    EXPECT_FALSE(s.insert(Value(50.0))) << "50.0 equals 50";
    EXPECT_TRUE(s.remove(Value(10)));
    EXPECT_FALSE(s.contains(Value(10)));
    EXPECT_TRUE(s.contains(Value(99)));
    EXPECT_EQ(s.size(), 99u);
}

// A string reads its leading number ("12abc" -> 12), a double truncates toward zero (2.9 -> 2),
// "YES" reads true, and "0" reads false.
TEST(Value, NumberReadersConvert) {
    EXPECT_EQ(Value("12abc").integerValue(), 12);
    EXPECT_DOUBLE_EQ(Value("2.5").doubleValue(), 2.5);
    EXPECT_EQ(Value(2.9).integerValue(), 2);
    EXPECT_TRUE(Value("YES").boolValue());
    EXPECT_FALSE(Value("0").boolValue());
    EXPECT_EQ(Value(1e30).integerValue(), INT64_MAX) << "out-of-range doubles saturate";
}

// compare answers a sign: numbers compare by value across types (2 < 10.5), and strings compare in
// order ("b" > "a").
TEST(Value, CompareOrdersNumbersStringsAndDates) {
    EXPECT_LT(Value(2).compare(Value(10.5)), 0);
    EXPECT_GT(Value("b").compare(Value("a")), 0);
    EXPECT_EQ(Value(core::Date{5}).compare(Value(core::Date{5})), 0);
}

// Exponents are expanded and trailing fraction zeros dropped: "1.5E-2" -> "0.015", "0.10" ->
// "0.1". Each malformed text answers an empty optional.
TEST(Decimal, ParsesAndPrintsExactly) {
    struct Case {
        const char* text;
        const char* printed;
    } cases[] = {{"12", "12"}, {"-3.25", "-3.25"}, {"1e3", "1000"}, {"1.5E-2", "0.015"}, {"0.10", "0.1"}, {"0", "0"}};
    for (const auto& c : cases) {
        auto d = Decimal::parse(c.text);
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->toString(), c.printed) << c.text;
    }
    for (const char* bad : {"", "abc", "1.2.3", "1e", "--1", "12x"}) EXPECT_FALSE(Decimal::parse(bad)) << bad;
    EXPECT_LT(Decimal::parse("0.015")->compare(*Decimal::parse("0.02")), 0);
    EXPECT_GT(Decimal::parse("-1")->compare(*Decimal::parse("-2")), 0);
    EXPECT_DOUBLE_EQ(Decimal::parse("0.1")->toDouble(), 0.1);
}

// Every listed integer, INT64_MIN included, survives parse, toInteger, toString and the
// constructor. Past the range, values keep their order instead of wrapping. A 20-digit input keeps
// 19 digits and rounds the last off: ...71 -> ...70, and ...94 is rounded down while ...95 rounds
// up to ...6790, printed as ...679. An exponent that is too large is rejected.
TEST(Decimal, KeepsEvery64BitIntegerAndOrdersPastTheRange) {
    for (std::int64_t n : {INT64_MIN, INT64_MIN + 1, std::int64_t(-5), std::int64_t(1234567890123456789), INT64_MAX}) {
        std::string text = std::to_string(n);
        auto d = Decimal::parse(text);
        ASSERT_TRUE(d) << text;
        EXPECT_EQ(d->toInteger(), n) << text;
        EXPECT_EQ(d->toString(), text);
        EXPECT_EQ(Decimal(n).toString(), text);
        EXPECT_EQ(Decimal(n).compare(*d), 0) << text;
    }
    EXPECT_LT(Decimal(INT64_MIN).compare(Decimal(-5)), 0);
    EXPECT_GT(Decimal(-5).compare(Decimal(INT64_MIN)), 0);
    EXPECT_LT(Decimal(INT64_MIN).compare(Decimal(INT64_MIN + 1)), 0);
    // Digits past the precision round off, never into the 64-bit range.
    EXPECT_GT(Decimal::parse("9223372036854775808")->compare(Decimal(INT64_MAX)), 0);
    EXPECT_LT(Decimal::parse("-9223372036854775809")->compare(Decimal(INT64_MIN)), 0);
    EXPECT_EQ(Decimal::parse("92233720368547758071")->toString(), "92233720368547758070");
    EXPECT_EQ(Decimal::parse("0.12345678901234567894")->toString(), "0.1234567890123456789");
    EXPECT_EQ(Decimal::parse("0.12345678901234567895")->toString(), "0.123456789012345679");
    EXPECT_FALSE(Decimal::parse("1e2147483647000"));
}

// is() matches both the domain and the code. Without a text of its own, the description still
// carries the domain and code in "Domain=... Code=..." form.
TEST(Error, DescribesItself) {
    auto e = core::Error::make("diz.brivo.api", 3, "Le compte existe déjà");
    EXPECT_EQ(e->localizedDescription(), "Le compte existe déjà");
    EXPECT_TRUE(e->is("diz.brivo.api", 3));
    // Without a text of its own, a person reads a French sentence; the
    // domain and code stay in the description, for the logs.
    auto bare = core::Error::make("todo http error", 1);
    EXPECT_EQ(bare->localizedDescription(), "L\u2019opération n\u2019a pas pu aboutir.");
    EXPECT_NE(bare->description().find("Domain=todo http error Code=1"), std::string::npos);
}

}  // namespace

namespace {

// Decoded answers are read from several threads at once: reading a large
// dictionary or set must never write to it.
TEST(Value, LargeCollectionsCanBeReadFromManyThreadsAtOnce) {
    // 200 keys and 200 members are read by 4 threads, each finding all 200, for 4 x 200 = 800.
    // Afterwards, a removal on a copy must leave the copy's index correct and the original
    // untouched.
    Dictionary d;
    core::Set s;
    for (int i = 0; i < 200; ++i) {
        d.set(Value("key" + std::to_string(i)), Value(i));
        s.insert(Value(i));
    }
    const Value shared(d), sharedSet(s);
    std::vector<std::thread> readers;
    std::atomic<int> found{0};
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (shared["key" + std::to_string(i)] == Value(i) && sharedSet.set().contains(Value(i))) ++found;
            }
        });
    }
    for (auto& r : readers) r.join();
    EXPECT_EQ(found.load(), 800);
    Value copy = shared;
    copy.mutableDictionary().set(Value("key5"), Value());
    EXPECT_EQ(copy["key150"], Value(150)) << "the copy's index follows its removal";
    EXPECT_EQ(shared["key5"], Value(5)) << "the copied dictionary keeps its entry";
}

// Values hand their payloads from thread to thread: copies made and dropped
// on several threads at once must neither free a payload early nor twice.
TEST(Value, AMovedFromValueIsNilAndUsable) {
    // A value moved from holds nothing: reading it must answer as nil does,
    // never reach for a payload it no longer has.
    for (Value source : {Value("a text"), Value(core::Dictionary{{"k", 1}}), Value(core::Array{1, 2})}) {
        // The moved-from value answers as nil does: nil, a count of 0, and nil's description.
        // Assigning it again makes it equal to the moved-to value.
        Value taken = std::move(source);
        EXPECT_TRUE(source.isNil());  // NOLINT(bugprone-use-after-move): the moved-from state is the subject
        EXPECT_EQ(source.count(), 0u);
        EXPECT_EQ(source.description(), Value().description());
        source = taken;
        EXPECT_EQ(source, taken);
    }
}

// Four threads each copy, move and reassign the shared text and list 20000 times. Afterwards, both
// originals must still hold their payloads, and clearing a fresh copy must leave the list at 2
// elements.
TEST(Value, PayloadsSurviveCopiesOnManyThreads) {
    const Value text(std::string(100, 'x'));
    const Value list(Array{Value("a long enough text to live on the heap"), Value(Dictionary{{"k", 1}})});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                Value a = text, b = list;
                Value c = std::move(a);
                b = c;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(text.string().size(), 100u);
    EXPECT_EQ(list[1]["k"], Value(1));
    Value copy = list;
    copy.mutableArray().clear();
    EXPECT_EQ(list.count(), 2u) << "the list is still shared with its copy, so it is copied first";
}

}  // namespace
