#pragma once
// Loads one table cell, prepares it once, shows an object in it and clears
// it before reuse. The cell comes from the interface file named after the
// controller's class (its `cell` outlet), looked for in the class's bundle
// and then in each resource bundle of the main bundle; without one, a
// standard subtitle cell. Either way its reuse identifier is the section's
// identifier, so the table hands it back only within that section.
//
// Subclasses register the model classes they show through the class
// function "preferedMappedObjects" (an array of DODCellControllerRegistration);
// see DODCellControllerRegistry.
#include "platform/core/objects/Class.h"
#include "platform/core/threads/ThreadChecker.h"
#include <optional>
#include <string>
#include <vector>

#include "libs/tablekit/DODSectionDescriptionProtocol.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/lists/TableViewCell.h"

class HSObjectController;

class DODCellController : public core::Object {
    CORE_OBJECT(DODCellController)

public:
    DODCellController() = default;
    ~DODCellController() override;

    // The first call made on a new controller.
    void initWithSectionDescription(core::Ref<DODSectionDescriptionProtocol> sectionDescription);

    // Loads the cell (loadCell, then cellDidLoad) on first use.
    const core::Ref<ui::TableViewCell>& cell();
    bool isCellLoaded() const { return cell_ != nullptr; }
    // Read/write for interface files (the `cell` outlet).
    core::Ref<ui::TableViewCell> loadedCell() const { return cell_; }
    void setCell(core::Ref<ui::TableViewCell> cell) { cell_ = std::move(cell); }
    const core::Ref<DODSectionDescriptionProtocol>& sectionDescription() const { return sectionDescription_; }
    const std::vector<core::Ref<core::Object>>& nibTopLevelObjects() const { return nibTopLevelObjects_; }

    bool isFirstRowInSection() const { return isFirstRowInSection_; }
    void setIsFirstRowInSection(bool first) { isFirstRowInSection_ = first; }
    bool isLastRowInSection() const { return isLastRowInSection_; }
    void setIsLastRowInSection(bool last) { isLastRowInSection_ = last; }

    // The interface file's name: the class's own name unless a subclass names
    // another. A file named here that exists nowhere is logged once per load
    // and the standard cell is made instead.
    virtual std::string nibName() const { return className(); }
    // The bundle that holds the class, searched first: the main bundle,
    // unless a class ships in a bundle of its own.
    virtual std::shared_ptr<core::Bundle> classBundle() const { return core::Bundle::mainBundle(); }

    // Hooks.
    virtual void loadCell();
    virtual void cellDidLoad();
    virtual void configureForObject(const core::Value& object);
    virtual void prepareForReuse();

    // The row's object as the content of an object controller, made on
    // first use, for the cell's views to bind to or read.
    const core::Ref<HSObjectController>& objectController();
    // The object controller once made, else null (reading makes none).
    HSObjectController* madeObjectController() const { return objectController_.get(); }

    // The bundles an interface file is looked for in, in order: `first` (the
    // one holding the class), then the main bundle's resource bundles.
    static std::vector<std::shared_ptr<core::Bundle>> searchBundles(
        std::shared_ptr<core::Bundle> first = core::Bundle::mainBundle());

protected:
    // Draws the loaded cell's layer once into a picture at the main
    // screen's scale, kept while the rows scroll (none without a screen).
    void rasterizeCell();
    // The opening of most rows' cellDidLoad: the loaded cell rasterised
    // (rasterizeCell), with the given selection style, no accessory and,
    // when given, the background colour. Answers the cell, null when none
    // could be loaded (the caller then leaves the rest undone).
    const core::Ref<ui::TableViewCell>& styleLoadedCell(ui::TableViewCellSelectionStyle selection,
                                                        std::optional<gfx::Color> background = std::nullopt);

private:
    core::Ref<ui::TableViewCell> cell_;
    core::Ref<HSObjectController> objectController_;
    core::Ref<DODSectionDescriptionProtocol> sectionDescription_;
    std::vector<core::Ref<core::Object>> nibTopLevelObjects_;
    bool isFirstRowInSection_ = false;
    bool isLastRowInSection_ = false;
    // Main thread only (checked at the entry points, not per row).
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};
