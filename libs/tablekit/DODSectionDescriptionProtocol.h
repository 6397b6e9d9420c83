#pragma once
// What one table section answers to DODTableViewController: a title, an
// identifier (also the reuse identifier of its cells) and a row count, plus
// optional answers. An optional answer that is "not answered" (nullopt, a
// null class, false from answersX) makes the table controller use its
// default for that question.
//
// For a section that answers objectsInSection, numberOfRows is the number of
// those objects plus the number of its extra cells; every row that is not an
// extra cell shows the object at the row's position.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/threads/ThreadChecker.h"
#include "platform/ui/lists/TableViewCell.h"

class DODCellController;

class DODSectionDescriptionProtocol : public core::Object {
    CORE_OBJECT(DODSectionDescriptionProtocol)

public:
    // The notification a section posts when its content changed for real.
    static constexpr const char* ContentDidChangeNotification =
        "rez.azivizivuvuzav.DODSectionDescriptionContentDidChangeNotification";

    virtual std::optional<std::string> sectionTitle() const { return std::nullopt; }
    virtual std::string sectionIdentifier() = 0;
    virtual std::size_t numberOfRows() = 0;

    virtual std::optional<bool> canSelectObjects() const { return std::nullopt; }
    virtual bool answersDidSelectObjectAtIndex() const { return false; }
    virtual void didSelectObjectAtIndex(std::size_t index) {}
    // The row objects; row i shows element i. The section keeps the array
    // (nothing is copied): it stays valid until the section's content
    // changes. Null when the section answers rows without objects.
    virtual const core::Array* objectsInSection() { return nullptr; }
    virtual void clearCachedData() {}
    virtual core::Ref<ui::View> sectionHeaderView() { return nullptr; }
    virtual core::Ref<ui::View> sectionFooterView() { return nullptr; }
    virtual std::optional<double> heightForSectionHeaderView() { return std::nullopt; }
    virtual std::optional<double> heightForSectionFooterView() { return std::nullopt; }
    // A negative value means the table's own row height.
    virtual std::optional<double> heightForSectionRows() { return std::nullopt; }
    virtual std::optional<double> heightForRowAtIndex(std::size_t index) { return std::nullopt; }
    virtual std::optional<bool> preserveSelection() const { return std::nullopt; }
    // Its presence makes rows deletable.
    virtual bool answersCommitDeletion() const { return false; }
    virtual void commitDeletionForObjectAtIndex(std::size_t index) {}
    virtual std::optional<bool> canEditObjectAtIndex(std::size_t index) { return std::nullopt; }
    virtual const core::Class* cellControllerClass() const { return nullptr; }
    // Each cell controller the table makes for the section's rows (those it
    // shows and those it measures), before its cell loads: where the screen
    // that describes the section hands its rows their collaborators.
    virtual void didMakeCellController(DODCellController& controller) {}
    // Ready-made cells shown as the last rows of the section.
    virtual std::vector<core::Ref<ui::TableViewCell>> extraCells() const { return {}; }

protected:
    // Section descriptions live on the main thread, with their table; the
    // members that change them or answer a selection check it.
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};
