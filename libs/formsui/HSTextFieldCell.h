#pragma once
// The text field cell of the form screens: a label, a text field and an
// error label inside a data view, all from the interface file
// "HSTextFieldCell" (found through HSFormsNibCache in the main bundle or one
// of its resource bundles, "HSFormsResources" in the application). Without
// the file the cell stays empty. It shows no selection.
#include "platform/core/objects/Class.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/TextField.h"

class HSTextFieldCell : public ui::TableViewCell {
    CORE_OBJECT(HSTextFieldCell)

public:
    explicit HSTextFieldCell(std::string reuseIdentifier = {});

    core::Ref<ui::Label> formLabel() const { return formLabel_; }
    void setFormLabel(core::Ref<ui::Label> label) { formLabel_ = std::move(label); }
    core::Ref<ui::TextField> formTextField() const { return formTextField_; }
    void setFormTextField(core::Ref<ui::TextField> field) { formTextField_ = std::move(field); }
    // Shows the reason why the text does not read as the field's value.
    core::Ref<ui::Label> formErrorLabel() const { return formErrorLabel_; }
    void setFormErrorLabel(core::Ref<ui::Label> label) { formErrorLabel_ = std::move(label); }
    core::Ref<ui::View> dataView() const { return dataView_; }
    void setDataView(core::Ref<ui::View> view) { dataView_ = std::move(view); }

    // Loads the interface file; called once by the controller that made the cell.
    void loadContents();
    // The text field gives the keyboard up.
    void dismiss(core::Object* sender);

private:
    core::Ref<ui::Label> formLabel_;
    core::Ref<ui::TextField> formTextField_;
    core::Ref<ui::Label> formErrorLabel_;
    core::Ref<ui::View> dataView_;
    std::vector<core::Ref<core::Object>> nibTopLevelObjects_;
};
