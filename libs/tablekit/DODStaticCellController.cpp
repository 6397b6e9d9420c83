/*
 * Registers DODStaticCellController as the cell controller for DODStaticCellDescription objects,
 * through a class function the registry can ask. It also builds the controller's cell and fills it
 * from a description. The cell's reuse identifier is the section's identifier, which is the same
 * key the table uses when it dequeues. Because of that, a cell made here can come back to a later
 * row of the same section.
 */
#include "libs/tablekit/DODStaticCellController.h"

#include "libs/tablekit/DODCellControllerRegistration.h"
#include "libs/tablekit/DODStaticCellDescription.h"
#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(DODStaticCellDescription, core::Object)
CORE_DEFINE_CLASS(DODStaticCellController, DODCellController, [](core::ClassBuilder<DODStaticCellController>& c) {
    // The argument is the name of the class asked, so that a subclass that
    // inherits this function registers itself.
    c.classFunction("preferedMappedObjects", [](const core::Value& className) {
        // A non-string argument falls back to the base name. Called as "MyStaticCell" from a
        // subclass, it registers MyStaticCell for DODStaticCellDescription.
        std::string name = className.isString() ? className.string() : std::string("DODStaticCellController");
        return core::Value(
            core::Array{core::Value(DODCellControllerRegistration::make(name, "DODStaticCellDescription"))});
    });
});

void DODStaticCellController::loadCell() {
    // With no section description the identifier is empty, so the table's dequeue by section
    // identifier never hands this cell back.
    setCell(std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                sectionDescription() ? sectionDescription()->sectionIdentifier() : ""));
}

void DODStaticCellController::configureForObject(const core::Value& object) {
    auto description = object.objectAs<DODStaticCellDescription>();
    // An object of any other class leaves the cell exactly as its previous configuration set it.
    if (!description) return;
    const auto& cell = this->cell();
    cell->setAccessoryType(description->accessoryType);
    cell->textLabel()->setText(description->title);
    // Only a cell style with a detail label shows the subtitle; otherwise the subtitle is skipped
    // without error.
    if (cell->detailTextLabel()) cell->detailTextLabel()->setText(description->subtitle);
    cell->imageView()->setImage(description->image);
}
