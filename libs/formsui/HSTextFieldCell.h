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
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class HSTextFieldCell : public ui::TableViewCell {
    UI_OBJECT(HSTextFieldCell)

public:
    explicit HSTextFieldCell(std::string reuseIdentifier = {});

    UI_OUTLET(ui::Label, formLabel)
    UI_OUTLET(ui::TextField, formTextField)
    // Shows the reason why the text does not read as the field's value.
    UI_OUTLET(ui::Label, formErrorLabel)
    UI_OUTLET(ui::View, dataView)

    // Loads the interface file; called once by the controller that made the cell.
    void loadContents();
    // The text field gives the keyboard up.
    void dismiss(core::Object* sender);

private:
    std::vector<core::Ref<core::Object>> nibTopLevelObjects_;
};
