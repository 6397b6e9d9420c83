#pragma once
// KRLoadingViewController: the screen the bootstrap controller shows while
// radios or news instances are missing and a listing runs: the launch image
// and a waiting text, no navigation.
//
//   window->setRootViewController(std::make_shared<KRLoadingViewController>());

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "platform/ui/nib/Outlet.h"

class KRLoadingViewController : public KRBaseViewController {
    UI_OBJECT(KRLoadingViewController)
public:
    void viewDidLoad() override;

    UI_OUTLET(ui::Label, loadingLabel)
    UI_OUTLET(ui::ImageView, imageView)

private:
};

// The main bundle's launch image (its information dictionary's
// "UILaunchImageFile"), or null when the entry is absent.
gfx::ImagePtr kr_launchImage();
