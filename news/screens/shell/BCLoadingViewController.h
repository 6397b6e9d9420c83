#pragma once
// BCLoadingViewController: the screen of the kit's own application while
// the first list of news instances is under way: the launch picture and a
// "Chargement..." text on the application's colour, with the status bar
// hidden while it is on screen.

#include "news/screens/base/BCBaseViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"

class BCLoadingViewController : public BCBaseViewController {
    CORE_OBJECT(BCLoadingViewController)
public:
    BCLoadingViewController() = default;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Its own answer agrees with the hide of viewWillAppear, so that the
    // toolkit's update when the window's root has appeared keeps it hidden.
    bool prefersStatusBarHidden() const override { return true; }

    core::Ref<ui::Label> loadingLabel() const { return loadingLabel_.lock(); }
    void setLoadingLabel(core::Ref<ui::Label> label) { loadingLabel_ = label; }
    core::Ref<ui::ImageView> imageView() const { return imageView_.lock(); }
    void setImageView(core::Ref<ui::ImageView> view) { imageView_ = view; }

private:
    core::WeakRef<ui::Label> loadingLabel_;
    core::WeakRef<ui::ImageView> imageView_;
};

// The launch picture: the image the main bundle's information key
// "UILaunchImageFile" names (null when none).
gfx::ImagePtr BCLaunchImage();
