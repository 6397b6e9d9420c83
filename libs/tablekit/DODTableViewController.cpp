/*
 * Maps every table question to the cached section descriptions, which are built all at once from
 * the data source on first need. Cells come from cell controllers that cellControllers_ owns;
 * controllerByCell_ finds a dequeued cell's controller again. measuringControllers_ holds separate
 * controllers used only for height measurement. reloadData drops all of these caches together. The
 * content-change observer reloads the table only while sections are cached.
 */
#include "libs/tablekit/DODTableViewController.h"

#include <algorithm>
#include <limits>

#include "libs/tablekit/DODCellControllerRegistry.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(DODTableViewController, core::Object)

core::Ref<DODTableViewController> DODTableViewController::make(ui::TableViewStyle style) {
    // The constructor is protected, so the controller is built here. It is wrapped in a Ref before
    // setUp, because setUp takes a weak pointer from that Ref and attach needs shared ownership.
    core::Ref<DODTableViewController> controller(new DODTableViewController());
    setUp(controller, style, nullptr);
    return controller;
}

void DODTableViewController::setUp(const core::Ref<DODTableViewController>& controller, ui::TableViewStyle style,
                                   core::Ref<ui::TableView> tableView) {
    controller->style_ = style;
    // Captured weakly so the notification center's block does not keep the controller alive. A
    // note that arrives after destruction does nothing.
    std::weak_ptr<DODTableViewController> weak = controller;
    controller->contentChange_ = core::NotificationCenter::defaultCenter().addObserver(
        DODSectionDescriptionProtocol::ContentDidChangeNotification, nullptr, [weak](const core::Notification& note) {
            auto self = weak.lock();
            // Only the sections already held are searched; nothing is built.
            if (!self || !self->sectionDescriptions_ || !self->view_) return;
            for (const auto& section : *self->sectionDescriptions_) {
                // Matches by identity of the posting object, so notes from sections of other
                // tables are ignored.
                if (section.get() == note.object) {
                    self->view_->reloadData();
                    return;
                }
            }
        });
    if (tableView) {
        controller->view_ = tableView;
        // The table view is stored before attach, so view() returns it and no second table is
        // made.
        controller->attach(*tableView);
    }
}

core::Ref<DODTableViewController> DODTableViewController::makeWithTableView(core::Ref<ui::TableView> tableView) {
    // A null table returns before any observer is registered.
    if (!tableView) return nullptr;
    core::Ref<DODTableViewController> controller(new DODTableViewController());
    // The style is read before tableView is moved into setUp.
    auto style = tableView->style();
    setUp(controller, style, std::move(tableView));
    return controller;
}

DODTableViewController::~DODTableViewController() {
    // Removes the registration made in setUp, so the center no longer holds the block.
    core::NotificationCenter::defaultCenter().removeObserver(contentChange_);
}

void DODTableViewController::attach(ui::TableView& tableView) {
    CORE_CHECK_THREAD(threadChecker_);
    // The table gets only weak pointers, so something else must keep the controller alive or the
    // table loses its data source.
    auto self = std::static_pointer_cast<DODTableViewController>(ref());
    tableView.setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView.setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
}

const core::Ref<ui::TableView>& DODTableViewController::view() {
    if (!view_) {
        // Made lazily with an empty frame and the stored style. Flexible width and height let it
        // follow its superview's size.
        view_ = std::make_shared<ui::TableView>(gfx::Rect{}, style_);
        attach(*view_);
        view_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    }
    return view_;
}

void DODTableViewController::setView(core::Ref<ui::TableView> tableView) {
    CORE_CHECK_THREAD(threadChecker_);
    // Giving the same table again keeps it attached.
    if (tableView == view_) return;
    if (view_) {
        // The old table is detached so it no longer calls into this controller.
        view_->setDataSource({});
        view_->setDelegate({});
    }
    view_ = std::move(tableView);
}

void DODTableViewController::setNumberOfSections(long count) {
    CORE_CHECK_THREAD(threadChecker_);
    // An unchanged count skips the reload.
    if (count == numberOfSections_) return;
    numberOfSections_ = count;
    reloadData();
}

void DODTableViewController::reloadData() {
    CORE_CHECK_THREAD(threadChecker_);
    // After this, sections are asked again on the next question. A cell the table dequeues later
    // has no entry in controllerByCell_, so cellForRowAtIndexPath drops it and makes a new
    // controller.
    sectionDescriptions_.reset();
    cellControllers_.clear();
    controllerByCell_.clear();
    measuringControllers_.clear();
    if (view_) view_->reloadData();
}

