/*
 * Drives a one-section table from a form. Each form property is one row, backed by a field cell
 * controller that is built on first need and then cached. The table calls in as data source and
 * delegate. The cell controllers call back through the delegate methods, which write values into
 * the form, show errors and move editing from row to row. Row i always corresponds to property i
 * of form_->properties().
 */
#include "libs/formsui/HSFormController.h"

#include <algorithm>

#include "libs/formsui/HSFindFirstResponder.h"
#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSFormController, core::Object)

core::Ref<HSFormController> HSFormController::make(core::Ref<HSForm> form, ui::TableViewStyle style) {
    // Because make refuses a null form, every other method dereferences form_ without checking.
    if (!form) return nullptr;
    core::Ref<HSFormController> controller(new HSFormController());
    controller->form_ = std::move(form);
    controller->style_ = style;
    return controller;
}

const core::Ref<ui::TableView>& HSFormController::view() {
    if (!view_) {
        view_ = std::make_shared<ui::TableView>(gfx::Rect{}, style_);
        // ref() requires that a shared owner exists, which make() provides.
        auto self = std::static_pointer_cast<HSFormController>(ref());
        view_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        view_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
        // The editing flag is copied only here; a later setEditing changes editing_ alone, not the
        // table.
        view_->setEditing(editing_);
    }
    return view_;
}

const std::vector<core::Ref<HSFieldCellController>>& HSFormController::fieldControllers() {
    // Built once, so properties added to or removed from the form later are not reflected here.
    if (fieldControllers_) return *fieldControllers_;
    std::vector<core::Ref<HSFieldCellController>> controllers;
    auto properties = form_->properties();
    auto self = std::static_pointer_cast<HSFormController>(ref());
    for (std::size_t i = 0; i < properties.size(); ++i) {
        auto controller =
            HSFieldCellController::fieldCellControllerForField(form_->fieldForPropertyNamed(properties[i]));
        controller->setDelegate(std::weak_ptr<HSFieldCellControllerDelegate>(self));
        // With three properties, only the controller at i = 2 is marked last.
        controller->setIsLastItem(i + 1 == properties.size());
        controller->cellViewDidLoad();
        controllers.push_back(controller);
    }
    // Stored before any cell is configured, so a call back into fieldControllers() during
    // configuration gets this list instead of building another.
    fieldControllers_ = std::move(controllers);
    for (std::size_t i = 0; i < properties.size(); ++i)
        configureCellController(*(*fieldControllers_)[i], ui::IndexPath(0, static_cast<long>(i)));
    return *fieldControllers_;
}

void HSFormController::configureCellController(HSFieldCellController& controller, const ui::IndexPath& indexPath) {
    std::string property = propertyForRowAtIndexPath(indexPath);
    const core::Dictionary& cleaned = form_->cleanedData();
    core::ErrorPtr error = form_->errorForProperty(property);
    controller.showError(error);
    // A value that did not clean is shown as it was given, so that the
    // person's input is never replaced by a blank.
    if (error && form_->data().contains(property))
        controller.configureForValue(form_->data()[property]);
    else
        controller.configureForValue(cleaned[property]);
}

std::string HSFormController::propertyForRowAtIndexPath(const ui::IndexPath& indexPath) const {
    auto properties = form_->properties();
    // A negative or too-large row gives an empty property name.
    return indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < properties.size() ? properties[indexPath.row]
                                                                                             : std::string();
}

core::Ref<HSField> HSFormController::fieldForRowAtIndexPath(const ui::IndexPath& indexPath) const {
    return form_->fieldForPropertyNamed(propertyForRowAtIndexPath(indexPath));
}

std::optional<ui::IndexPath> HSFormController::indexPathForProperty(std::string_view property) const {
    auto properties = form_->properties();
    auto found = std::find(properties.begin(), properties.end(), property);
    if (found == properties.end()) return std::nullopt;
    // For properties {"name", "email"}, "email" gives section 0, row 1.
    return ui::IndexPath(0, static_cast<long>(found - properties.begin()));
}

std::optional<ui::IndexPath> HSFormController::indexPathForFieldController(const HSFieldCellController& controller) {
    const auto& controllers = fieldControllers();
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        // Matched by identity: only the very controller object counts, not an equal one.
        if (controllers[i].get() == &controller) return ui::IndexPath(0, static_cast<long>(i));
    }
    return std::nullopt;
}

core::Ref<HSFieldCellController> HSFormController::fieldCellControllerForRowAtIndexPath(
    const std::optional<ui::IndexPath>& indexPath) {
    // Rejects a missing path, any section other than 0 and negative rows; a row past the end also
    // gives null.
    if (!indexPath || indexPath->section != 0 || indexPath->row < 0) return nullptr;
    const auto& controllers = fieldControllers();
    return static_cast<std::size_t>(indexPath->row) < controllers.size() ? controllers[indexPath->row] : nullptr;
}

