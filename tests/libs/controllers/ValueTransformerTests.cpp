/*
 * Checks value transformers reached by class name through
 * core::ValueTransformer::valueTransformerForName. A parameterized table feeds each named
 * transformer one input and compares the result's type and value. Separate tests pin which classes
 * allow reverse transformation, show that a name lookup hands back one shared instance, show that
 * the medium-style date transformer yields text, and show that the block transformer needs a
 * block.
 */
#include <gtest/gtest.h>

#include "libs/bindings/HSBlocksValueTransformer.h"
#include "libs/bindings/HSDescriptionValueTransformer.h"
#include "libs/bindings/HSEqualsZeroValueTransformer.h"
#include "libs/bindings/HSGreaterThanZeroValueTransformer.h"
#include "libs/bindings/HSIdentityValueTransformer.h"
#include "libs/bindings/HSIsNilValueTransformer.h"
#include "libs/bindings/HSIsNotNilValueTransformer.h"
#include "libs/bindings/HSMediumStyleDateValueTransformer.h"
#include "libs/bindings/HSNegateBooleanValueTransformer.h"

namespace {

// One table row holds the registered class name, the value fed forward, and the value the result
// must equal in both type and content.
struct TransformCase {
    const char* transformer;
    core::Value input;
    core::Value expected;
};

// gtest calls this to label each parameter, so a failing row reads as the class name with the
// input's description in parentheses instead of raw bytes.
void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.transformer << "(" << c.input.description() << ")"; }

class ForwardTransformation : public ::testing::TestWithParam<TransformCase> {};

TEST_P(ForwardTransformation, GivesTheTableValue) {
    const auto& c = GetParam();
    auto transformer = core::ValueTransformer::valueTransformerForName(c.transformer);
    // Stops the row when the name is not registered, before the null result would be dereferenced.
    ASSERT_TRUE(transformer);
    core::Value result = transformer->transformedValue(c.input);
    // The type is compared on its own so that a type mismatch is reported as such; both checks
    // print the result's description.
    EXPECT_EQ(result.type(), c.expected.type()) << result.description();
    EXPECT_TRUE(result == c.expected) << result.description();
}

// Value() and Value::null() are different inputs here: the nil check answers true only for
// Value(), while the null value and an empty string count as present. Value() reads as false for
// negation and as zero for equals-zero. An empty dictionary also counts as zero, and the string
// "5" counts as greater than zero. The description and date transformers pass Value() through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Transformers, ForwardTransformation,
    ::testing::Values(TransformCase{"HSNegateBooleanValueTransformer", core::Value(true), core::Value(false)},
                      TransformCase{"HSNegateBooleanValueTransformer", core::Value(false), core::Value(true)},
                      TransformCase{"HSNegateBooleanValueTransformer", core::Value(), core::Value(true)},
                      TransformCase{"HSIsNilValueTransformer", core::Value(), core::Value(true)},
                      TransformCase{"HSIsNilValueTransformer", core::Value::null(), core::Value(false)},
                      TransformCase{"HSIsNilValueTransformer", core::Value(""), core::Value(false)},
                      TransformCase{"HSIsNotNilValueTransformer", core::Value(), core::Value(false)},
                      TransformCase{"HSIsNotNilValueTransformer", core::Value::null(), core::Value(true)},
                      TransformCase{"HSGreaterThanZeroValueTransformer", core::Value(0), core::Value(false)},
                      TransformCase{"HSGreaterThanZeroValueTransformer", core::Value(-3), core::Value(false)},
                      TransformCase{"HSGreaterThanZeroValueTransformer", core::Value("5"), core::Value(true)},
                      TransformCase{"HSGreaterThanZeroValueTransformer", core::Value(), core::Value(false)},
                      TransformCase{"HSEqualsZeroValueTransformer", core::Value(), core::Value(true)},
                      TransformCase{"HSEqualsZeroValueTransformer", core::Value(2), core::Value(false)},
                      TransformCase{"HSEqualsZeroValueTransformer", core::Value(core::Dictionary()), core::Value(true)},
                      TransformCase{"HSDescriptionValueTransformer", core::Value(42), core::Value("42")},
                      TransformCase{"HSDescriptionValueTransformer", core::Value(), core::Value()},
                      TransformCase{"HSIdentityValueTransformer", core::Value("x"), core::Value("x")},
                      TransformCase{"HSMediumStyleDateValueTransformer", core::Value(), core::Value()}));

// Reverse support is fixed per class and checked on fresh instances. Negation run backwards flips
// the boolean just as it does forwards.
TEST(ValueTransformer, ReversibilityIsTheClassAnswer) {
    EXPECT_TRUE(std::make_shared<HSNegateBooleanValueTransformer>()->allowsReverseTransformation());
    EXPECT_TRUE(std::make_shared<HSIdentityValueTransformer>()->allowsReverseTransformation());
    EXPECT_FALSE(std::make_shared<HSIsNilValueTransformer>()->allowsReverseTransformation());
    EXPECT_FALSE(std::make_shared<HSMediumStyleDateValueTransformer>()->allowsReverseTransformation());
    auto negate = std::make_shared<HSNegateBooleanValueTransformer>();
    EXPECT_TRUE(negate->reverseTransformedValue(core::Value(true)) == core::Value(false));
    EXPECT_TRUE(negate->reverseTransformedValue(core::Value(false)) == core::Value(true));
}

TEST(ValueTransformer, LookupByClassNameRegistersOneInstance) {
    auto first = core::ValueTransformer::valueTransformerForName("HSNegateBooleanValueTransformer");
    auto second = core::ValueTransformer::valueTransformerForName("HSNegateBooleanValueTransformer");
    ASSERT_TRUE(first);
    // Equal pointers show that the registry keeps one instance per name rather than building one
    // per lookup.
    EXPECT_EQ(first, second);
    // A name that is no transformer class finds nothing.
    EXPECT_FALSE(core::ValueTransformer::valueTransformerForName("TestNode"));
    EXPECT_FALSE(core::ValueTransformer::valueTransformerForName("NoSuchTransformer"));
}

TEST(ValueTransformer, MediumStyleDateGivesText) {
    core::Value text =
        std::make_shared<HSMediumStyleDateValueTransformer>()->transformedValue(core::Value(core::Date{1433154600}));
    ASSERT_TRUE(text.isString());
    // Only the year text is checked, so the rest of the medium-style wording is not fixed by this
    // test.
    EXPECT_NE(text.string().find("2015"), std::string::npos) << text.string();
}

// A null block yields no transformer. With a block, the forward result is the block's output,
// where stringOr("") feeds an empty string for any non-string input. Only a forward block is
// given, so reverse transformation is refused.
TEST(ValueTransformer, BlocksTransformerNeedsABlock) {
    EXPECT_FALSE(HSBlocksValueTransformer::initWithForwardBlock(nullptr));
    auto upper = HSBlocksValueTransformer::valueTransformerWithBlock(
        [](const core::Value& v) { return core::Value(v.stringOr("") + "!"); });
    ASSERT_TRUE(upper);
    EXPECT_TRUE(upper->transformedValue(core::Value("hi")) == core::Value("hi!"));
    EXPECT_FALSE(upper->allowsReverseTransformation());
}

}  // namespace
