#pragma once
// Drives one table view from section descriptions: it is the table's data
// source and delegate, asks its own data source (a screen) for one
// DODSectionDescriptionProtocol per section, and answers every question of
// the table from them. Cells are made and kept by cell controllers: the
// section's cellControllerClass, else the registry's class for the row's
// object, else DODCellController. Sections are cached until reloadData; a
// content-change notification from a held section reloads the table.
//
// Made through make() (the table holds it weakly). Main thread only.
#include "platform/core/objects/Class.h"
#include "platform/core/threads/ThreadChecker.h"
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "libs/tablekit/DODCellController.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/lists/TableView.h"

class DODTableViewController : public core::Object, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CORE_OBJECT(DODTableViewController)

public:
    // The largest row in the cell-layout height mode.
    static constexpr double MaximumCellLayoutHeight = 2009.0;

    static core::Ref<DODTableViewController> make(ui::TableViewStyle style = ui::TableViewStyle::Plain);
    // Adopts the table (null gives null) and becomes its data source and delegate.
    static core::Ref<DODTableViewController> makeWithTableView(core::Ref<ui::TableView> tableView);
    ~DODTableViewController() override;

    const core::Ref<ui::TableView>& view();
    void setView(core::Ref<ui::TableView> tableView);
    long numberOfSections() const { return numberOfSections_; }
    void setNumberOfSections(long count);
    void setDataSource(std::weak_ptr<DODTableViewControllerDataSource> dataSource) {
        dataSource_ = std::move(dataSource);
    }
    bool usesCellHeightFromCellLayout() const { return usesCellHeightFromCellLayout_; }
    void setUsesCellHeightFromCellLayout(bool uses) { usesCellHeightFromCellLayout_ = uses; }
    const std::vector<core::Ref<DODCellController>>& cellControllers() const { return cellControllers_; }

    void reloadData();
    // Runs `change` (new content for the sections' array controllers, say)
    // while the table holds no section, so that no content change reloads
    // the table on its own, then reloads it once.
    void reloadDataAfter(const std::function<void()>& change);
    void reloadSections(const std::set<long>& sections, ui::TableViewRowAnimation animation);
    void reloadSection(long section, ui::TableViewRowAnimation animation) { reloadSections({section}, animation); }
    void removeCachedDataForSectionAtIndex(long section);
    void reloadObject(const core::Value& object, long section, ui::TableViewRowAnimation animation);

    std::vector<core::Ref<DODSectionDescriptionProtocol>> sections();
    core::Ref<DODSectionDescriptionProtocol> descriptionForSectionAtIndex(long index);
    const core::Array* resultsForSectionAtIndex(long index);
    core::Value objectForRowAtIndexPath(const ui::IndexPath& indexPath);
    std::optional<ui::IndexPath> indexPathForManagedObject(const core::Value& object);
    core::Ref<DODCellController> cellControllerForRowAtIndexPath(const ui::IndexPath& indexPath);
    core::Ref<DODCellController> cellControllerForCell(const ui::TableViewCell* cell) const;
    void configureCell(ui::TableViewCell& cell, const ui::IndexPath& indexPath);

    // Table data source and delegate.
    long numberOfSectionsInTableView(ui::TableView& tableView) override { return numberOfSections_; }
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    core::Ref<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                       const ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, long section) override;
    core::Ref<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, long section) override;
    core::Ref<ui::View> viewForFooterInSection(ui::TableView& tableView, long section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& tableView, long section) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // The keyboard on the last row: when it is a section's extra cell (a
    // "more" row that loads the next page), it is opened as a tap does.
    void keyboardDidReachLastRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<bool> canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;

protected:
    DODTableViewController() = default;
    // What make() and makeWithTableView() do to a new controller (a
    // subclass's too): the style, the watch on the sections' content and,
    // given a table, its adoption.
    static void setUp(const core::Ref<DODTableViewController>& controller, ui::TableViewStyle style,
                      core::Ref<ui::TableView> tableView);

private:
    void attach(ui::TableView& tableView);
    const std::vector<core::Ref<DODSectionDescriptionProtocol>>* sectionDescriptions();
    core::Ref<DODSectionDescriptionProtocol> askDataSource(long index);
    core::Ref<DODCellController> makeCellController(const core::Ref<DODSectionDescriptionProtocol>& section,
                                                    const core::Value& object);
    void checkRow(const ui::IndexPath& indexPath, std::size_t rows);
    double measureRow(ui::TableView& tableView, const ui::IndexPath& indexPath);

    core::Ref<ui::TableView> view_;
    ui::TableViewStyle style_ = ui::TableViewStyle::Plain;
    long numberOfSections_ = 1;
    std::weak_ptr<DODTableViewControllerDataSource> dataSource_;
    std::optional<std::vector<core::Ref<DODSectionDescriptionProtocol>>> sectionDescriptions_;
    std::vector<core::Ref<DODCellController>> cellControllers_;
    std::map<const ui::TableViewCell*, DODCellController*> controllerByCell_;
    // One measuring controller per section identifier and controller class,
    // reused for every height question of the cell-layout mode.
    std::map<std::string, core::Ref<DODCellController>> measuringControllers_;
    bool usesCellHeightFromCellLayout_ = false;
    core::NotificationCenter::Token contentChange_;
    // Main thread only (checked at the entry points, not per row).
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};
