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

class BCLeftSideMenuViewController;

// Both optional (the defaults do nothing).
class BCLeftSideMenuViewControllerDelegate {
public:
    virtual ~BCLeftSideMenuViewControllerDelegate() = default;
    virtual void didSelectThema(BCLeftSideMenuViewController&, const core::Ref<BCThema>&) {}
    virtual void didSelectInstance(BCLeftSideMenuViewController&, const core::Ref<BCInstance>&) {}
};

class BCLeftSideMenuViewController : public BCBaseViewController, public DODTableViewControllerDataSource {
    CORE_OBJECT(BCLeftSideMenuViewController)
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

#define BC_OUTLET(Type, name, Name)                  \
    core::Ref<Type> name() const { return name##_; } \
    void set##Name(core::Ref<Type> value) { name##_ = std::move(value); }
    BC_OUTLET(ui::TableView, tableView, TableView)
    BC_OUTLET(ui::View, headerView, HeaderView)
    BC_OUTLET(ui::Button, myFluxButton, MyFluxButton)
    BC_OUTLET(ui::Button, contestButton, ContestButton)
#undef BC_OUTLET

private:
    std::weak_ptr<BCLeftSideMenuViewControllerDelegate> delegate_;
    core::Ref<BCThema> selectedThema_;
    core::Ref<BCInstance> selectedInstance_;
    core::Ref<BCThemasArrayController> themas_;
    core::Ref<BCInstancesArrayController> instances_;
    core::Ref<DODTableViewController> tableController_;
    core::Ref<ui::TableView> tableView_;
    core::Ref<ui::View> headerView_;
    core::Ref<ui::Button> myFluxButton_;
    core::Ref<ui::Button> contestButton_;
};
