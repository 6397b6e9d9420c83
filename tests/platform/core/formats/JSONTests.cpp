#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/formats/JSON.h"
#include "platform/core/formats/URL.h"

namespace {

using core::Value;
namespace JSON = core::JSON;

struct GoodCase {
    const char* name;
    std::string text;
    Value expected;
    Value::Type type;
};

void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

class JSONGoodTest : public testing::TestWithParam<GoodCase> {};

TEST_P(JSONGoodTest, ReadsValueOfTheRightKind) {
    core::ErrorPtr error = core::Error::make("stale", 1);
    Value v = JSON::parse(GetParam().text, &error);
    EXPECT_FALSE(error);
    EXPECT_EQ(v.type(), GetParam().type) << v.description();
    EXPECT_EQ(v, GetParam().expected) << v.description();
}

INSTANTIATE_TEST_SUITE_P(
    Values, JSONGoodTest,
    testing::Values(
        GoodCase{"BareInteger", "42", Value(42), Value::Type::Integer},
        GoodCase{"SmallestInt64", "-9223372036854775808", Value(std::numeric_limits<std::int64_t>::min()),
                 Value::Type::Integer},
        GoodCase{"BeyondInt64", "9223372036854775808", Value(9223372036854775808.0), Value::Type::Double},
        GoodCase{"BeyondUInt64", "123456789012345678901234567890", Value(1.2345678901234568e29), Value::Type::Double},
        GoodCase{"BelowInt64", "-9223372036854775809", Value(-9223372036854775808.0), Value::Type::Double},
        GoodCase{"Fraction", "2.5", Value(2.5), Value::Type::Double},
        GoodCase{"Exponent", " 1e2 ", Value(100.0), Value::Type::Double},
        GoodCase{"EscapedString", R"("caf\u00e9 \ud83c\udfb5 \"q\" \\ \/")", Value("café 🎵 \"q\" \\ /"),
                 Value::Type::String},
        GoodCase{"True", "true", Value(true), Value::Type::Bool},
        GoodCase{"ByteOrderMark", "\xEF\xBB\xBF[true]", Value(core::Array{Value(true)}), Value::Type::Array},
        GoodCase{"Null", "null", Value::null(), Value::Type::Null},
        GoodCase{"EmptyObject", "{}", Value(core::Dictionary{}), Value::Type::Dictionary},
        GoodCase{"BigIntegerBesideSmallOnes", "[1,123456789012345678901234567890,\"9999999999999999999999\"]",
                 Value(core::Array{Value(1), Value(1.2345678901234568e29), Value("9999999999999999999999")}),
                 Value::Type::Array}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(JSONTest, BigIntegersBesideSmallOnesKeepTheirKinds) {
    Value v = JSON::parse("[1,123456789012345678901234567890,-2]");
    EXPECT_TRUE(v[std::size_t{0}].isInteger());
    EXPECT_TRUE(v[std::size_t{1}].isDouble());
    EXPECT_TRUE(v[std::size_t{2}].isInteger());
}

struct BadCase {
    const char* name;
    std::string text;
    long code;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class JSONBadTest : public testing::TestWithParam<BadCase> {};

TEST_P(JSONBadTest, GivesNilAndAnError) {
    core::ErrorPtr error;
    Value v = JSON::parse(GetParam().text, &error);
    EXPECT_TRUE(v.isNil()) << v.description();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), JSON::ErrorDomain);
    EXPECT_EQ(error->code(), GetParam().code) << error->description();
    // A person reads a French sentence; the parser's text is for the log.
    EXPECT_EQ(error->localizedDescription(), "Les données reçues sont illisibles.");
    const core::Value& detail = error->userInfo().get(core::Error::DebugDescriptionKey);
    ASSERT_TRUE(detail.isString());
    EXPECT_EQ(detail.string().rfind("The JSON text is not valid: ", 0), 0u) << detail.string();
}

// `depth` arrays, one inside the other, around a number.
std::string nested(std::size_t depth) { return std::string(depth, '[') + "0" + std::string(depth, ']'); }

