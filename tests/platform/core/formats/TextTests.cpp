/*
 * Checks quoting in two escape styles and Unicode upper-casing. Each quote case gives a text with
 * its expected Named and JSON forms, and the JSON form is parsed back to the text where it can be.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/formats/JSON.h"
#include "platform/core/formats/Text.h"

namespace {

struct QuoteCase {
    std::string text;
    std::string named;  // descriptions and predicate formats
    std::string json;
};

class QuotedTextTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedTextTest, EscapesWhatEachReaderNeeds) {
    const QuoteCase& c = GetParam();
    EXPECT_EQ(core::quoted(c.text, core::QuoteEscapes::Named), c.named);
    EXPECT_EQ(core::quoted(c.text, core::QuoteEscapes::JSON), c.json);
    // The JSON form reads back as the text wherever the text was valid UTF-8.
    if (c.text.find('\xff') == std::string::npos) {
        core::ErrorPtr error;
        EXPECT_EQ(core::JSON::parse(c.json, &error).string(), c.text);
        EXPECT_EQ(error, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QuotedTextTest,
    ::testing::Values(QuoteCase{"", "\"\"", "\"\""}, QuoteCase{"plain text", "\"plain text\"", "\"plain text\""},
                      QuoteCase{"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\"", "\"say \\\"hi\\\" \\\\ bye\""},
                      QuoteCase{"a\nb\tc\rd", "\"a\\nb\\tc\\rd\"", "\"a\\nb\\tc\\rd\""},
                      QuoteCase{"bell\b\f\x01", "\"bell\b\f\x01\"", "\"bell\\b\\f\\u0001\""},
                      QuoteCase{"été", "\"été\"", "\"été\""},
                      QuoteCase{"bad\xff", "\"bad\xff\"", "\"bad\xef\xbf\xbd\""}));

TEST(UppercasedTextTest, EveryLetterByUnicodesRules) {
    EXPECT_EQ(core::uppercasedText("émissions"), "ÉMISSIONS");
    // ß becomes SS, so the result can be longer than the input.
    EXPECT_EQ(core::uppercasedText("Straße à l'œil"), "STRASSE À L'ŒIL");
    EXPECT_EQ(core::uppercasedText("inès 12h"), "INÈS 12H");  // no locale's dotted capital I
    EXPECT_EQ(core::uppercasedText(""), "");
    // A text that is not UTF-8 is answered as it is, not emptied.
    EXPECT_EQ(core::uppercasedText("ab\xff"), "ab\xff");
}

TEST(UppercasedTextTest, ValuesOtherThanTextsStayAsTheyAre) {
    EXPECT_EQ(core::uppercasedValue(core::Value("rire")).string(), "RIRE");
    // Values that are not texts come back unchanged: the integer keeps its value and nil stays
    // nil.
    EXPECT_EQ(core::uppercasedValue(core::Value(12)).integerValue(), 12);
    EXPECT_TRUE(core::uppercasedValue(core::Value()).isNil());
}

}  // namespace
