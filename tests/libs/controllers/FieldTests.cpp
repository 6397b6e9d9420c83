/*
 * Drives the form fields' cleaning through a table. Each CleanCase builds a new field with a maker
 * function, passes one raw value to cleanValue, and checks the cleaned value's type and value and
 * the error's domain and code. The maker functions vary requiredness, bounds, decimal separator,
 * choices and date format. The plain tests cover a valid text passed on without a copy, the user
 * info of failures, the log line written when no error out-parameter is given, and ISO dates read
 * in the local time zone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "libs/forms/HSBigIntegerField.h"
#include "libs/forms/HSBooleanField.h"
#include "libs/forms/HSCharField.h"
#include "libs/forms/HSChoiceField.h"
#include "libs/forms/HSDateField.h"
#include "libs/forms/HSDecimalField.h"
#include "libs/forms/HSFloatField.h"
#include "libs/forms/HSIntegerField.h"
#include "platform/core/objects/Decimal.h"
#include "platform/core/diagnostics/Log.h"

namespace {

using FieldMaker = std::function<core::Ref<HSField>()>;

// One raw value through one field: the cleaned value expected (nil when the
// value is rejected) and the error code expected (0 for none).
struct CleanCase {
    // Used by PrintTo, so each parameterized instance is labelled with this text.
    const char* name;
    // A maker rather than a field, so every case cleans with a field of its own and no state
    // carries over.
    FieldMaker field;
    core::Value raw;
    core::Value expected;
    // Zero means cleaning must leave the error empty.
    long code;
};

// gtest finds this overload by argument-dependent lookup and prints the case name in failure
// output instead of the struct's bytes.
void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

class FieldCleaning : public ::testing::TestWithParam<CleanCase> {};

TEST_P(FieldCleaning, CleansOrRejectsWithTheFieldCode) {
    const auto& c = GetParam();
    core::ErrorPtr error;
    core::Value cleaned = c.field()->cleanValue(c.raw, &error);
    // The type is checked separately, so a value of the wrong kind fails on its own line even
    // where the equality below might accept it.
    EXPECT_EQ(cleaned.type(), c.expected.type()) << cleaned.description();
    EXPECT_TRUE(cleaned == c.expected) << cleaned.description();
    if (c.code == 0) {
        // The streamed message is evaluated only when the check fails, that is when an error
        // exists, so the null case never dereferences it.
        EXPECT_FALSE(error) << error->description();
    } else {
        // ASSERT stops the case here, so the domain and code checks never read a null error.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), "rez.azivizivuvuzav.HSFieldValidationError");
        EXPECT_EQ(error->code(), c.code);
    }
}

core::Ref<HSField> optionalChar() { return HSCharField::optionalCharField(); }
core::Ref<HSField> requiredChar() { return HSCharField::requiredCharField(); }
core::Ref<HSField> charMax3() {
    // Not required, with no minimum and a maximum of 3 characters.
    return std::make_shared<HSCharField>("", core::Value(), false, core::Value(), core::Value(3));
}
core::Ref<HSField> charMin5Max3() {
    // The minimum 5 lies above the maximum 3; "abcd" breaks both, and the case expects the
    // too-long code 3.
    return std::make_shared<HSCharField>("", core::Value(), false, core::Value(5), core::Value(3));
}
// Required, with a minimum of 2 characters.
core::Ref<HSField> charMin2() { return std::make_shared<HSCharField>("", core::Value(), true, core::Value(2)); }
core::Ref<HSField> integer() { return std::make_shared<HSIntegerField>("", core::Value(), true); }
core::Ref<HSField> bigInteger() { return std::make_shared<HSBigIntegerField>(); }
core::Ref<HSField> floatField() { return std::make_shared<HSFloatField>(); }
core::Ref<HSField> numberMax10() {
    // Not required, bounded from 0 to 10 inclusive; the cases expect 10 to pass, 11 to give code 6
    // and -1 code 7.
    return std::make_shared<HSNumberField>("", core::Value(), false, core::Value(0), core::Value(10));
}
core::Ref<HSField> requiredNumber() { return std::make_shared<HSNumberField>("", core::Value(), true); }
core::Ref<HSField> decimal() { return HSDecimalField::requiredDecimalField(); }
core::Ref<HSField> decimalComma() {
    // Bounded from 0 to 100, with a comma as the decimal separator, so "3,5" reads as 3.5 and
    // "3.5" is refused with code 4.
    return std::make_shared<HSDecimalField>("", core::Value(), false, core::Value(core::Decimal(0)),
                                            core::Value(core::Decimal(100)), ",");
}
core::Ref<HSField> boolean() { return HSBooleanField::requiredBooleanField(); }
core::Ref<HSField> choice() {
    // One choice: the key "fr" shown as "French". Cleaning accepts either the key or the shown
    // text and answers the key; anything else gives code 8.
    return HSChoiceField::initWithLabel("", core::Value(), false, core::Value(core::Dictionary{{"fr", "French"}}));
}
core::Ref<HSField> isoDate() { return HSDateField::isoDateFieldWithLabel("", core::Value(), false); }
core::Ref<HSField> isoDay() { return HSDateField::isoDayFieldWithLabel("", core::Value(), true); }

// Two distinct empties: the null marker is what optional fields answer for empty input.
const core::Value kNull = core::Value::null();
// A default Value, answered wherever a value is rejected.
const core::Value kNil;
const core::Value kDictionary = core::Value(core::Dictionary{{"a", 1}});

// Worked bounds: 2147483648 is 2^31, one past the 32-bit maximum, so it gives code 6. The double
// 9223372036854775808.0 is 2^63, one past INT64_MAX, and is refused, while its negative equals
// INT64_MIN and is kept. Doubles of that size are 2048 apart, so -9223372036854777856.0 is the
// next double below -2^63 and gives code 7. "été" has three characters but five UTF-8 bytes, so it
// fits the maximum of 3 only when characters are counted.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldCleaning,
    ::testing::Values(
        // emptiness, shared by every field
        CleanCase{"optional empty text", optionalChar, core::Value(""), kNull, 0},
        CleanCase{"optional nothing", optionalChar, kNil, kNull, 0},
        CleanCase{"optional null marker", optionalChar, kNull, kNull, 0},
        CleanCase{"required empty text", requiredChar, core::Value(""), kNil, 1},
        CleanCase{"required null marker", boolean, kNull, kNil, 1},
        // character fields
        CleanCase{"char too long", charMax3, core::Value("abcd"), kNil, 3},
        CleanCase{"char at max", charMax3, core::Value("abc"), core::Value("abc"), 0},
        CleanCase{"char counts characters", charMax3, core::Value("été"), core::Value("été"), 0},
        CleanCase{"char both bounds fail", charMin5Max3, core::Value("abcd"), kNil, 3},
        CleanCase{"char too short", charMin2, core::Value("a"), kNil, 2},
        CleanCase{"char number", optionalChar, core::Value(42), core::Value("42"), 0},
        CleanCase{"char dictionary", optionalChar, kDictionary, kNil, 4},
        // number fields
        CleanCase{"integer text", integer, core::Value("42"), core::Value(42), 0},
        CleanCase{"integer drops fraction", integer, core::Value(3.7), core::Value(3), 0},
        CleanCase{"integer not a number", integer, core::Value("forty"), kNil, 4},
        CleanCase{"integer dictionary", integer, kDictionary, kNil, 4},
        CleanCase{"integer above 32 bits", integer, core::Value(2147483648LL), kNil, 6},
        CleanCase{"integer below 32 bits", integer, core::Value("-2147483649"), kNil, 7},
        CleanCase{"integer at 32-bit max", integer, core::Value(2147483647), core::Value(2147483647), 0},
        CleanCase{"big integer", bigInteger, core::Value("9000000000"), core::Value(9000000000LL), 0},
        CleanCase{"big integer overflow", bigInteger, core::Value("99999999999999999999"), kNil, 6},
        // Every 64-bit value comes through exactly; one past either end is refused.
        CleanCase{"big integer negative text", bigInteger, core::Value("-5"), core::Value(-5), 0},
        CleanCase{"big integer 19 digits", bigInteger, core::Value("1234567890123456789"),
                  core::Value(1234567890123456789LL), 0},
        CleanCase{"big integer max text", bigInteger, core::Value("9223372036854775807"), core::Value(INT64_MAX), 0},
        CleanCase{"big integer min text", bigInteger, core::Value("-9223372036854775808"), core::Value(INT64_MIN), 0},
        CleanCase{"big integer past max text", bigInteger, core::Value("9223372036854775808"), kNil, 6},
        CleanCase{"big integer past min text", bigInteger, core::Value("-9223372036854775809"), kNil, 7},
        CleanCase{"big integer min number", bigInteger, core::Value(INT64_MIN), core::Value(INT64_MIN), 0},
        CleanCase{"big integer min decimal", bigInteger, core::Value(core::Decimal(INT64_MIN)), core::Value(INT64_MIN),
                  0},
        CleanCase{"big integer 2^63 double", bigInteger, core::Value(9223372036854775808.0), kNil, 6},
        CleanCase{"big integer -2^63 double", bigInteger, core::Value(-9223372036854775808.0), core::Value(INT64_MIN),
                  0},
        CleanCase{"big integer below -2^63 double", bigInteger, core::Value(-9223372036854777856.0), kNil, 7},
        CleanCase{"big integer NaN", bigInteger, core::Value(std::nan("")), kNil, 4},
        CleanCase{"float", floatField, core::Value("2.5"), core::Value(2.5), 0},
        CleanCase{"number above max", numberMax10, core::Value(11), kNil, 6},
        CleanCase{"number at max", numberMax10, core::Value(10), core::Value(10), 0},
        CleanCase{"number below min", numberMax10, core::Value(-1), kNil, 7},
        CleanCase{"required number given junk", requiredNumber, core::Value("n/a"), kNil, 4},
        // decimal fields
        CleanCase{"decimal text", decimal, core::Value("3.25"), core::Value(core::Decimal(325, -2)), 0},
        CleanCase{"decimal of integer", decimal, core::Value(4), core::Value(core::Decimal(4)), 0},
        CleanCase{"decimal junk", decimal, core::Value("abc"), kNil, 4},
        CleanCase{"decimal dictionary", decimal, kDictionary, kNil, 4},
        CleanCase{"decimal comma", decimalComma, core::Value("3,5"), core::Value(core::Decimal(35, -1)), 0},
        CleanCase{"decimal comma rejects point", decimalComma, core::Value("3.5"), kNil, 4},
        CleanCase{"decimal above max", decimalComma, core::Value("100,5"), kNil, 6},
        CleanCase{"decimal below min", decimalComma, core::Value(-1), kNil, 7},
        // boolean fields
        CleanCase{"boolean y", boolean, core::Value("y"), core::Value(true), 0},
        CleanCase{"boolean F", boolean, core::Value("F"), core::Value(false), 0},
        CleanCase{"boolean ja", boolean, core::Value("ja"), kNil, 4},
        CleanCase{"boolean trailing blank", boolean, core::Value("Yes "), kNil, 4},
        CleanCase{"boolean number 2", boolean, core::Value(2), core::Value(2), 0},
        // choice fields
        CleanCase{"choice key", choice, core::Value("fr"), core::Value("fr"), 0},
        CleanCase{"choice display value", choice, core::Value("French"), core::Value("fr"), 0},
        CleanCase{"choice unknown", choice, core::Value("de"), kNil, 8},
        // date fields
        CleanCase{"date seconds text", isoDate, core::Value(" 86400 "), core::Value(core::Date{86400}), 0},
        CleanCase{"date number", isoDate, core::Value(1.5), core::Value(core::Date{1.5}), 0},
        CleanCase{"date of a date", isoDate, core::Value(core::Date{7}), core::Value(core::Date{7}), 0},
        CleanCase{"date unreadable", isoDate, core::Value("01/06/2015"), kNil, 5},
        CleanCase{"date array", isoDate, core::Value(core::Array{core::Value(1)}), kNil, 4},
        CleanCase{"date infinite text", isoDate, core::Value("inf"), kNil, 5},
        CleanCase{"day missing", isoDay, core::Value(""), kNil, 1}));

// A valid text comes out of a character field as the same text, not a copy
// of it: a mapped listing keeps the answer's texts once.
TEST(Field, ACharacterFieldHandsAValidTextOn) {
    // The address check below shows whether the cleaned Value shares this string's storage instead
    // of holding a copy.
    core::Value text("/radio/api/current_show/1.json");
    // The field is required with a minimum of 2 characters, which this path passes, so the text is
    // valid.
    core::Value cleaned = charMin2()->cleanValue(text, nullptr);
    ASSERT_TRUE(cleaned.isString());
    EXPECT_EQ(&cleaned.string(), &text.string());
}

TEST(Field, FailureReasonsAndChoiceDetails) {
    core::ErrorPtr error;
    // An empty Value on a required field takes the missing path, code 1 in the table.
    HSCharField::requiredCharField()->cleanValue(core::Value(), &error);
    ASSERT_TRUE(error);
    // The reason is the application's text of the key "missing".
    EXPECT_EQ(error->userInfo().get(HSLocalizedFailureReasonErrorKey), core::Value("Ce champ est obligatoire."));

    // The same error variable is reused, and the checks below expect this call's failure to have
    // replaced the earlier one.
    choice()->cleanValue(core::Value("de"), &error);
    EXPECT_TRUE(error->userInfo().get("value") == core::Value("de"));
    // The allowed values list the keys, not the shown texts.
    EXPECT_TRUE(error->userInfo().get("allowedValues") == core::Value(core::Array{core::Value("fr")}));

    // An unreadable kind carries an empty user info, unlike the missing and unknown-choice
    // failures above.
    boolean()->cleanValue(core::Value("ja"), &error);
    EXPECT_TRUE(error->userInfo().empty()) << "kind errors carry no user information";
}

TEST(Field, WithoutAnOutErrorNothingIsReported) {
    std::vector<std::string> lines;
    // The sink captures lines by reference, so it is cleared below while lines is still alive.
    core::setLogSink([&](const std::string& line) { lines.push_back(line); });
    // With no out-parameter the failure is logged; the call with one below adds no line, which is
    // why exactly one line is expected.
    EXPECT_TRUE(decimal()->cleanValue(kDictionary, nullptr).isNil());
    core::ErrorPtr error;
    decimal()->cleanValue(kDictionary, &error);
    core::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Can't make a decimal number out of a"), std::string::npos) << lines[0];
}

TEST(Field, IsoDateIsReadInTheDeviceTimeZone) {
    core::ErrorPtr error;
    // The text carries no zone, so it is read as local time. Formatting it back with a local
    // formatter gives the same text on any machine's zone.
    core::Value date = isoDate()->cleanValue(core::Value("2015-06-01 12:30:00"), &error);
    ASSERT_TRUE(date.isDate()) << (error ? error->description() : "");
    core::DateFormatter local("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(local.string(date.date()), "2015-06-01 12:30:00");
    // A choice field with no choices is not created, and an empty Ref comes back.
    EXPECT_FALSE(HSChoiceField::initWithLabel("", core::Value(), false, core::Value()));
    // An empty Value is shown as an empty text.
    EXPECT_EQ(isoDate()->stringRepresentationForValue(core::Value()), "");
}

}  // namespace