INSTANTIATE_TEST_SUITE_P(
    Values, JSONBadTest,
    testing::Values(BadCase{"Empty", "", JSON::SyntaxError}, BadCase{"Blank", " \n\t", JSON::SyntaxError},
                    BadCase{"Unclosed", R"({"a":[1,2)", JSON::SyntaxError},
                    BadCase{"TrailingComma", "[1,]", JSON::SyntaxError},
                    BadCase{"MissingColon", R"({"a" 1})", JSON::SyntaxError},
                    BadCase{"TwoValues", "1 2", JSON::SyntaxError}, BadCase{"Truncated", "nul", JSON::SyntaxError},
                    BadCase{"LeadingZero", "01", JSON::SyntaxError},
                    BadCase{"HugeExponent", "[1e400]", JSON::SyntaxError},
                    BadCase{"BadNumberBesideBigInteger", "[123456789012345678901234567890, 1.]", JSON::SyntaxError},
                    BadCase{"LoneSurrogate", R"("\ud800")", JSON::SyntaxError},
                    BadCase{"RawControlCharacter", std::string("\"a\x01z\""), JSON::SyntaxError},
                    BadCase{"InvalidUTF8", std::string("[\"caf\xff\"]"), JSON::InvalidUTF8Error},
                    BadCase{"OverlongUTF8", std::string("\"\xc0\xaf\""), JSON::InvalidUTF8Error},
                    BadCase{"TooDeep", nested(JSON::MaxDepth + 1), JSON::TooDeepError},
                    BadCase{"FarTooDeep", nested(100000), JSON::TooDeepError}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(JSONTest, AcceptsNestingUpToTheLimit) {
    Value v = JSON::parse(nested(JSON::MaxDepth));
    ASSERT_TRUE(v.isArray());
}

TEST(JSONTest, KeepsKeyOrderAndLetsTheLastDuplicateWinInTheFirstPlace) {
    // The small case and one above the size where objects are checked through a set.
    std::string large = "{";
    for (int i = 0; i < 40; ++i) large += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    large += "\"k3\":\"again\"}";
    for (const std::string& text : {std::string(R"({"b":1,"a":{"z":null,"y":[]},"b":3})"), large}) {
        Value v = JSON::parse(text);
        ASSERT_TRUE(v.isDictionary()) << text;
        const auto& entries = v.dictionary().entries();
        if (text == large) {
            ASSERT_EQ(entries.size(), 40u);
            for (int i = 0; i < 40; ++i) EXPECT_EQ(entries[i].first, Value("k" + std::to_string(i)));
            EXPECT_EQ(v["k3"], Value("again"));
        } else {
            ASSERT_EQ(entries.size(), 2u);
            EXPECT_EQ(entries[0].first, Value("b"));
            EXPECT_EQ(entries[1].first, Value("a"));
            EXPECT_EQ(v["b"], Value(3));
            EXPECT_EQ(v["a"].dictionary().entries()[0].first, Value("z"));
            EXPECT_TRUE(v["a"]["z"].isNull());
        }
    }
}

TEST(JSONTest, ReadsOnlyTheGivenBytes) {
    std::string buffer = "[1,2]]garbage";
    Value v = JSON::parse(std::string_view(buffer).substr(0, 5));
    EXPECT_EQ(v, Value(core::Array{Value(1), Value(2)}));

    // Strings with spare capacity are read in place; what lies in that
    // capacity must not count.
    for (const char* text : {"[1,2", "12", "{\"a\":tru"}) {
        std::string spare(200, ']');
        spare.assign(text);
        ASSERT_GE(spare.capacity(), 200u);
        Value read = JSON::parse(spare);
        if (std::string_view(text) == "12") {
            EXPECT_EQ(read, Value(12));
        } else {
            EXPECT_TRUE(read.isNil()) << text;
        }
        // Bytes (a fetched body) alike, with room after them and without.
        core::Data spareBytes(200, ']');
        spareBytes.assign(text, text + std::strlen(text));
        core::Data exactBytes(spareBytes);
        exactBytes.shrink_to_fit();
        for (const core::Data* bytes : {&spareBytes, &exactBytes}) {
            EXPECT_EQ(JSON::parse(*bytes), read) << text << " with " << bytes->capacity() - bytes->size() << " spare";
        }
    }
}

TEST(JSONTest, TakenBytesAreReadAndLetGo) {
    // Small and large texts (the large ones take the separate path), with
    // room after them and without, and one with an integer beyond 64 bits
    // (read a second time): the value is the one read from a copy.
    std::string large = "[" + std::string(2 * 1024 * 1024, ' ') + "{\"a\":[1,\"x\"]}]";
    for (std::string text :
         {std::string(R"({"a":[1,"x"],"b":null})"), large, std::string("[123456789012345678901234]")}) {
        for (bool room : {true, false}) {
            core::Data bytes(text.begin(), text.end());
            if (room) bytes.reserve(bytes.size() + 64);
            Value expected = JSON::parse(text);
            ASSERT_FALSE(expected.isNil());
            core::ErrorPtr error;
            EXPECT_EQ(JSON::parse(std::move(bytes), &error), expected) << text.substr(0, 40);
            EXPECT_FALSE(error);
            EXPECT_TRUE(bytes.empty()) << "the bytes were let go";  // NOLINT(bugprone-use-after-move)
        }
    }
    core::ErrorPtr error;
    EXPECT_TRUE(JSON::parse(core::Data{'[', '1'}, &error).isNil());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), JSON::SyntaxError);
}