void DODTableViewController::reloadDataAfter(const std::function<void()>& change) {
    CORE_CHECK_THREAD(threadChecker_);
    // A section's content notice finds no section held and reloads nothing.
    sectionDescriptions_.reset();
    if (change) change();
    // Notes posted inside change found no cached section. This single reload then rebuilds
    // everything.
    reloadData();
}

core::Ref<DODSectionDescriptionProtocol> DODTableViewController::askDataSource(long index) {
    auto dataSource = dataSource_.lock();
    // With no data source, or a null answer, the assert stops the run.
    auto section = dataSource ? dataSource->sectionDescriptionAtIndex(*this, index) : nullptr;
    CORE_ASSERT(section != nullptr, "dataSource should provide a non nil description");
    return section;
}

const std::vector<core::Ref<DODSectionDescriptionProtocol>>* DODTableViewController::sectionDescriptions() {
    // The pointer refers into the optional and stays valid until the next reset by reloadData or
    // reloadDataAfter.
    if (sectionDescriptions_) return &*sectionDescriptions_;
    // With no data source the result is null and nothing is cached, so a data source set later is
    // still asked. Callers treat null as no sections: zero rows, zero header heights.
    if (dataSource_.expired()) return nullptr;
    std::vector<core::Ref<DODSectionDescriptionProtocol>> sections;
    // Every section is asked at once; a count of zero or less gives an empty vector.
    for (long i = 0; i < numberOfSections_; ++i) sections.push_back(askDataSource(i));
    sectionDescriptions_ = std::move(sections);
    return &*sectionDescriptions_;
}

std::vector<core::Ref<DODSectionDescriptionProtocol>> DODTableViewController::sections() {
    CORE_CHECK_THREAD(threadChecker_);
    auto* sections = sectionDescriptions();
    // Returns a copy, so the caller's vector survives a later reload.
    return sections ? *sections : std::vector<core::Ref<DODSectionDescriptionProtocol>>{};
}

core::Ref<DODSectionDescriptionProtocol> DODTableViewController::descriptionForSectionAtIndex(long index) {
    CORE_CHECK_THREAD(threadChecker_);
    auto* sections = sectionDescriptions();
    if (!sections) return nullptr;
    // With sections available, an index outside them stops with a message rather than reading past
    // the vector.
    CORE_ASSERT(index >= 0 && static_cast<std::size_t>(index) < sections->size(),
                "section %ld out of range: the table has %zu sections", index, sections->size());
    return (*sections)[index];
}

const core::Array* DODTableViewController::resultsForSectionAtIndex(long index) {
    auto section = descriptionForSectionAtIndex(index);
    return section ? section->objectsInSection() : nullptr;
}

core::Value DODTableViewController::objectForRowAtIndexPath(const ui::IndexPath& indexPath) {
    auto results = resultsForSectionAtIndex(indexPath.section);
    // A section without an objects array yields an empty Value.
    if (!results) return {};
    // A section that counts more rows than it has objects and extra cells
    // breaks its protocol: stop with a message rather than read past the array.
    CORE_ASSERT(indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < results->size(),
                "row %ld of section %ld has no object: the section has %zu objects", indexPath.row, indexPath.section,
                results->size());
    return (*results)[indexPath.row];
}

std::optional<ui::IndexPath> DODTableViewController::indexPathForManagedObject(const core::Value& object) {
    CORE_CHECK_THREAD(threadChecker_);
    auto* sections = sectionDescriptions();
    if (!sections) return std::nullopt;
    for (std::size_t s = 0; s < sections->size(); ++s) {
        auto results = (*sections)[s]->objectsInSection();
        if (!results) continue;
        // Compares by Value equality and returns the first match: the lowest section first, then
        // the lowest row in it.
        auto found = std::find(results->begin(), results->end(), object);
        if (found != results->end())
            return ui::IndexPath(static_cast<long>(s), static_cast<long>(found - results->begin()));
    }
    return std::nullopt;
}

core::Ref<DODCellController> DODTableViewController::cellControllerForRowAtIndexPath(const ui::IndexPath& indexPath) {
    if (!view_) return nullptr;
    // Null when the table has no cell for that path, or the cell has no controller (an extra cell,
    // say).
    auto cell = view_->cellForRowAtIndexPath(indexPath);
    return cell ? cellControllerForCell(cell.get()) : nullptr;
}

