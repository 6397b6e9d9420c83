/*
 * Presents the radio's share sheet with one text item provider for the shared object and a fixed
 * list of excluded activity kinds. The controller presents it animated.
 */
#include "radio/screens/base/KRShare.h"

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/sheets/ActivityViewController.h"
#include "radio/screens/base/KRTextActivityItemProvider.h"

const std::vector<std::string>& kr_excludedShareActivityTypes() {
    // Built once on first use; kinds without a toolkit constant are listed by their raw identifier
    // strings.
    static const std::vector<std::string> types{
        ui::ActivityTypeMessage,
        ui::ActivityTypeMail,
        ui::ActivityTypePrint,
        ui::ActivityTypeCopyToPasteboard,
        ui::ActivityTypeAssignToContact,
        ui::ActivityTypeSaveToCameraRoll,
        "UIActivityTypeAddToReadingList",
        "UIActivityTypePostToWeibo",
        "UIActivityTypePostToFlickr",
        "UIActivityTypePostToVimeo",
        "UIActivityTypePostToTencentWeibo",
        "UIActivityTypeAirDrop",
    };
    return types;
}

core::Ref<ui::ActivityViewController> kr_share(ui::ViewController& controller, core::Object*,
                                               const core::Ref<store::ManagedObject>& toShare, const gfx::ImagePtr&,
                                               core::Ref<KRRadioPlayerController> radioPlayer) {
    // The sheet has no popover on this toolkit (it covers the window), so the
    // sender is not needed as an anchor.
    auto provider = std::make_shared<KRTextActivityItemProvider>(toShare, std::move(radioPlayer));
    // The provider is the sheet's only item, so the sheet offers text alone.
    auto sheet = std::make_shared<ui::ActivityViewController>(std::vector<core::Value>{core::Value(provider)});
    sheet->setExcludedActivityTypes(kr_excludedShareActivityTypes());
    controller.presentViewController(sheet, true);
    // The caller gets the presented sheet back to keep or inspect.
    return sheet;
}