TEST(JSONTest, RepeatedAndUniqueShortTextsReadBackAsWritten) {
    // Short texts are shared within an answer up to a bounded number of
    // distinct ones; past that bound, and for long texts, each is its own.
    std::string text = "[";
    for (int i = 0; i < 6000; ++i) {
        text += (i ? "," : "");
        text += "[\"kind" + std::to_string(i % 3) + "\",\"t" + std::to_string(i) + "\",\"" +
                std::string(20, 'a' + i % 26) + "\"]";
    }
    text += "]";
    Value v = JSON::parse(text);
    ASSERT_EQ(v.count(), 6000u);
    for (int i = 0; i < 6000; ++i) {
        ASSERT_EQ(v[i][0], Value("kind" + std::to_string(i % 3))) << i;
        ASSERT_EQ(v[i][1], Value("t" + std::to_string(i))) << i;
        ASSERT_EQ(v[i][2], Value(std::string(20, static_cast<char>('a' + i % 26)))) << i;
    }
}

TEST(JSONTest, ReadsTextsBeyondTheReusedBuffer) {
    // Texts above 1 MiB take a separate path with a parser of their own.
    std::string text = "[";
    std::string item = "\"" + std::string(1000, 'x') + "\"";
    for (int i = 0; i < 9000; ++i) text += (i ? "," : "") + item;
    text += "]";
    ASSERT_GT(text.size(), 8u * 1024 * 1024);
    Value v = JSON::parse(text);
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(v.count(), 9000u);
    EXPECT_TRUE(JSON::parse(text.substr(0, text.size() - 1)).isNil());
    EXPECT_EQ(JSON::parse("[1]"), Value(core::Array{Value(1)}));  // the small path still works afterwards
}

TEST(JSONTest, AKeyOrShortTextThatDiffersInOneByteFromTheOneBeforeIsItsOwn) {
    // The reader guesses each key (and finds short texts) by comparing with
    // one it read before: a key or text of the same length that differs in
    // any single byte must not be taken for it.
    for (std::size_t size = 1; size <= 20; ++size) {
        std::string same(size, 'k');
        std::string text = "[{\"" + same + "\":\"" + same + "\"}";
        for (std::size_t at = 0; at < size; ++at) {
            std::string other = same;
            other[at] = 'x';
            text += ",{\"" + other + "\":\"" + other + "\"}";
        }
        Value v = JSON::parse(text + "]");
        ASSERT_EQ(v.count(), size + 1) << size;
        for (std::size_t at = 0; at < size; ++at) {
            std::string other = same;
            other[at] = 'x';
            const auto& entry = v[at + 1].dictionary().entries().front();
            ASSERT_EQ(entry.first, Value(other)) << size << " " << at;
            ASSERT_EQ(entry.second, Value(other)) << size << " " << at;
        }
    }
}

