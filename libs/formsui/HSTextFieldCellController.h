#pragma once
// Edits text, number, choice and date fields in an HSTextFieldCell. Return
// reports the text as the changed value, then the end of editing. A date
// field shows its date in the field's own format, so that the text reads
// back as the same date. A text that does not read as the field's value
// stays in the text field, with the field's error in the error label.
#include "platform/core/objects/Class.h"
#include "libs/formsui/HSFieldCellController.h"
#include "libs/formsui/HSTextFieldCell.h"
#include "platform/ui/text/TextField.h"

class HSTextFieldCellController : public HSFieldCellController, public ui::TextFieldDelegate {
    CORE_OBJECT(HSTextFieldCellController)

public:
    void loadView() override;
    void cellViewDidLoad() override;
    void configureForValue(const core::Value& value) override;
    core::Value value() const override;
    void beginEditing() override;
    void endEditing() override;
    void showError(const core::ErrorPtr& error) override;
    HSTextFieldCell& textCell() { return static_cast<HSTextFieldCell&>(*view()); }

    void didBeginEditing(ui::TextField& textField) override;
    bool shouldEndEditing(ui::TextField& textField) override;
    bool shouldReturn(ui::TextField& textField) override;

    // The text the field shows for a value.
    std::string textForValue(const core::Value& value) const;
};
