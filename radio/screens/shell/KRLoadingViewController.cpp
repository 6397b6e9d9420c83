/*
 * Styles the loading screen's background, waiting label and launch image, and defines
 * kr_launchImage, which the error screen also uses.
 */
#include "radio/screens/shell/KRLoadingViewController.h"

#include "platform/core/files/Bundle.h"
#include "platform/ui/core/ValueConversions.h"
#include "radio/screens/base/KRLook.h"

CORE_DEFINE_CLASS(KRLoadingViewController, KRBaseViewController)

gfx::ImagePtr kr_launchImage() {
    auto bundle = core::Bundle::mainBundle();
    const core::Value& name = bundle->infoDictionary().get("UILaunchImageFile");
    // A missing, non-string or empty entry gives null.
    if (!name.isString() || name.string().empty()) return nullptr;
    return ui::imageNamed(name.string(), bundle);
}

void KRLoadingViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    view()->setBackgroundColor(kr_backgroundColor());
    if (auto label = loadingLabel()) {
        // Bold at the nib's point size, or 17 when the label has no font.
        label->setFont(kr_boldFontWith(label->font() ? label->font()->pointSize() : 17.0));
        label->setTextColor(kr_menuItemTextColor());
    }
    if (auto image = imageView()) image->setImage(kr_launchImage());
}