TEST(JSONTest, LargeTextsReadOneAfterAnotherAndAtOnce) {
    // Texts above 1 MiB share the process's large-text parser, one thread at
    // a time (another thread meanwhile gets a parser of its own): each read
    // gives its own text's value, whatever the shared parser read before (a
    // larger text, a smaller one, an invalid one) and whoever reads at once.
    auto makeText = [](int seed, int items) {
        std::string text = "{\"seed\":" + std::to_string(seed) + ",\"items\":[";
        for (int i = 0; i < items; ++i) {
            text += (i ? "," : "");
            text += "{\"id\":" + std::to_string(seed * 100000 + i) + ",\"t\":\"" +
                    std::string(200 + (i + seed) % 50, static_cast<char>('a' + (i + seed) % 26)) + "\"}";
        }
        return text + "]}";
    };
    auto check = [](const Value& v, int seed, int items) {
        if (!v.isDictionary() || v["seed"] != Value(seed) || v["items"].count() != static_cast<std::size_t>(items))
            return false;
        for (int i = 0; i < items; i += 97) {
            if (v["items"][i]["id"] != Value(static_cast<std::int64_t>(seed) * 100000 + i)) return false;
            if (v["items"][i]["t"].string().size() != static_cast<std::size_t>(200 + (i + seed) % 50)) return false;
        }
        return true;
    };
    const int sizes[] = {20000, 6000, 12000};  // about 5 MB, 1.5 MB, 3 MB
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 3; ++k) {
            std::string text = makeText(k + 1, sizes[k]);
            ASSERT_GT(text.size(), 1024u * 1024);
            EXPECT_TRUE(check(JSON::parse(text), k + 1, sizes[k])) << "seed " << k + 1;
        }
        EXPECT_TRUE(JSON::parse(makeText(9, 6000).substr(0, 1024 * 1024 + 7)).isNil());
    }
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            std::string text = makeText(t + 11, sizes[t % 3]);
            for (int i = 0; i < 3; ++i)
                if (!check(JSON::parse(text), t + 11, sizes[t % 3])) ++wrong;
        });
    }
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(JSONTest, RepeatedSmallObjectsAreSharedButReadAsWritten) {
    // Identical small objects of one answer share one payload; an integer
    // and a double of the same value, or a different text, make another.
    Value v = JSON::parse(R"([{"o":{"model":"owner","pk":1,"fields":{"name":"A"}}},
                              {"o":{"model":"owner","pk":1,"fields":{"name":"A"}}},
                              {"o":{"model":"owner","pk":1.0,"fields":{"name":"A"}}},
                              {"o":{"model":"owner","pk":1,"fields":{"name":"B"}}}])");
    ASSERT_EQ(v.count(), 4u);
    EXPECT_EQ(&v[0]["o"].dictionary(), &v[1]["o"].dictionary());
    EXPECT_EQ(&v[0]["o"]["fields"].dictionary(), &v[2]["o"]["fields"].dictionary());
    EXPECT_NE(&v[0]["o"].dictionary(), &v[2]["o"].dictionary());
    EXPECT_TRUE(v[2]["o"]["pk"].isDouble());
    EXPECT_TRUE(v[1]["o"]["pk"].isInteger());
    EXPECT_EQ(v[3]["o"]["fields"]["name"], Value("B"));

    // A reader that changes a shared object changes its own copy only.
    Value first = v[0]["o"];
    first.mutableDictionary().set("pk", 7);
    EXPECT_EQ(v[1]["o"]["pk"], Value(1));
}

