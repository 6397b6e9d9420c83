#pragma once
// BCLoadingViewController: the screen of the kit's own application while
// the first list of news instances is under way: the launch picture and a
// "Chargement..." text on the application's colour, with the status bar
// hidden while it is on screen.

#include "news/screens/base/BCBaseViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/nib/Outlet.h"

class BCLoadingViewController : public BCBaseViewController {
    UI_OBJECT(BCLoadingViewController)
public:
    BCLoadingViewController() = default;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Its own answer agrees with the hide of viewWillAppear, so that the
    // toolkit's update when the window's root has appeared keeps it hidden.
    bool prefersStatusBarHidden() const override { return true; }

    UI_OUTLET(ui::Label, loadingLabel)
    UI_OUTLET(ui::ImageView, imageView)

private:
};

// The launch picture: the image the main bundle's information key
// "UILaunchImageFile" names, the kit bundle's own first (the news
// application's artwork), the main bundle's when the kit has none; null
// when the key is missing.
gfx::ImagePtr BCLaunchImage();
