/*
 * The screen is its own table's data source and owns the table controller. make() fills the
 * section array, which nothing later replaces.
 */
#pragma once
// A screen showing a fixed array of section descriptions in a plain table
// that fills its view.
#include "libs/tablekit/DODTableViewController.h"
#include "platform/core/objects/Class.h"
#include "platform/ui/controllers/ViewController.h"

class DODViewController : public ui::ViewController, public DODTableViewControllerDataSource {
    CORE_OBJECT(DODViewController)

public:
    DODViewController() = default;
    ~DODViewController() override;
    static core::Ref<DODViewController> make(std::vector<core::Ref<DODSectionDescriptionProtocol>> sections);

    const core::Ref<DODTableViewController>& tableViewController();
    const std::vector<core::Ref<DODSectionDescriptionProtocol>>& sectionsDescriptions() const { return sections_; }

    void viewDidLoad() override;
    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;

private:
    // Set only by make(); its size becomes the table's section count.
    std::vector<core::Ref<DODSectionDescriptionProtocol>> sections_;
    // Null until tableViewController() first runs.
    core::Ref<DODTableViewController> tableViewController_;
};