TEST(JSONTest, ALongerTextThatItemsRepeatIsSharedButReadAsWritten) {
    // A text under the same key as in the item before shares its payload;
    // one of the same length that differs, or under another key, is its own.
    Value v = JSON::parse(R"([{"a":1,"b":2,"c":3,"source":"/streams/kestrel-radio.mp3","title":"Kestrel Radio 1"},
                              {"a":1,"b":2,"c":3,"source":"/streams/kestrel-radio.mp3","title":"Kestrel Radio 2"},
                              {"a":1,"b":2,"c":3,"source":"/streams/kestrel-radio.mp4","title":"Kestrel Radio 2"},
                              {"title":"/streams/kestrel-radio.mp4","source":"/streams/kestrel-radio.mp4"}])");
    ASSERT_EQ(v.count(), 4u);
    EXPECT_EQ(&v[0]["source"].string(), &v[1]["source"].string());
    EXPECT_EQ(&v[1]["title"].string(), &v[2]["title"].string());
    EXPECT_EQ(v[1]["title"], Value("Kestrel Radio 2"));
    EXPECT_EQ(v[2]["source"], Value("/streams/kestrel-radio.mp4"));
    EXPECT_EQ(v[3]["title"], Value("/streams/kestrel-radio.mp4"));
    EXPECT_EQ(v[3]["source"], Value("/streams/kestrel-radio.mp4"));
    EXPECT_EQ(v[0]["title"], Value("Kestrel Radio 1"));
}

TEST(JSONTest, AFieldThatChangesAtEveryItemStillSharesALaterRunOfRepeats) {
    // The reader stops remembering a text that changes from item to item,
    // but looks again now and then: a long run of one text after many
    // different ones ends up shared, and every text reads back as written.
    std::string text = "[";
    for (int i = 0; i < 600; ++i) {
        std::string source = i < 40 ? "/streams/station-" + std::to_string(i) + ".mp3" : "/streams/one-station.mp3";
        text += (i ? "," : "");
        text += R"({"id":)" + std::to_string(i) + R"(,"source":")" + source + "\"}";
    }
    text += "]";
    Value v = JSON::parse(text);
    ASSERT_EQ(v.count(), 600u);
    EXPECT_EQ(v[39]["source"], Value("/streams/station-39.mp3"));
    EXPECT_EQ(v[40]["source"], Value("/streams/one-station.mp3"));
    EXPECT_EQ(&v[598]["source"].string(), &v[599]["source"].string());
    EXPECT_EQ(v[599]["source"], Value("/streams/one-station.mp3"));
}

TEST(JSONTest, SmallObjectsStaySharedWhereTheyRepeatAndAgainAfterARunOfUniqueOnes) {
    // A list of items that each name an owner: `owner(i)` gives the i-th.
    auto list = [](int count, auto owner) {
        std::string text = "[";
        for (int i = 0; i < count; ++i) {
            int id = owner(i);
            text += (i ? "," : "");
            text += R"({"id":)" + std::to_string(i) + R"(,"owner":{"id":)" + std::to_string(id) + R"(,"name":"Owner )" +
                    std::to_string(id) + R"("}})";
        }
        return JSON::parse(text + "]");
    };

    // Twenty owners in turn: each comes back often enough to stay shared.
    Value turns = list(300, [](int i) { return i % 20; });
    ASSERT_EQ(turns.count(), 300u);
    for (int i = 20; i < 300; ++i)
        ASSERT_EQ(&turns[i - 20]["owner"].dictionary(), &turns[i]["owner"].dictionary()) << i;
    EXPECT_EQ(turns[299]["owner"]["name"], Value("Owner 19"));

    // Forty different owners, then one: the reader stops looking owners up,
    // but looks again now and then, so the long run ends up shared.
    Value run = list(600, [](int i) { return i < 40 ? i : 77; });
    ASSERT_EQ(run.count(), 600u);
    EXPECT_EQ(run[39]["owner"]["name"], Value("Owner 39"));
    EXPECT_EQ(&run[598]["owner"].dictionary(), &run[599]["owner"].dictionary());
    EXPECT_EQ(run[599]["owner"], Value(core::Dictionary{{"id", 77}, {"name", "Owner 77"}}));
}

