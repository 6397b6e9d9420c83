/*
 * Sets up the loading screen once its view loads. The background takes the application colour when
 * there is one and the default background otherwise. The label turns bold and white, and the image
 * view shows the launch picture. The status bar hides as the screen is about to appear and shows
 * again as it is about to leave, animated as the toolkit asks.
 */
#include "news/screens/shell/BCLoadingViewController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/resources/BCColors.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/ValueConversions.h"

CORE_DEFINE_CLASS(BCLoadingViewController, BCBaseViewController)

gfx::ImagePtr BCLaunchImage() {
    core::Value name = core::Bundle::mainBundle()->objectForInfoDictionaryKey("UILaunchImageFile");
    // A missing key, a value that is not text, or an empty name all give no picture, before any
    // bundle is searched.
    if (!name.isString() || name.string().empty()) return nullptr;
    // The key names the picture without its extension ("launch_image"): the
    // toolkit's named images find "launch_image.png", "@2x" first at scale 2.
    // The main bundle's is the radio's artwork; the kit keeps its own.
    if (auto kit = brivoKitBundle())
        if (auto image = ui::imageNamed(name.string(), kit)) return image;
    return ui::imageNamed(name.string(), core::Bundle::mainBundle());
}

void BCLoadingViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    view()->setBackgroundColor(bc_brivoAppColor().value_or(bc_backgroundColor()));
    if (auto label = loadingLabel()) {
        // Keeps the point size the label already has, and uses 17 points when it has no font.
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