core::Ref<DODCellController> DODTableViewController::cellControllerForCell(const ui::TableViewCell* cell) const {
    // The map holds raw pointers. The controllers are owned by cellControllers_, and their entries
    // are removed together with them in reloadData and removeCachedDataForSectionAtIndex.
    auto found = controllerByCell_.find(cell);
    return found == controllerByCell_.end() ? nullptr
                                            : std::static_pointer_cast<DODCellController>(found->second->ref());
}

void DODTableViewController::configureCell(ui::TableViewCell& cell, const ui::IndexPath& indexPath) {
    // A cell without a controller is left untouched.
    if (auto controller = cellControllerForCell(&cell))
        controller->configureForObject(objectForRowAtIndexPath(indexPath));
}

long DODTableViewController::numberOfRowsInSection(ui::TableView& tableView, long section) {
    if (!sectionDescriptions()) return 0;
    // The count includes the section's extra cells.
    return static_cast<long>(descriptionForSectionAtIndex(section)->numberOfRows());
}

void DODTableViewController::checkRow(const ui::IndexPath& indexPath, std::size_t rows) {
    CORE_ASSERT(indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < rows,
                "row %ld out of range: section %ld has %zu rows", indexPath.row, indexPath.section, rows);
}

core::Ref<DODCellController> DODTableViewController::makeCellController(
    const core::Ref<DODSectionDescriptionProtocol>& section, const core::Value& object) {
    const core::Class* cls = section->cellControllerClass();
    if (!cls) cls = DODCellControllerRegistry::sharedRegistry()->cellControllerClassForObject(object);
    // Order of choice: the section's class, else the registry's class for the object, else the
    // base. A class that is not a DODCellController subclass is replaced by the base.
    if (!cls || !cls->isSubclassOf(DODCellController::staticClass())) cls = &DODCellController::staticClass();
    auto controller = std::dynamic_pointer_cast<DODCellController>(cls->instantiate());
    CORE_ASSERT(controller != nullptr, "nil cell controller (unexpected");
    // Bound to its section before the hook, so didMakeCellController sees a controller that
    // already knows its section.
    controller->initWithSectionDescription(section);
    section->didMakeCellController(*controller);
    return controller;
}

core::Ref<ui::TableViewCell> DODTableViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    auto section = descriptionForSectionAtIndex(indexPath.section);
    CORE_ASSERT(section != nullptr, "no section description for section %ld", indexPath.section);
    const std::size_t rows = section->numberOfRows();
    checkRow(indexPath, rows);
    auto extras = section->extraCells();
    if (!extras.empty()) {
        // Extra cells take the last extras.size() rows. With 5 rows and 2 extras, k = row - 3: row
        // 3 gives extras[0], row 4 gives extras[1], and row 2 gives -1 and shows object 2.
        long k = indexPath.row - static_cast<long>(rows - extras.size());
        if (k >= 0) return extras[k];
    }
    core::Ref<DODCellController> controller;
    // Dequeued by section identifier. A dequeued cell with no known controller is discarded and a
    // new controller with its own cell is made.
    if (auto dequeued = tableView.dequeueReusableCellWithIdentifier(section->sectionIdentifier())) {
        controller = cellControllerForCell(dequeued.get());
        if (controller) controller->prepareForReuse();
    }
    const core::Value object = objectForRowAtIndexPath(indexPath);
    if (!controller) {
        controller = makeCellController(section, object);
        // cellControllers_ keeps the controller alive. The map entry keyed by its cell lets a
        // later dequeue find it.
        cellControllers_.push_back(controller);
        CORE_ASSERT(controller->cell() != nullptr, "nil cell");
        controllerByCell_[controller->cell().get()] = controller.get();
    }
    controller->setIsFirstRowInSection(indexPath.row == 0);
    // "Last" counts extra cells: with 5 rows and 2 extras, object row 2 is not marked last.
    controller->setIsLastRowInSection(static_cast<std::size_t>(indexPath.row) == rows - 1);
    // Configured after the position flags, so configureForObject can read them.
    controller->configureForObject(object);
    return controller->cell();
}

std::optional<std::string> DODTableViewController::titleForHeaderInSection(ui::TableView&, long section) {
    if (!sectionDescriptions()) return std::nullopt;
    return descriptionForSectionAtIndex(section)->sectionTitle();
}

core::Ref<ui::View> DODTableViewController::viewForHeaderInSection(ui::TableView&, long section) {
    if (!sectionDescriptions()) return nullptr;
    // The section's own view wins; the data source is asked only when the section gives none.
    if (auto view = descriptionForSectionAtIndex(section)->sectionHeaderView()) return view;
    auto dataSource = dataSource_.lock();
    return dataSource ? dataSource->viewForHeaderInSection(*this, section) : nullptr;
}