TEST(JSONTest, LargeTextsReadEveryTextIntact) {
    // A large answer's texts are read while the reader gives back the part of
    // its buffer it has read: every text of every item must still be whole.
    std::string text = "[";
    for (int i = 0; i < 60000; ++i) {
        text += (i ? "," : "");
        text += R"({"title":"Titre num\u00e9ro )" + std::to_string(i) + R"(","n":)" + std::to_string(i) +
                R"(,"tag":"t)" + std::to_string(i % 7) + "\"}";
    }
    text += "]";
    ASSERT_GT(text.size(), 2u * 1024 * 1024);
    // The list alone, and inside an envelope as the services answer it.
    for (const std::string& answer : {text, R"({"status":1,"items":)" + text + R"(,"end":"last text"})"}) {
        Value whole = JSON::parse(answer);
        const Value& v = whole.isArray() ? whole : whole["items"];
        ASSERT_EQ(v.count(), 60000u);
        for (int i = 0; i < 60000; ++i) {
            ASSERT_EQ(v[i]["title"], Value("Titre num\xC3\xA9ro " + std::to_string(i))) << i;
            ASSERT_EQ(v[i]["n"], Value(i)) << i;
            ASSERT_EQ(v[i]["tag"], Value("t" + std::to_string(i % 7))) << i;
        }
        if (whole.isDictionary()) {
            EXPECT_EQ(whole["end"], Value("last text"));
        }
    }
}

TEST(JSONTest, ParsesOnSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &ok] {
            for (int i = 0; i < 200; ++i) {
                std::string text = R"({"thread":)" + std::to_string(t) + R"(,"i":)" + std::to_string(i) + "}";
                Value v = JSON::parse(text);
                if (v["thread"] == Value(t) && v["i"] == Value(i)) ++ok[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ok, std::vector<int>(4, 200));
}

struct WriteCase {
    const char* name;
    Value value;
    std::string expected;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class JSONWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(JSONWriteTest, WritesCompactText) { EXPECT_EQ(JSON::write(GetParam().value), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Values, JSONWriteTest,
    testing::Values(WriteCase{"Escapes", Value("a\"b\\c\n\t\x01/é"), R"("a\"b\\c\n\t\u0001/é")"},
                    // A stray byte, then a UTF-16 surrogate written as UTF-8: one U+FFFD per broken byte.
                    WriteCase{"BrokenUTF8",
                              Value(std::string("a\xff"
                                                "b\xed\xa0\x80")),
                              "\"a\xef\xbf\xbd"
                              "b\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
                    WriteCase{"NullAndNil", Value(core::Array{Value::null(), Value()}), "[null,null]"},
                    WriteCase{"Numbers",
                              Value(core::Array{Value(-7), Value(0.1), Value(1e300), Value(true), Value(NAN)}),
                              "[-7,0.1,1e+300,true,null]"},
                    // "-0" would read back as the integer 0; the fraction keeps the sign.
                    WriteCase{"NegativeZero", Value(core::Array{Value(-0.0), Value(0.0)}), "[-0.0,0]"},
                    WriteCase{"Dictionary",
                              Value(core::Dictionary{{Value("z"), Value(1)}, {Value("a"), Value(core::Array{})}}),
                              R"({"z":1,"a":[]})"},
                    WriteCase{"DateDataURL",
                              Value(core::Array{Value(core::Date{1433161800.5}), Value(core::Data{'h', 'i', '!'}),
                                                Value(*core::URL::parse("http://h/x?y=1"))}),
                              R"([1433161800.5,"aGkh","http://h/x?y=1"])"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(JSONTest, WrittenTextReadsBackToTheSameValue) {
    const char* text = R"({"status":0,"items":[{"id":7,"title":"Caf\u00e9 \"live\"","tags":["a","b"],)"
                       R"("score":-1.25,"author":{"name":"N","ok":false},"none":null}]})";
    Value v = JSON::parse(text);
    ASSERT_TRUE(v.isDictionary());
    Value again = JSON::parse(JSON::write(v));
    EXPECT_EQ(again, v);
    EXPECT_EQ(JSON::write(again), JSON::write(v));
}

}  // namespace
