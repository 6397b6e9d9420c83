// The form screens: a form of every field kind edited through its cells in
// a window of the headless host, the keyboard moving from field to field and
// the view shrinking for it, and what becomes of input the fields cannot read.
#include <gtest/gtest.h>

#include <cstdlib>

#include "libs/forms/HSBigIntegerField.h"
#include "libs/forms/HSBooleanField.h"
#include "libs/forms/HSCharField.h"
#include "libs/forms/HSChoiceField.h"
#include "libs/forms/HSCustomForm.h"
#include "libs/forms/HSDateField.h"
#include "libs/forms/HSDecimalField.h"
#include "libs/forms/HSIntegerField.h"
#include "libs/formsui/HSBooleanFieldCellController.h"
#include "libs/formsui/HSFieldCellControllerRegistry.h"
#include "libs/formsui/HSFindFirstResponder.h"
#include "libs/formsui/HSFormViewController.h"
#include "libs/formsui/HSFormsNibCache.h"
#include "platform/ui/core/Application.h"
#include "libs/formsui/HSInputAccessoryView.h"
#include "libs/formsui/HSTextFieldCellController.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/core/Window.h"
#include "tests/support/screens/ScreenFixture.h"

namespace tktest {

// The tests address rows in the order of the properties registered below: row 0 is newsletter, 1
// name, 2 age and 3 birthday. Rows 1 to 3 are text cells and row 0 is the boolean cell.
class SignupForm : public HSCustomForm {
    CORE_OBJECT(SignupForm)
public:
    using HSCustomForm::HSCustomForm;
    core::Ref<HSBooleanField> newsletter = HSBooleanField::optionalBooleanField();
    core::Ref<HSCharField> name = HSCharField::requiredCharField();
    core::Ref<HSIntegerField> age = std::make_shared<HSIntegerField>("Age");
    core::Ref<HSDateField> birthday = HSDateField::isoDayFieldWithLabel("Birthday", core::Value(), false);
};

}  // namespace tktest

// These property names are the keys that setEditedProperty, setValueForFormProperty and the
// cleaned data use to reach each field.
CORE_DEFINE_CLASS(tktest::SignupForm, HSCustomForm, [](core::ClassBuilder<tktest::SignupForm>& c) {
    using F = tktest::SignupForm;
    c.property("newsletter", "HSBooleanField",
               [](const core::Object& o) { return core::Value(static_cast<const F&>(o).newsletter); });
    c.property("name", "HSCharField", [](const core::Object& o) { return core::Value(static_cast<const F&>(o).name); });
    c.property("age", "HSIntegerField",
               [](const core::Object& o) { return core::Value(static_cast<const F&>(o).age); });
    c.property("birthday", "HSDateField",
               [](const core::Object& o) { return core::Value(static_cast<const F&>(o).birthday); });
})

