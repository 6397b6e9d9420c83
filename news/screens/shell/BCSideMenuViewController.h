#pragma once
// BCSideMenuViewController: the root of the kit's own application: an air
// side menu container with the home pager in the centre and the kit's left
// menu beside it, over the kit's "Light.png" backdrop. Before the menu
// shows it highlights the instance and thema of the page shown; a thema
// chosen there becomes its instance's active thema once the menu has
// closed; an instance chosen there moves the pager at once.

#include "news/screens/airmenu/BCLeftSideMenuViewController.h"
#include "news/screens/airmenu/HSAirSideMenuViewController.h"
#include "news/screens/shell/BCHomePageViewController.h"

class BCSideMenuViewController : public HSAirSideMenuViewController,
                                 public HSAirSideMenuViewControllerDelegate,
                                 public BCLeftSideMenuViewControllerDelegate {
    CORE_OBJECT(BCSideMenuViewController)
public:
    static core::Ref<BCSideMenuViewController> create();
    BCSideMenuViewController() = default;

    const core::Ref<BCHomePageViewController>& homePageViewController() const { return home_; }
    const core::Ref<BCLeftSideMenuViewController>& leftSideMenuViewController();
    core::Ref<ui::ViewController> leftViewController() override { return leftSideMenuViewController(); }

    void viewDidLoad() override;

    void willShowLeftViewController(HSAirSideMenuViewController&, ui::ViewController* left,
                                    ui::ViewController* from) override;
    void didShowLeftViewController(HSAirSideMenuViewController&, ui::ViewController* left,
                                   ui::ViewController* from) override;
    void didHideLeftViewController(HSAirSideMenuViewController&, ui::ViewController* center) override;

    void didSelectThema(BCLeftSideMenuViewController& menu, const core::Ref<BCThema>& thema) override;
    void didSelectInstance(BCLeftSideMenuViewController& menu, const core::Ref<BCInstance>& instance) override;

private:
    core::Ref<BCHomePageViewController> home_;
    core::Ref<BCLeftSideMenuViewController> menu_;
};
