#pragma once
// KRLoadingViewController: the screen the bootstrap controller shows while
// radios or news instances are missing and a listing runs: the launch image
// and a waiting text, no navigation.
//
//   window->setRootViewController(std::make_shared<KRLoadingViewController>());

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "radio/screens/base/KRBaseViewController.h"

class KRLoadingViewController : public KRBaseViewController {
    CORE_OBJECT(KRLoadingViewController)
public:
    void viewDidLoad() override;

    core::Ref<ui::Label> loadingLabel() const { return loadingLabel_.lock(); }
    void setLoadingLabel(core::Ref<ui::Label> label) { loadingLabel_ = label; }
    core::Ref<ui::ImageView> imageView() const { return imageView_.lock(); }
    void setImageView(core::Ref<ui::ImageView> view) { imageView_ = view; }

private:
    core::WeakRef<ui::Label> loadingLabel_;
    core::WeakRef<ui::ImageView> imageView_;
};

// The main bundle's launch image (its information dictionary's
// "UILaunchImageFile"), or null when the entry is absent.
gfx::ImagePtr kr_launchImage();
