/*
 * Tests model forms built from the fixture's entity descriptions, and a declarative form whose
 * fields are the field-typed properties of its class. A model form maps each attribute to a field,
 * holds raw values set with setValueForFormProperty, and cleans them lazily: isValid, cleanedData
 * and errors share one cleaning run, and changing a value makes it stale. The tests trace
 * conversions to cleaned types, numeric bounds, include and exclude lists, a validation block that
 * can edit the cleaned data or reject the form, logging of errors, and observation of isValid.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "libs/forms/HSCharField.h"
#include "libs/forms/HSCustomForm.h"
#include "libs/forms/HSDateField.h"
#include "libs/forms/HSModelForm.h"
#include "platform/core/objects/Decimal.h"
#include "platform/core/diagnostics/Log.h"
#include "tests/libs/controllers/ControllersTestSupport.h"

namespace {

// Gives these tests the store-backed model and its entities.
class ModelForm : public StoreFixture {};

TEST_F(ModelForm, CleansADecodedRecord) {
    std::vector<std::string> lines;
    core::setLogSink([&](const std::string& line) { lines.push_back(line); });
    // Attributes are mapped to fields when the form is built, so the log is captured only around
    // construction.
    HSModelForm form({}, entity("Record"));
    core::setLogSink(nullptr);
    // The binary attribute has no field: left out, with one line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("The attribute \"artwork\" (NSAttributeType: 1000) cannot be mapped"), std::string::npos);
    EXPECT_FALSE(form.fieldForPropertyNamed("artwork"));

    // Texts and numbers are mixed, so each field is shown to accept either form of input.
    form.setValueForFormProperty(core::Value("12"), "identifier");
    form.setValueForFormProperty(core::Value("7"), "small");
    form.setValueForFormProperty(core::Value(42), "count");
    form.setValueForFormProperty(core::Value("9.99"), "price");
    form.setValueForFormProperty(core::Value("4.5"), "rating");
    form.setValueForFormProperty(core::Value(1), "weight");
    // A number set on a text attribute is expected to come out as the text "12".
    form.setValueForFormProperty(core::Value(12), "title");
    form.setValueForFormProperty(core::Value("yes"), "enabled");
    form.setValueForFormProperty(core::Value("86400"), "dateCreated");
    // On failure, the message names the first failing property.
    ASSERT_TRUE(form.isValid()) << form.errors().front().first;

    const core::Dictionary& cleaned = form.cleanedData();
    EXPECT_TRUE(cleaned.get("identifier") == core::Value(12));
    EXPECT_TRUE(cleaned.get("small") == core::Value(7));
    EXPECT_TRUE(cleaned.get("price").isDecimal());
    // "9.99" must stay exact as 999 times 10^-2, not become a double.
    EXPECT_TRUE(cleaned.get("price") == core::Value(core::Decimal(999, -2)));
    EXPECT_TRUE(cleaned.get("rating").isDouble());
    EXPECT_TRUE(cleaned.get("weight").isDouble());
    EXPECT_TRUE(cleaned.get("title") == core::Value("12"));
    EXPECT_TRUE(cleaned.get("enabled") == core::Value(true));
    EXPECT_TRUE(cleaned.get("dateCreated") == core::Value(core::Date{86400}));
    EXPECT_FALSE(cleaned.contains("artwork"));
}

TEST_F(ModelForm, A64BitIdentifierGivenAsTextIsKeptExactly) {
    // 1234567890123456789 is above 2^53, so a trip through a double would change it; all four
    // values must come back exact.
    for (std::int64_t identifier : {INT64_MIN, std::int64_t(-5), std::int64_t(1234567890123456789), INT64_MAX}) {
        HSModelForm form({}, entity("Item"));
        form.setValueForFormProperty(core::Value(std::to_string(identifier)), "identifier");
        ASSERT_TRUE(form.isValid()) << identifier;
        const core::Value& cleaned = form.cleanedData().get("identifier");
        EXPECT_TRUE(cleaned.isInteger()) << identifier;
        EXPECT_EQ(cleaned.integerValue(), identifier);
    }
}

TEST_F(ModelForm, EmptyOptionalIsNullAndEmptyRequiredIsMissing) {
    // With no data, the required identifier fails with code 1 and is left out of the cleaned data,
    // while the optional title cleans to the null marker.
    HSModelForm form({}, entity("Item"));
    EXPECT_FALSE(form.isValid());
    auto missing = form.errorForProperty("identifier");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code(), 1);
    EXPECT_TRUE(form.cleanedData().get("title").isNull());
    EXPECT_FALSE(form.cleanedData().contains("identifier"));

    form.setValueForFormProperty(core::Value(), "title");
    EXPECT_TRUE(form.data().get("title").isNull()) << "nothing is stored as the null marker";
    form.setValueForFormProperty(core::Value(3), "identifier");
    EXPECT_TRUE(form.isValid());
    EXPECT_TRUE(form.cleanedData().get("title").isNull());
}

// Both failing properties must appear in the single logged line, and the error answered must be
// the last one in the form's errors.
TEST_F(ModelForm, AnInvalidFormLogsEveryErrorOnceAndAnswersTheLast) {
    HSModelForm form({}, entity("Record"));
    form.setValueForFormProperty(core::Value("not a number"), "count");
    form.setValueForFormProperty(core::Value("7"), "small");
    ASSERT_FALSE(form.isValid());
    // The identifier is never set, so it fails alongside the unreadable count.
    ASSERT_GE(form.errors().size(), 2u) << "the missing identifier and the unreadable count";

    std::vector<std::string> lines;
    core::setLogSink([&](const std::string& line) { lines.push_back(line); });
    core::ErrorPtr error = form.loggedValidationError();
    core::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("failed to validate: "), std::string::npos);
    EXPECT_NE(lines[0].find("identifier"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("count"), std::string::npos) << lines[0];
    EXPECT_EQ(error, form.errors().back().second);

    form.setValueForFormProperty(core::Value(3), "identifier");
    form.setValueForFormProperty(core::Value(4), "count");
    ASSERT_TRUE(form.isValid());
    // Once both values are fixed the form is valid and nothing is answered.
    EXPECT_EQ(form.loggedValidationError(), nullptr) << "a valid form has no error to answer";
}

TEST_F(ModelForm, SixteenBitAttributesAreBounded) {
    HSModelForm form({}, entity("Record"));
    form.setValueForFormProperty(core::Value(1), "identifier");
    // 40000 lies past the 16-bit maximum 32767, so code 6 is expected; the count text lies below
    // that attribute's lower bound, code 7.
    form.setValueForFormProperty(core::Value(40000), "small");
    form.setValueForFormProperty(core::Value("-3000000000"), "count");
    EXPECT_EQ(form.errorForProperty("small")->code(), 6);
    EXPECT_EQ(form.errorForProperty("count")->code(), 7);
    // One property's failure leaves the other properties' cleaning in place.
    EXPECT_TRUE(form.cleanedData().get("identifier") == core::Value(1)) << "valid properties are still cleaned";
}

TEST_F(ModelForm, AttributeListsChooseTheFields) {
    HSModelForm only({}, entity("Record"), std::vector<std::string>{"title", "count"});
    // The properties come back as count then title, not in the order of the list that was given.
    EXPECT_EQ(only.properties(), (std::vector<std::string>{"count", "title"}));
    // Excluding the required identifier leaves only optional fields, so even an empty form is
    // valid.
    HSModelForm without({}, entity("Item"), std::nullopt, std::vector<std::string>{"identifier"});
    EXPECT_TRUE(without.isValid());
    EXPECT_FALSE(without.cleanedData().contains("identifier"));
    EXPECT_TRUE(without.errors().empty());
}

TEST_F(ModelForm, CleansOnceUntilAValueChanges) {
    int runs = 0;
    HSModelForm form({}, entity("Item"));
    // The block counts its runs, so the test can see how often cleaning happens.
    form.setFormValidationBlock([&](core::Dictionary&, HSForm::Errors&) {
        ++runs;
        return true;
    });
    form.setValueForFormProperty(core::Value(1), "identifier");
    form.setValueForFormProperty(core::Value("old"), "title");
    EXPECT_TRUE(form.cleanedData().get("title") == core::Value("old"));
    form.cleanedData();
    form.isValid();
    // Three reads after the last change, and still only one cleaning run.
    EXPECT_EQ(runs, 1);
    form.setValueForFormProperty(core::Value("new"), "title");
    // Setting a value clears the validated state, so the next read cleans again and runs the block
    // a second time.
    EXPECT_FALSE(form.isValidated());
    EXPECT_TRUE(form.cleanedData().get("title") == core::Value("new"));
    EXPECT_EQ(runs, 2);
}

TEST_F(ModelForm, ValidationBlockCanRejectTheForm) {
    HSModelForm form({}, entity("Item"));
    form.setValueForFormProperty(core::Value(1), "identifier");
    // The block may change the cleaned data and add errors; returning false marks the form
    // invalid.
    form.setFormValidationBlock([](core::Dictionary& cleaned, HSForm::Errors& errors) {
        cleaned.set(core::Value("title"), core::Value("set by the block"));
        errors.emplace_back("identifier", core::Error::make("test.form", 3));
        return false;
    });
    EXPECT_FALSE(form.isValid());
    EXPECT_TRUE(form.errorForProperty("identifier")->is("test.form", 3));
    EXPECT_TRUE(form.cleanedData().get("title") == core::Value("set by the block"));

    // A rejection that names no error still makes the form invalid.
    form.setFormValidationBlock([](core::Dictionary&, HSForm::Errors&) { return false; });
    // The value change makes the earlier run stale, so the check below cleans again with the new
    // block.
    form.setValueForFormProperty(core::Value(2), "identifier");
    EXPECT_FALSE(form.isValid());
    auto error = form.errorForProperty(HSFormValidationErrorKey);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), HSFormValidationErrorDomain);
}

TEST_F(ModelForm, IsValidIsObservable) {
    // Counts every change notice it receives.
    struct Watcher : core::Object {
        int notices = 0;
        void observeValueForKeyPath(std::string_view, core::Object&, const core::Change&,
                                    core::ObservationContext) override {
            ++notices;
        }
    };
    auto form = std::make_shared<HSModelForm>(core::Dictionary{}, entity("Item"));
    auto watcher = std::make_shared<Watcher>();
    form->addObserver(*watcher, "isValid");
    form->isValid();
    form->setValueForFormProperty(core::Value(1), "identifier");
    // The test expects one notice from the first isValid run and one from the value change that
    // follows.
    EXPECT_EQ(watcher->notices, 2);
    // The observer is removed before the watcher is released at the end of the scope.
    form->removeObserver(*watcher, "isValid");
}

// ---- declarative forms ----------------------------------------------------------------------

class ContactForm : public HSCustomForm {
    // Two field properties and a plain text; only the fields may become form properties.
    CORE_OBJECT(ContactForm)

public:
    core::Ref<HSCharField> name = HSCharField::requiredCharField();
    core::Ref<HSDateField> birthday = HSDateField::isoDayFieldWithLabel("birthday", core::Value(), false);
    std::string note = "not a field";
};

}  // namespace

// Each property is registered with a declared type name; note's type is not a field class, so the
// form leaves it out.
CORE_DEFINE_CLASS(ContactForm, HSCustomForm, [](core::ClassBuilder<ContactForm>& c) {
    c.property("name", "HSCharField",
               [](const core::Object& o) { return core::Value(static_cast<const ContactForm&>(o).name); });
    c.property("note", "NSString",
               [](const core::Object& o) { return core::Value(static_cast<const ContactForm&>(o).note); });
    c.property("birthday", "HSDateField",
               [](const core::Object& o) { return core::Value(static_cast<const ContactForm&>(o).birthday); });
})

namespace {

TEST(DeclarativeForm, FieldsAreTheClassOwnFieldProperties) {
    auto form = std::make_shared<ContactForm>();
    // The fields come back in their registration order, and note is absent.
    EXPECT_EQ(form->properties(), (std::vector<std::string>{"name", "birthday"}));
    form->setValueForFormProperty(core::Value("1990-02-03"), "birthday");
    EXPECT_FALSE(form->isValid());
    // The name is required and was never set, so it fails with code 1 while birthday still cleans
    // to a date.
    EXPECT_EQ(form->errorForProperty("name")->code(), 1);
    EXPECT_TRUE(form->cleanedData().get("birthday").isDate());
}

}  // namespace
