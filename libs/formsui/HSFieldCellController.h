#pragma once
// Edits one form field in one table cell: loads the cell, shows a value,
// hands edited values and editing events to its delegate, and takes or gives
// up the keyboard on request. Subclasses say which field classes they edit
// through the class function "supportedFieldsDescription" (an array of
// HSFieldCellControllerDescription); see HSFieldCellControllerRegistry.
#include "platform/core/objects/Class.h"
#include <memory>

#include "libs/forms/HSField.h"
#include "libs/formsui/HSFieldCellControllerDelegate.h"
#include "platform/core/objects/Error.h"
#include "platform/ui/lists/TableViewCell.h"

class HSFieldCellController : public core::Object {
    CORE_OBJECT(HSFieldCellController)

public:
    HSFieldCellController() = default;
    // A new controller for the field, of the class the registry chooses.
    static core::Ref<HSFieldCellController> fieldCellControllerForField(core::Ref<HSField> field);

    void initWithField(core::Ref<HSField> field);
    const core::Ref<HSField>& field() const { return field_; }
    // Loads the cell (loadView, then cellViewDidLoad) on first use.
    const core::Ref<ui::TableViewCell>& view();
    void setView(core::Ref<ui::TableViewCell> view) { view_ = std::move(view); }
    std::shared_ptr<HSFieldCellControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<HSFieldCellControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isLastItem() const { return isLastItem_; }
    void setIsLastItem(bool last) { isLastItem_ = last; }

    // Hooks.
    virtual void loadView();
    virtual void cellViewDidLoad() {}
    virtual void configureForValue(const core::Value& value) {}
    // The value the cell holds now (nothing in the base).
    virtual core::Value value() const { return {}; }
    virtual void beginEditing() {}
    virtual void endEditing() {}
    virtual void didEndEditing() {}
    // Shows the field's error for the value in the cell, or clears it (null).
    virtual void showError(const core::ErrorPtr& error) { error_ = error; }
    const core::ErrorPtr& error() const { return error_; }

private:
    core::Ref<ui::TableViewCell> view_;
    core::Ref<HSField> field_;
    std::weak_ptr<HSFieldCellControllerDelegate> delegate_;
    bool isLastItem_ = false;
    core::ErrorPtr error_;
};
