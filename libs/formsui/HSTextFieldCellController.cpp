/*
 * Shows one form field in an HSTextFieldCell and edits it as text. loadView builds the cell and
 * makes this controller its text field's delegate. cellViewDidLoad then sets input traits once,
 * and configureForValue sets the label and text for each value. value() and the delegate callbacks
 * hand out the raw text, which the controller's delegate receives when the field is left or on
 * Return.
 */
#include "libs/formsui/HSTextFieldCellController.h"

#include "libs/forms/HSCharField.h"
#include "libs/forms/HSDateField.h"
#include "libs/forms/HSIntegerField.h"
#include "libs/formsui/HSFieldCellControllerDescription.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSTextFieldCellController, HSFieldCellController, [](auto& c) {
    // Advertises this controller for three field classes, with one description built for each.
    c.classFunction("supportedFieldsDescription", [](const core::Value&) {
        core::Array descriptions;
        for (const char* field : {"HSIntegerField", "HSCharField", "HSChoiceField"})
            descriptions.emplace_back(
                HSFieldCellControllerDescription::descriptionForController("HSTextFieldCellController", field));
        return core::Value(descriptions);
    });
});

void HSTextFieldCellController::loadView() {
    auto cell = std::make_shared<HSTextFieldCell>();
    cell->loadContents();
    setView(cell);
    // The delegate is held through a weak_ptr, so the text field never keeps its controller alive.
    if (cell->formTextField())
        cell->formTextField()->setDelegate(
            std::weak_ptr<ui::TextFieldDelegate>(std::static_pointer_cast<HSTextFieldCellController>(ref())));
}

void HSTextFieldCellController::cellViewDidLoad() {
    auto textField = textCell().formTextField();
    if (!textField) return;
    // Only character fields get secure entry, taken from isSecured. They also lose autocorrection
    // and capitalization, which would otherwise change the typed text.
    if (field()->isKindOf(HSCharField::staticClass())) {
        textField->setSecureTextEntry(static_cast<const HSCharField&>(*field()).isSecured());
        textField->setAutocorrectionType(ui::TextAutocorrectionType::No);
        textField->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    }
    // The last item's Return key reads Send; every other item keeps the default key.
    textField->setReturnKeyType(isLastItem() ? ui::ReturnKeyType::Send : ui::ReturnKeyType::Default);
    textField->setPlaceholder(field()->isRequired() ? core::Bundle::mainBundle()->localizedString("required", "")
                                                    : std::string());
}

std::string HSTextFieldCellController::textForValue(const core::Value& value) const {
    // A date shows in the field's own format, the one it reads text with.
    if (field()->isKindOf(HSDateField::staticClass())) {
        const auto& formatter = static_cast<const HSDateField&>(*field()).dateFormatter();
        // A value that is not a date, or a date field without a formatter, falls through to the
        // field's generic string form.
        if (value.isDate() && formatter) return formatter->string(value.date());
    }
    return field()->stringRepresentationForValue(value);
}

void HSTextFieldCellController::configureForValue(const core::Value& value) {
    auto& cell = textCell();
    if (cell.formLabel()) cell.formLabel()->setText(field()->label());
    auto textField = cell.formTextField();
    if (!textField) return;
    // Three cases. No value shows the field's initial value, or nothing when that is nil or null.
    // A string while an error is set is shown as it is. Anything else goes through textForValue.
    if (value.isNull())
        textField->setText(field()->initialValue().isNilOrNull() ? std::string()
                                                                 : textForValue(field()->initialValue()));
    else if (value.isString() && error())
        textField->setText(value.string());  // what the person typed, kept while it does not read
    else
        textField->setText(textForValue(value));
    textField->setKeyboardType(field()->isKindOf(HSIntegerField::staticClass()) ? ui::KeyboardType::NumberPad
                                                                                : ui::KeyboardType::Default);
}

core::Value HSTextFieldCellController::value() const {
    // The view is an HSTextFieldCell because loadView sets one. The const_cast only lets this
    // const method call view().
    auto& cell = static_cast<HSTextFieldCell&>(*const_cast<HSTextFieldCellController*>(this)->view());
    // With no text field, the value is an empty core::Value rather than an empty string.
    return cell.formTextField() ? core::Value(cell.formTextField()->text()) : core::Value();
}

void HSTextFieldCellController::beginEditing() {
    if (auto textField = textCell().formTextField()) textField->becomeFirstResponder();
}

void HSTextFieldCellController::endEditing() {
    if (auto textField = textCell().formTextField()) textField->resignFirstResponder();
}

void HSTextFieldCellController::showError(const core::ErrorPtr& error) {
    HSFieldCellController::showError(error);
    auto label = textCell().formErrorLabel();
    if (!label) return;
    // The field's own reason ("too long", "not a number") says more than the
    // generic description.
    std::string text;
    if (error) {
        const core::Value& reason = error->userInfo().get(HSLocalizedFailureReasonErrorKey);
        // A non-empty string reason wins; an empty or non-string one falls back to
        // localizedDescription. A null error leaves the text empty and hides the label.
        text = reason.isString() && !reason.string().empty() ? reason.string() : error->localizedDescription();
    }
    label->setText(text);
    label->setHidden(!error);
}

void HSTextFieldCellController::didBeginEditing(ui::TextField&) {
    if (auto delegate = this->delegate()) delegate->fieldCellControllerDidBeginEditing(*this);
}

bool HSTextFieldCellController::shouldEndEditing(ui::TextField& textField) {
    // Leaving the field reports its text as the new value, and ending is never refused.
    if (auto delegate = this->delegate())
        delegate->fieldCellControllerDidChangeValue(*this, core::Value(textField.text()));
    return true;
}

bool HSTextFieldCellController::shouldReturn(ui::TextField& textField) {
    auto keep = ref();  // the delegate may reload the table around us
    // Return reports the value first, then the end of editing, and last the base class's
    // didEndEditing.
    if (auto delegate = this->delegate()) {
        delegate->fieldCellControllerDidChangeValue(*this, core::Value(textField.text()));
        delegate->fieldCellControllerDidEndEditing(*this);
    }
    HSFieldCellController::didEndEditing();
    return true;
}
