#include "news/screens/shell/BCLoadingViewController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/resources/BCColors.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/core/Application.h"

CORE_DEFINE_CLASS(BCLoadingViewController, BCBaseViewController, [](core::ClassBuilder<BCLoadingViewController>& c) {
    c.property("loadingLabel", &BCLoadingViewController::loadingLabel, &BCLoadingViewController::setLoadingLabel);
    c.property("imageView", &BCLoadingViewController::imageView, &BCLoadingViewController::setImageView);
})

gfx::ImagePtr BCLaunchImage() {
    core::Value name = core::Bundle::mainBundle()->objectForInfoDictionaryKey("UILaunchImageFile");
    if (!name.isString() || name.string().empty()) return nullptr;
    return BCImageNamed(core::Bundle::mainBundle(), name.string());
}

void BCLoadingViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    view()->setBackgroundColor(bc_brivoAppColor().value_or(bc_backgroundColor()));
    if (auto label = loadingLabel()) {
        label->setFont(bc_boldFontWith(label->font() ? label->font()->pointSize() : 17));
        label->setTextColor(gfx::Color::white());
    }
    if (auto image = imageView()) image->setImage(BCLaunchImage());
}

void BCLoadingViewController::viewWillAppear(bool animated) {
    BCBaseViewController::viewWillAppear(animated);
    ui::Application::sharedApplication()->setStatusBarHidden(true, animated);
}

void BCLoadingViewController::viewWillDisappear(bool animated) {
    BCBaseViewController::viewWillDisappear(animated);
    ui::Application::sharedApplication()->setStatusBarHidden(false, animated);
}
