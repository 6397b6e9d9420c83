// Filling the kit's HTML templates: one pass, values written as they are;
// percent-escaping leaves only plain characters.
#include <gtest/gtest.h>

#include "news/screens/article/BCHTMLTemplate.h"

namespace {

// One case: `text` is filled with #A set to `value` and with #AB and #B fixed, and the result must
// equal `expected`.
struct FillCase {
    const char* name;
    const char* text;
    const char* value;  // given for #A
    const char* expected;
};

class BCFillTemplateTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(BCFillTemplateTest, ValuesAreWrittenAsTheyAre) {
    // A single pass, proven by AnotherPlaceholdersName: "#A #B" with #A set to "#B" yields "#B
    // [b]", not "[b] [b]". LongestNameFirst shows #AB is matched before its prefix #A.
    EXPECT_EQ(BCFillTemplate(GetParam().text, {{"#A", GetParam().value}, {"#AB", "[ab]"}, {"#B", "[b]"}}),
              GetParam().expected);
}

// The lambda turns each case's `name` into the test's name suffix, so each name must stay letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, BCFillTemplateTest,
    ::testing::Values(FillCase{"Plain", "<p>#A</p>", "x", "<p>x</p>"}, FillCase{"EveryOccurrence", "#A-#A", "x", "x-x"},
                      FillCase{"DollarZero", "#A", "cost $0 and $1", "cost $0 and $1"},
                      FillCase{"Backslashes", "#A", "C:\\1\\path\\", "C:\\1\\path\\"},
                      FillCase{"AnotherPlaceholdersName", "#A #B", "#B", "#B [b]"},
                      FillCase{"ItsOwnName", "#A", "#A#A", "#A#A"},
                      FillCase{"LongestNameFirst", "#AB #A", "x", "[ab] x"},
                      FillCase{"UnknownHashesStay", "color: #ffffff; #Z", "x", "color: #ffffff; #Z"},
                      FillCase{"EmptyValue", "[#A]", "", "[]"}),
    [](const ::testing::TestParamInfo<FillCase>& param) { return std::string(param.param.name); });

TEST(BCPercentEscape, LeavesOnlyPlainCharacters) {
    EXPECT_EQ(BCPercentEscape("abc-1_2.3~"), "abc-1_2.3~");
    // Every character outside letters, digits and -_.~ becomes % plus two uppercase hex digits, so
    // ')' becomes %29.
    EXPECT_EQ(BCPercentEscape("\");alert(1);//<b>"), "%22%29%3Balert%281%29%3B%2F%2F%3Cb%3E");
    // Non-ASCII text is escaped one UTF-8 byte at a time: é is two bytes, so two escapes.
    EXPECT_EQ(BCPercentEscape("é"), "%C3%A9");
}

}  // namespace