void HSFormController::setEditedProperty(std::string_view property) {
    // An unknown property does nothing.
    if (auto controller = fieldCellControllerForRowAtIndexPath(indexPathForProperty(property)))
        controller->beginEditing();
}

std::optional<std::string> HSFormController::editedProperty() {
    auto responder = HSFindFirstResponder(*view());
    if (!responder) return std::nullopt;
    gfx::Rect bounds = responder->bounds();
    // The centre of the responder's own bounds, in table coordinates; a 200 × 30 field gives (100,
    // 15) before conversion.
    gfx::Point centre = responder->convertPointToView({bounds.size.width / 2, bounds.size.height / 2}, view_.get());
    auto indexPath = view_->indexPathForRowAtPoint(centre);
    if (!indexPath) return std::nullopt;
    return propertyForRowAtIndexPath(*indexPath);
}

void HSFormController::scrollToProperty(std::string_view property) {
    if (auto indexPath = indexPathForProperty(property))
        view()->scrollToRowAtIndexPath(*indexPath, ui::TableViewScrollPosition::Top, true);
}

void HSFormController::showErrors() {
    const auto& controllers = fieldControllers();
    auto properties = form_->properties();
    // Bounded by both counts in case they differ.
    for (std::size_t i = 0; i < controllers.size() && i < properties.size(); ++i)
        controllers[i]->showError(form_->errorForProperty(properties[i]));
}

core::Dictionary HSFormController::validateForm() {
    auto properties = form_->properties();
    // If no controllers have been built yet, the form is cleaned with the data it already holds.
    if (fieldControllers_) {
        for (std::size_t i = 0; i < fieldControllers_->size() && i < properties.size(); ++i) {
            core::Value value = (*fieldControllers_)[i]->value();
            // Nil values are skipped, so an empty cell does not erase a value already in the form.
            if (!value.isNil()) form_->setValueForFormProperty(value, properties[i]);
        }
    }
    core::Dictionary cleaned = form_->cleanedData();
    // Errors are shown after cleaning, so they match the state that the returned data came from.
    showErrors();
    return cleaned;
}

void HSFormController::reloadData() { view()->reloadData(); }

long HSFormController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(form_->properties().size());
}

core::Ref<ui::TableViewCell> HSFormController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto controller = fieldCellControllerForRowAtIndexPath(indexPath);
    // Reconfigured every time the table asks, so the cell shows current form data and errors.
    configureCellController(*controller, indexPath);
    return controller->view();
}

void HSFormController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Selection has no effect; the row is deselected at once.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void HSFormController::fieldCellControllerDidBeginEditing(HSFieldCellController& controller) {
    if (auto indexPath = indexPathForFieldController(controller))
        view()->scrollToRowAtIndexPath(*indexPath, ui::TableViewScrollPosition::Top, true);
}

void HSFormController::fieldCellControllerDidEndEditing(HSFieldCellController& controller) {
    auto indexPath = indexPathForFieldController(controller);
    if (!indexPath) return;
    auto& table = *view();
    std::optional<ui::IndexPath> next;
    // The next row in the same section, otherwise row 0 of the next section. Since only section 0
    // has controllers, the second case yields no controller.
    if (indexPath->row + 1 < table.numberOfRowsInSection(indexPath->section))
        next = ui::IndexPath(indexPath->section, indexPath->row + 1);
    else if (indexPath->section + 1 < table.numberOfSections())
        next = ui::IndexPath(indexPath->section + 1, 0);
    // With three rows, ending row 1 starts row 2; ending row 2 finds no next controller and falls
    // through.
    if (auto nextController = fieldCellControllerForRowAtIndexPath(next)) {
        nextController->beginEditing();
        return;
    }
    controller.endEditing();
    // The delegate is told only after the last field ends and only when the whole form is valid.
    if (form_->isValid()) {
        if (auto delegate = delegate_.lock()) delegate->formControllerDidValidateForm(*this, *form_);
    }
}

void HSFormController::fieldCellControllerDidChangeValue(HSFieldCellController& controller, const core::Value& value) {
    auto indexPath = indexPathForFieldController(controller);
    if (!indexPath) return;
    std::string property = propertyForRowAtIndexPath(*indexPath);
    // Each committed value goes into the form at once, and that property's error is refreshed
    // right away.
    form_->setValueForFormProperty(value, property);
    controller.showError(form_->errorForProperty(property));
}
