#pragma once
// What a screen answers to its DODTableViewController: one section
// description per section (never null), and optional header and footer views.
#include "platform/core/objects/Object.h"
#include "platform/ui/core/View.h"

class DODSectionDescriptionProtocol;
class DODTableViewController;

class DODTableViewControllerDataSource {
public:
    virtual ~DODTableViewControllerDataSource() = default;
    virtual core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                               long index) = 0;
    virtual core::Ref<ui::View> viewForHeaderInSection(DODTableViewController& controller, long section) {
        return nullptr;
    }
    virtual core::Ref<ui::View> viewForFooterInSection(DODTableViewController& controller, long section) {
        return nullptr;
    }
};
