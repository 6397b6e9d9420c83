#pragma once
// Shows a form as an editable table: one row per form property, each a
// field cell controller chosen by the registry. Return moves the keyboard to
// the next field; in the last one it gives the keyboard up and, when the
// form is valid, tells the delegate. Edited values go into the form as they
// are committed; a value the field cannot read stays in its cell with the
// field's error shown. Made through make() (the table holds it weakly).
#include "platform/core/objects/Class.h"
#include <optional>
#include <vector>

#include "libs/forms/HSForm.h"
#include "libs/formsui/HSFieldCellController.h"
#include "platform/ui/lists/TableView.h"

class HSFormController;

class HSFormControllerDelegate {
public:
    virtual ~HSFormControllerDelegate() = default;
    virtual void formControllerDidValidateForm(HSFormController& controller, HSForm& form) {}
};

class HSFormController : public core::Object,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public HSFieldCellControllerDelegate {
    CORE_OBJECT(HSFormController)

public:
    // Null without a form.
    static core::Ref<HSFormController> make(core::Ref<HSForm> form,
                                            ui::TableViewStyle style = ui::TableViewStyle::Grouped);

    const core::Ref<ui::TableView>& view();
    const core::Ref<HSForm>& form() const { return form_; }
    const std::vector<core::Ref<HSFieldCellController>>& fieldControllers();
    void setDelegate(std::weak_ptr<HSFormControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false) { editing_ = editing; }

    std::string propertyForRowAtIndexPath(const ui::IndexPath& indexPath) const;
    core::Ref<HSField> fieldForRowAtIndexPath(const ui::IndexPath& indexPath) const;
    std::optional<ui::IndexPath> indexPathForProperty(std::string_view property) const;
    std::optional<ui::IndexPath> indexPathForFieldController(const HSFieldCellController& controller);
    core::Ref<HSFieldCellController> fieldCellControllerForRowAtIndexPath(
        const std::optional<ui::IndexPath>& indexPath);
    void configureCellController(HSFieldCellController& controller, const ui::IndexPath& indexPath);
    void setEditedProperty(std::string_view property);
    std::optional<std::string> editedProperty();
    void scrollToProperty(std::string_view property);
    // Gives every cell's value to the form and answers its cleaned data.
    core::Dictionary validateForm();
    void reloadData();

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    core::Ref<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                       const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void fieldCellControllerDidBeginEditing(HSFieldCellController& controller) override;
    void fieldCellControllerDidEndEditing(HSFieldCellController& controller) override;
    void fieldCellControllerDidChangeValue(HSFieldCellController& controller, const core::Value& value) override;

private:
    HSFormController() = default;
    void showErrors();

    core::Ref<ui::TableView> view_;
    core::Ref<HSForm> form_;
    ui::TableViewStyle style_ = ui::TableViewStyle::Grouped;
    bool editing_ = false;
    std::optional<std::vector<core::Ref<HSFieldCellController>>> fieldControllers_;
    std::weak_ptr<HSFormControllerDelegate> delegate_;
};