std::optional<double> DODTableViewController::heightForHeaderInSection(ui::TableView& tableView, long section) {
    if (!sectionDescriptions()) return 0.0;
    if (auto height = descriptionForSectionAtIndex(section)->heightForSectionHeaderView()) return height;
    auto view = viewForHeaderInSection(tableView, section);
    // Without an answered height, the header view's frame height is used, else 0.
    return view ? view->frame().size.height : 0.0;
}

core::Ref<ui::View> DODTableViewController::viewForFooterInSection(ui::TableView&, long section) {
    if (!sectionDescriptions()) return nullptr;
    if (auto view = descriptionForSectionAtIndex(section)->sectionFooterView()) return view;
    auto dataSource = dataSource_.lock();
    return dataSource ? dataSource->viewForFooterInSection(*this, section) : nullptr;
}

std::optional<double> DODTableViewController::heightForFooterInSection(ui::TableView& tableView, long section) {
    if (!sectionDescriptions()) return 0.0;
    if (auto height = descriptionForSectionAtIndex(section)->heightForSectionFooterView()) return height;
    auto view = viewForFooterInSection(tableView, section);
    // Same fallback as the header: the footer view's frame height, else 0.
    return view ? view->frame().size.height : 0.0;
}

double DODTableViewController::measureRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto section = descriptionForSectionAtIndex(indexPath.section);
    const std::size_t rows = section->numberOfRows();
    checkRow(indexPath, rows);
    core::Ref<ui::TableViewCell> cell;
    auto extras = section->extraCells();
    // With no extras k equals row - rows, which is negative for any valid row; it is read only
    // when extras exist.
    long k = indexPath.row - static_cast<long>(rows - extras.size());
    if (!extras.empty() && k >= 0) {
        cell = extras[k];
    } else {
        // Measuring uses one controller per section and controller class,
        // configured again for each row, instead of a new cell and controller
        // per question that would pile up until the next reload.
        const core::Value object = objectForRowAtIndexPath(indexPath);
        const core::Class* cls = section->cellControllerClass();
        if (!cls) cls = DODCellControllerRegistry::sharedRegistry()->cellControllerClassForObject(object);
        // Section identifier S and class C give the key "S\nC". When neither the section nor the
        // registry names a class, the name part is empty and makeCellController uses the base
        // class.
        std::string key = section->sectionIdentifier() + "\n" + (cls ? cls->name() : std::string());
        // operator[] inserts an empty Ref on first use, which the next step fills.
        auto& controller = measuringControllers_[key];
        if (!controller)
            controller = makeCellController(section, object);
        else
            controller->prepareForReuse();
        controller->setIsFirstRowInSection(indexPath.row == 0);
        controller->setIsLastRowInSection(static_cast<std::size_t>(indexPath.row) == rows - 1);
        controller->configureForObject(object);
        cell = controller->cell();
    }
    if (!cell) return 0;
    // Float max stands for an unbounded height. A cell that answers that much or more is treated
    // as having no height of its own, and the table's rowHeight is used instead.
    const double largest = std::numeric_limits<float>::max();
    double height = cell->sizeThatFits({tableView.frame().size.width, largest}).height;
    if (height >= largest) height = tableView.rowHeight();
    // Capped: a cell that measures 3000 gives MaximumCellLayoutHeight, 2009.
    return std::min(height, MaximumCellLayoutHeight);
}

std::optional<double> DODTableViewController::heightForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
    auto* sections = sectionDescriptions();
    // With no sections, the table's own row height is used.
    if (!sections) return tableView.rowHeight();
    // The cell-layout mode ignores every height the section would answer.
    if (usesCellHeightFromCellLayout_) return measureRow(tableView, indexPath);
    // Asked for every row of a reload: the section is borrowed, not copied.
    CORE_ASSERT(indexPath.section >= 0 && static_cast<std::size_t>(indexPath.section) < sections->size(),
                "section %ld out of range: the table has %zu sections", indexPath.section, sections->size());
    const auto& section = (*sections)[static_cast<std::size_t>(indexPath.section)];
    // The per-row answer first, then the section-wide height if it is not negative, else the
    // table's row height. A section answering -1 gets rowHeight.
    if (auto height = section->heightForRowAtIndex(static_cast<std::size_t>(indexPath.row))) return height;
    if (auto height = section->heightForSectionRows(); height && *height >= 0) return height;
    return tableView.rowHeight();
}

void DODTableViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    CORE_CHECK_THREAD(threadChecker_);
    auto section = descriptionForSectionAtIndex(indexPath.section);
    if (!section) return;
    // The check uses the full row count, so a tap on an extra cell reaches the section with an
    // index at or past its object count.
    checkRow(indexPath, section->numberOfRows());
    if (section->answersDidSelectObjectAtIndex())
        section->didSelectObjectAtIndex(static_cast<std::size_t>(indexPath.row));
    // When the section does not answer preserveSelection, the row is deselected with animation.
    if (!section->preserveSelection().value_or(false)) tableView.deselectRowAtIndexPath(indexPath, true);
}

void DODTableViewController::keyboardDidReachLastRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    CORE_CHECK_THREAD(threadChecker_);
    auto section = descriptionForSectionAtIndex(indexPath.section);
    // Only sections that answer selection and have extra cells take part.
    if (!section || !section->answersDidSelectObjectAtIndex() || section->extraCells().empty()) return;
    auto objects = section->objectsInSection();
    std::size_t count = objects ? objects->size() : 0;
    // The row must be an extra-cell row. With 3 objects and 5 rows, only rows 3 and 4 pass.
    if (indexPath.row < static_cast<long>(count) || indexPath.row >= static_cast<long>(section->numberOfRows())) return;
    didSelectRowAtIndexPath(tableView, indexPath);
}

std::optional<bool> DODTableViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto section = descriptionForSectionAtIndex(indexPath.section);
    // Without a deletion handler no row is editable.
    if (!section || !section->answersCommitDeletion()) return false;
    // An extra cell has no object behind it to delete.
    auto results = section->objectsInSection();
    if (results && indexPath.row >= static_cast<long>(results->size())) return false;
    // A section that does not answer canEditObjectAtIndex gets false.
    return section->canEditObjectAtIndex(static_cast<std::size_t>(indexPath.row)).value_or(false);
}

void DODTableViewController::commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                const ui::IndexPath& indexPath) {
    CORE_CHECK_THREAD(threadChecker_);
    // Any editing style other than delete is ignored.
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    auto section = descriptionForSectionAtIndex(indexPath.section);
    if (!section || !section->answersCommitDeletion()) return;
    // The section removes its object before the table deletes the row, so numberOfRows already
    // counts one less when the table asks again.
    section->commitDeletionForObjectAtIndex(static_cast<std::size_t>(indexPath.row));
    tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
}

void DODTableViewController::removeCachedDataForSectionAtIndex(long index) {
    CORE_CHECK_THREAD(threadChecker_);
    auto section = descriptionForSectionAtIndex(index);
    if (!section) return;
    // Drops only this section's controllers. Their cell entries are erased only when a cell was
    // loaded, so controllerByCell_ never keeps a pointer to a released controller.
    std::erase_if(cellControllers_, [&](const core::Ref<DODCellController>& controller) {
        if (controller->sectionDescription() != section) return false;
        if (controller->isCellLoaded()) controllerByCell_.erase(controller->cell().get());
        return true;
    });
    section->clearCachedData();
}

void DODTableViewController::reloadSections(const std::set<long>& sections, ui::TableViewRowAnimation animation) {
    CORE_CHECK_THREAD(threadChecker_);
    // Builds the cache first, so the replacement below has a vector to go into.
    sectionDescriptions();
    for (long index : sections) {
        removeCachedDataForSectionAtIndex(index);
        // The new description is stored only when the index lies inside the cached vector.
        auto replacement = askDataSource(index);
        if (sectionDescriptions_ && static_cast<std::size_t>(index) < sectionDescriptions_->size())
            (*sectionDescriptions_)[index] = replacement;
    }
    // The table is reloaded only for the given sections.
    if (view_) view_->reloadSections(sections, animation);
}

void DODTableViewController::reloadObject(const core::Value& object, long section,
                                          ui::TableViewRowAnimation animation) {
    CORE_CHECK_THREAD(threadChecker_);
    auto results = resultsForSectionAtIndex(section);
    if (!results) return;
    std::vector<ui::IndexPath> paths;
    // Every row holding an equal object is reloaded. When no row matches, the table is not called.
    for (std::size_t i = 0; i < results->size(); ++i) {
        if ((*results)[i] == object) paths.emplace_back(section, static_cast<long>(i));
    }
    if (!paths.empty() && view_) view_->reloadRowsAtIndexPaths(paths, animation);
}