namespace tktest {
namespace {

// Counts the reports of a valid form, so a test can check that a form with errors was never
// reported.
class Validated : public HSFormControllerDelegate {
public:
    int calls = 0;
    void formControllerDidValidateForm(HSFormController&, HSForm&) override { ++calls; }
};

TEST(FieldCellControllerRegistry, ChoosesTheControllerByExactFieldClassAndFallsBackToText) {
    struct Case {
        core::Ref<HSField> field;
        const char* controller;
        ui::KeyboardType keyboard;
    };
    // Of the numeric kinds, only integer and big integer fields get the number pad; decimal and
    // date fields keep the default keyboard.
    std::vector<Case> cases{
        {HSCharField::optionalCharField(), "HSTextFieldCellController", ui::KeyboardType::Default},
        {std::make_shared<HSIntegerField>(), "HSTextFieldCellController", ui::KeyboardType::NumberPad},
        {std::make_shared<HSBigIntegerField>(), "HSTextFieldCellController", ui::KeyboardType::NumberPad},
        {HSDecimalField::optionalDecimalField(), "HSTextFieldCellController", ui::KeyboardType::Default},
        {HSDateField::isoDayFieldWithLabel("d", {}, false), "HSTextFieldCellController", ui::KeyboardType::Default},
        {HSBooleanField::optionalBooleanField(), "HSBooleanFieldCellController", ui::KeyboardType::Default},
    };
    for (const auto& c : cases) {
        auto controller = HSFieldCellController::fieldCellControllerForField(c.field);
        EXPECT_EQ(controller->className(), c.controller) << c.field->className();
        // Configuring the controller loads its cell, so the text field can be read below.
        controller->configureForValue(core::Value());
        if (auto text = std::dynamic_pointer_cast<HSTextFieldCellController>(controller)) {
            ASSERT_TRUE(text->textCell().formTextField()) << "the interface file did not load";
            EXPECT_EQ(text->textCell().formTextField()->keyboardType(), c.keyboard) << c.field->className();
        } else {
            EXPECT_EQ(controller->value(), core::Value(false));  // a boolean even while off
        }
    }
    // A required, secured character field: masked, with the placeholder of
    // the "required" key.
    auto secret = HSCharField::requiredCharField();
    secret->setSecured(true);
    auto controller =
        std::static_pointer_cast<HSTextFieldCellController>(HSFieldCellController::fieldCellControllerForField(secret));
    // cellViewDidLoad is called directly, so that the secure entry and placeholder settings are
    // applied without a table or window.
    controller->cellViewDidLoad();
    EXPECT_TRUE(controller->textCell().formTextField()->isSecureTextEntry());
    EXPECT_EQ(controller->textCell().formTextField()->placeholder(), "obligatoire");
}

TEST(FormsNibCache, KeepsTheCellFileUntilAMemoryWarningThenLoadsItAgain) {
    auto cache = HSFormsNibCache::sharedCache();
    auto first = HSFieldCellController::fieldCellControllerForField(HSCharField::optionalCharField());
    // Asking for the view makes the cell file load, which puts one entry in the shared cache.
    first->view();
    EXPECT_EQ(cache->cachedCount(), 1u);
    // The memory warning empties the cache. The next controller then has to load the file again,
    // which brings the count back to 1.
    core::NotificationCenter::defaultCenter().post(ui::ApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(cache->cachedCount(), 0u);
    auto second = std::static_pointer_cast<HSTextFieldCellController>(
        HSFieldCellController::fieldCellControllerForField(HSCharField::optionalCharField()));
    EXPECT_TRUE(second->textCell().formTextField());
    EXPECT_EQ(cache->cachedCount(), 1u);
    EXPECT_TRUE(HSFormsNibCache::formsBundle());
}

TEST(BooleanFieldCell, TheNullMarkerShowsTheInitialValue) {
    auto field = HSBooleanField::optionalBooleanField();
    field->setInitialValue(core::Value(true));
    auto on = HSFieldCellController::fieldCellControllerForField(field);
    // An empty value makes the switch show the field's initial value. In the second case there is
    // no initial value, so it shows false.
    on->configureForValue(core::Value::null());
    EXPECT_EQ(on->value(), core::Value(true));
    auto off = HSFieldCellController::fieldCellControllerForField(HSBooleanField::optionalBooleanField());
    off->configureForValue(core::Value::null());
    EXPECT_EQ(off->value(), core::Value(false));
}

class FormScreenTest : public testing::Test {
protected:
    // The form is set before the window is made, and the window is laid out before the form
    // controller is taken. The delegate is kept in the fixture because the form controller is
    // given a shared pointer to it.
    void SetUp() override {
        form = std::make_shared<SignupForm>();
        screen = std::make_shared<HSFormViewController>();
        screen->setForm(form);
        window = host.makeWindow(screen);
        host.layout();
        formController = screen->formController();
        formController->setDelegate(validated);
    }
    // The static_cast assumes a text cell, so callers pass only rows 1 to 3 and never the boolean
    // row 0.
    HSTextFieldCellController& textController(long row) {
        return static_cast<HSTextFieldCellController&>(
            *formController->fieldCellControllerForRowAtIndexPath(ui::IndexPath(0, row)));
    }
    ui::TextField& textField(long row) { return *textController(row).textCell().formTextField(); }

    ui::HeadlessHost host;
    core::Ref<SignupForm> form;
    core::Ref<HSFormViewController> screen;
    core::Ref<ui::Window> window;
    core::Ref<HSFormController> formController;
    std::shared_ptr<Validated> validated = std::make_shared<Validated>();
};

TEST_F(FormScreenTest, ReturnMovesFromFieldToFieldAndTheLastOneReportsAValidForm) {
    ASSERT_EQ(formController->fieldControllers().size(), 4u);
    EXPECT_TRUE(formController->fieldControllers()[3]->isLastItem());
    EXPECT_FALSE(formController->fieldControllers()[2]->isLastItem());
    // Only the last field has the Send return key. The earlier ones move on to the next field.
    EXPECT_EQ(textField(3).returnKeyType(), ui::ReturnKeyType::Send);
    // There is only section 0 with rows 0 to 3. Another section, row 4, or no index path at all
    // each give null.
    EXPECT_EQ(formController->fieldCellControllerForRowAtIndexPath(ui::IndexPath(1, 0)), nullptr);
    EXPECT_EQ(formController->fieldCellControllerForRowAtIndexPath(ui::IndexPath(0, 4)), nullptr);
    EXPECT_EQ(formController->fieldCellControllerForRowAtIndexPath(std::nullopt), nullptr);

    // The full height is read before any field is edited, so it can be compared again once the
    // keyboard is gone.
    const double fullHeight = screen->view()->frame().size.height;
    formController->setEditedProperty("name");
    ASSERT_TRUE(textField(1).isFirstResponder());
    // The keyboard's 216 points and its 36-point dismiss button, less the 53
    // points the screen leaves to that button.
    EXPECT_EQ(screen->view()->frame().size.height, fullHeight - 199);
    EXPECT_EQ(formController->editedProperty(), "name");

    host.typeText("Ann");
    host.pressReturn();
    EXPECT_TRUE(textField(2).isFirstResponder());
    host.typeText("41");
    host.pressReturn();
    EXPECT_TRUE(textField(3).isFirstResponder());
    // Moving between fields with return does not validate the form; only return in the last field
    // does.
    EXPECT_EQ(validated->calls, 0);
    host.typeText("2001-02-03");
    host.pressReturn();
    // The view gets its full height back only once the hide animation has finished.
    host.finishAnimations();
    EXPECT_FALSE(textField(3).isFirstResponder());
    EXPECT_EQ(validated->calls, 1);
    EXPECT_EQ(screen->view()->frame().size.height, fullHeight);
    auto cleaned = formController->validateForm();
    EXPECT_EQ(cleaned.get("name"), core::Value("Ann"));
    // The typed text "41" comes back from cleaning as the integer 41. The newsletter switch was
    // never touched and comes back as false.
    EXPECT_EQ(cleaned.get("age"), core::Value(41));
    EXPECT_EQ(cleaned.get("newsletter"), core::Value(false));
}

TEST_F(FormScreenTest, AnInvalidFormIsNotReportedAndUnreadableInputStaysWithItsError) {
    formController->setEditedProperty("age");
    // The age field cannot read "forty" as an integer.
    host.typeText("forty");
    host.pressReturn();  // on to the birthday
    host.pressReturn();  // the last field: the form is not valid (no name, no age)
    EXPECT_EQ(validated->calls, 0);
    // Validating records the field errors, and reloading the data lets the cells show them.
    formController->validateForm();
    formController->reloadData();
    host.layout();
    // UI_TEST_SNAPSHOT_DIR=<dir> keeps a picture of the form with its errors.
    testsupport::keepSnapshot(host, screen->view().get(), "tablekit-form-errors");
    EXPECT_EQ(textField(2).text(), "forty");
    ASSERT_TRUE(textController(2).error());
    EXPECT_FALSE(textController(2).textCell().formErrorLabel()->isHidden());
    // The form keeps the raw text the field could not read, rather than dropping it.
    EXPECT_EQ(form->data().get("age"), core::Value("forty"));
}

TEST_F(FormScreenTest, ADateShowsInTheFieldsFormatAndSurvivesEditingUnchanged) {
    auto day = HSDateField::isoDayFormatter()->date("2001-02-03");
    ASSERT_TRUE(day);
    // The date is set on the form directly, not typed in, so only display and cleaning are tested.
    form->setValueForFormProperty(core::Value(*day), "birthday");
    formController->reloadData();
    host.layout();
    EXPECT_EQ(textField(3).text(), "2001-02-03");
    // Cleaning the text shown in the field gives back the same date that was set.
    auto cleaned = formController->validateForm();
    EXPECT_EQ(cleaned.get("birthday"), core::Value(*day));
}

TEST_F(FormScreenTest, ASecondKeyboardShowWhileUpShrinksTheViewOnceAndItComesBack) {
    const gfx::Rect full = screen->view()->frame();
    formController->setEditedProperty("name");
    const gfx::Rect shrunk = screen->view()->frame();
    ASSERT_LT(shrunk.size.height, full.size.height);
    EXPECT_EQ(shrunk.size.height, full.size.height - 199);
    // The keyboard announces itself again, 36 points taller (a taller
    // accessory): the view shrinks from its frame before the keyboard, once.
    core::Dictionary info;
    // A keyboard 288 points tall, at the bottom of the full frame.
    gfx::Rect keyboard{0, full.size.height - 288, full.size.width, 288};
    info.set(ui::KeyboardFrameEndUserInfoKey, core::ValueConversion<gfx::Rect>::to(keyboard));
    core::NotificationCenter::defaultCenter().post(ui::KeyboardWillShowNotification, nullptr, info);
    // 288 less the 53 points left to the dismiss button is 235. It is taken from the original full
    // height, not from the frame already shrunk by 199.
    EXPECT_EQ(screen->view()->frame().size.height, full.size.height - 235);
    EXPECT_EQ(screen->viewOriginalFrame(), full);
    // Resigning the field hides the keyboard, and after the animations the frame is exactly the
    // original one again.
    textField(1).resignFirstResponder();
    host.finishAnimations();
    EXPECT_EQ(screen->view()->frame(), full);

    // The dismiss button above the keyboard gives the keyboard up.
    formController->setEditedProperty("age");
    // The accessory above the keyboard is the field's HSInputAccessoryView, which holds the
    // dismiss button tapped below.
    auto accessory = std::dynamic_pointer_cast<HSInputAccessoryView>(textField(2).inputAccessoryView());
    ASSERT_TRUE(accessory);
    host.layout();
    EXPECT_TRUE(host.tap(*accessory->button()));
    EXPECT_FALSE(textField(2).isFirstResponder());
    host.finishAnimations();
    EXPECT_EQ(screen->view()->frame(), full);

    // With resizing off, starting to edit again leaves the frame as it is.
    screen->setResizesViewFrameOnKeyboardAppearance(false);
    formController->setEditedProperty("name");
    EXPECT_EQ(screen->view()->frame(), full);
}

class Dismissed : public HSFormViewControllerDelegate {
public:
    int calls = 0;
    void formViewControllerDidDismissKeyboard(HSFormViewController&) override { ++calls; }
};

TEST_F(FormScreenTest, LeavingEditingGivesTheKeyboardUpAndTellsTheDelegate) {
    auto dismissed = std::make_shared<Dismissed>();
    screen->setDelegate(dismissed);
    // Editing is turned on before a field is chosen, so that turning it off below has something to
    // end.
    screen->setEditing(true);
    formController->setEditedProperty("birthday");
    // HSFindFirstResponder searches the view tree and finds the birthday text field.
    EXPECT_EQ(HSFindFirstResponder(*screen->view()), textField(3).ref());
    EXPECT_EQ(dismissed->calls, 0);
    // Turning editing off resigns the field, tells the delegate once and clears the edited
    // property.
    screen->setEditing(false);
    EXPECT_FALSE(textField(3).isFirstResponder());
    EXPECT_EQ(HSFindFirstResponder(*screen->view()), nullptr);
    EXPECT_EQ(dismissed->calls, 1);
    EXPECT_FALSE(formController->editedProperty());
}

TEST(FormScreenOnATablet, TheKeyboardHasNoDismissButtonAndTheViewShrinksByTheWholeKeyboard) {
    ui::HeadlessHost host(ui::ScreenConfiguration::tablet());
    auto screen = std::make_shared<HSFormViewController>();
    screen->setForm(std::make_shared<SignupForm>());
    auto window = host.makeWindow(screen);
    host.layout();
    const gfx::Rect full = screen->view()->frame();
    screen->formController()->setEditedProperty("name");
    auto& name = static_cast<HSTextFieldCellController&>(
        *screen->formController()->fieldCellControllerForRowAtIndexPath(ui::IndexPath(0, 1)));
    ASSERT_TRUE(name.textCell().formTextField()->isFirstResponder());
    EXPECT_EQ(name.textCell().formTextField()->inputAccessoryView(), nullptr);
    // On a tablet there is no dismiss button, so the view loses the keyboard's full 264 points
    // with nothing taken off.
    EXPECT_EQ(screen->view()->frame().size.height, full.size.height - 264);
}

}  // namespace
}  // namespace tktest
