/*
 * Gives a screen a lazily made table controller that asks this screen for each section from the
 * vector given to make(). The screen serves as the table controller's data source through a weak
 * pointer and detaches itself when destroyed. viewDidLoad() makes the table controller, if needed,
 * and puts its view over the screen's view.
 */
#include "libs/tablekit/DODViewController.h"

#include "platform/core/diagnostics/Assert.h"

CORE_DEFINE_CLASS(DODViewController, ui::ViewController)

core::Ref<DODViewController> DODViewController::make(std::vector<core::Ref<DODSectionDescriptionProtocol>> sections) {
    auto controller = std::make_shared<DODViewController>();
    controller->sections_ = std::move(sections);
    return controller;
}

// The table controller can outlive this screen through the reference tableViewController()
// returns, so the destructor clears its data source.
DODViewController::~DODViewController() {
    if (tableViewController_) tableViewController_->setDataSource({});
}

const core::Ref<DODTableViewController>& DODViewController::tableViewController() {
    if (!tableViewController_) {
        tableViewController_ = DODTableViewController::make();
        // Holding only a weak pointer avoids a reference cycle, since this screen owns the table
        // controller. The section count is set once, here, from sections_ at first use.
        tableViewController_->setDataSource(
            std::weak_ptr<DODTableViewControllerDataSource>(std::static_pointer_cast<DODViewController>(ref())));
        tableViewController_->setNumberOfSections(static_cast<long>(sections_.size()));
    }
    return tableViewController_;
}

void DODViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The table takes the view's current bounds and then follows its width and height through the
    // autoresizing mask.
    const auto& table = tableViewController()->view();
    table->setFrame(view()->bounds());
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->addSubview(table);
}

core::Ref<DODSectionDescriptionProtocol> DODViewController::sectionDescriptionAtIndex(DODTableViewController&,
                                                                                      long index) {
    // With three sections, indexes 0 to 2 pass and index 3 or -1 fails the assertion.
    CORE_ASSERT(index >= 0 && static_cast<std::size_t>(index) < sections_.size(),
                "section %ld out of range: the screen has %zu sections", index, sections_.size());
    return sections_[index];
}
