#pragma once
// BCLeftSideMenuViewController: the kit's left menu, shown by the kit's
// side-menu container beside a picture of the home pager. Above the table
// two buttons: my feed (the user's own instance) and the contest page of
// the news site (opened outside the application). The table has two
// sections: the themas of the selected instance under "SUR <NAME>", and the
// news instances (the user's own feed left out, names upper-cased). A thema
// row and an instance row can be highlighted together. Choices go to the
// delegate before the menu's own selection changes.
//
//   auto menu = BCLeftSideMenuViewController::create();
//   menu->setDelegate(container);
//   menu->setSelectedInstance(instance); menu->setSelectedThema(instance->activeThema());
//   menu->reloadData();
//
// Main thread only.

#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODTableViewController.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/services/lists/BCInstancesArrayController.h"
#include "news/services/lists/BCThemasArrayController.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"
#include "news/screens/airmenu/BCLeftSideMenuViewControllerDelegate.h"

class BCLeftSideMenuViewController;

class BCLeftSideMenuViewController : public BCBaseViewController, public DODTableViewControllerDataSource {
    UI_OBJECT(BCLeftSideMenuViewController)
public:
    static constexpr double RowHeight = 40.0;

    static core::Ref<BCLeftSideMenuViewController> create();
    BCLeftSideMenuViewController() = default;

    std::shared_ptr<BCLeftSideMenuViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BCLeftSideMenuViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The user's own thema and instance until set.
    const core::Ref<BCThema>& selectedThema();
    void setSelectedThema(core::Ref<BCThema> thema) { selectedThema_ = std::move(thema); }
    const core::Ref<BCInstance>& selectedInstance();
    // A different instance (not null) clears the thema and the themas'
    // controller, which are made again for it.
    void setSelectedInstance(core::Ref<BCInstance> instance);

    const core::Ref<BCThemasArrayController>& themaArrayController();
    const core::Ref<BCInstancesArrayController>& instancesArrayController() const { return instances_; }
    const core::Ref<DODTableViewController>& tableController();

    void viewDidLoad() override;
    // Fetches both lists, reloads the table and highlights the selected
    // instance and thema (the thema's row scrolled to the middle).
    void reloadData();
    void showMyFluxInstance(core::Object* sender);
    void showContestInstance(core::Object* sender);
    // The contest page's address: the news host followed by the main
    // bundle's "concours_relative_url".
    static std::string contestURLString();

    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;
    core::Ref<ui::View> viewForHeaderInSection(DODTableViewController& controller, long section) override;

    UI_OUTLET(ui::TableView, tableView)
    UI_OUTLET(ui::View, headerView)
    UI_OUTLET(ui::Button, myFluxButton)
    UI_OUTLET(ui::Button, contestButton)

private:
    std::weak_ptr<BCLeftSideMenuViewControllerDelegate> delegate_;
    core::Ref<BCThema> selectedThema_;
    core::Ref<BCInstance> selectedInstance_;
    core::Ref<BCThemasArrayController> themas_;
    core::Ref<BCInstancesArrayController> instances_;
    core::Ref<DODTableViewController> tableController_;
};
