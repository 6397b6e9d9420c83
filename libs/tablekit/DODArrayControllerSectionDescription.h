/*
 * Declares the array-backed section. Most protocol answers just return a public field the client
 * sets (title, rowHeight, editable, controllerClass, cells, handlers); row counting, selection,
 * deletion and observation live in the out-of-line methods. The controller sits behind a private
 * reference and changes only through setArrayController, which moves the observation along with
 * it. startObservingArrangedObjects and stopObservingArrangedObjects are public and may be called
 * repeatedly or in either order, because observingArrangedObjects_ turns the extra calls into
 * no-ops.
 */
#pragma once
// A section over the arranged objects of an HSArrayController, followed by
// optional ready-made extra cells. It observes the arranged objects and
// posts DODSectionDescriptionProtocol::ContentDidChangeNotification on every
// real change (an equal array set again posts nothing), on which the table
// view controller showing it reloads.
#include "platform/core/objects/Class.h"
#include <functional>

#include "libs/controllers/HSArrayController.h"
#include "libs/tablekit/DODSectionDescriptionProtocol.h"

class DODArrayControllerSectionDescription : public DODSectionDescriptionProtocol {
    CORE_OBJECT(DODArrayControllerSectionDescription)

public:
    static core::Ref<DODArrayControllerSectionDescription> make(core::Ref<HSArrayController> arrayController);
    ~DODArrayControllerSectionDescription() override;

    const core::Ref<HSArrayController>& arrayController() const { return arrayController_; }
    void setArrayController(core::Ref<HSArrayController> arrayController);
    void startObservingArrangedObjects();
    void stopObservingArrangedObjects();

    // Setting this handler is enough to make canSelectObjects answer true.
    std::function<void(const core::Value&)> objectSelectedHandler;
    // Receives the index within cells, not the table row.
    std::function<void(std::size_t)> extraCellHandler;
    // Given each cell controller made for the section's rows, before its
    // cell loads (didMakeCellController).
    std::function<void(DODCellController&)> cellControllerMadeHandler;
    // Answered for every row by canEditObjectAtIndex, whatever the index.
    bool editable = false;
    bool automaticallyUpdatesSelection = true;
    bool preserveSelectionFlag = false;
    std::optional<std::string> title;
    const core::Class* controllerClass = nullptr;
    std::vector<core::Ref<ui::TableViewCell>> cells;
    // Always handed to the table as a value, -1 included, since heightForSectionRows never answers
    // nullopt.
    double rowHeight = -1.0;
    core::Dictionary userInfo;

    std::optional<std::string> sectionTitle() const override { return title; }
    std::string sectionIdentifier() override { return identifier_; }
    // Replaces the address-based identifier that make set; the new value also becomes the reuse
    // identifier of the cells loaded for this section.
    void setSectionIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    std::size_t numberOfRows() override;
    std::optional<bool> canSelectObjects() const override { return static_cast<bool>(objectSelectedHandler); }
    bool answersDidSelectObjectAtIndex() const override { return true; }
    void didSelectObjectAtIndex(std::size_t index) override;
    const core::Array* objectsInSection() override;
    std::optional<double> heightForSectionRows() override { return rowHeight; }
    std::optional<bool> preserveSelection() const override { return preserveSelectionFlag; }
    bool answersCommitDeletion() const override { return true; }
    void commitDeletionForObjectAtIndex(std::size_t index) override;
    std::optional<bool> canEditObjectAtIndex(std::size_t index) override { return editable; }
    const core::Class* cellControllerClass() const override { return controllerClass; }
    void didMakeCellController(DODCellController& controller) override {
        if (cellControllerMadeHandler) cellControllerMadeHandler(controller);
    }
    // Returns a copy of cells.
    std::vector<core::Ref<ui::TableViewCell>> extraCells() const override { return cells; }

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

private:
    core::Ref<HSArrayController> arrayController_;
    std::string identifier_;
    // True only between a performed addObserver and the matching removeObserver.
    bool observingArrangedObjects_ = false;
};
