#pragma once
// What HSAirSideMenuViewController tells its delegate.
// Told of showing and hiding; every method is optional (the defaults do
// nothing). The hide messages carry the centre screen, not the menu.

namespace ui {
class ViewController;
}  // namespace ui

class HSAirSideMenuViewController;

class HSAirSideMenuViewControllerDelegate {
public:
    virtual ~HSAirSideMenuViewControllerDelegate() = default;
    virtual void willShowLeftViewController(HSAirSideMenuViewController&, ui::ViewController* left,
                                            ui::ViewController* from) {}
    virtual void didShowLeftViewController(HSAirSideMenuViewController&, ui::ViewController* left,
                                           ui::ViewController* from) {}
    virtual void willHideLeftViewController(HSAirSideMenuViewController&, ui::ViewController* center) {}
    virtual void didHideLeftViewController(HSAirSideMenuViewController&, ui::ViewController* center) {}
};
