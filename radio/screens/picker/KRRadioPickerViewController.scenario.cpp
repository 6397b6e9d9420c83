// The radio picker as a 50-point strip in a plain radio screen, 100 points
// down (as a screen holds it below its own views), its cells of the default
// size from the left, over the stored radios (the server's, listed first
// when the store holds none): once every radio's logo shows, the second
// radio is tapped, as a person's tap selects it; ready once it is marked
// and the logos show again.
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "radio/core/lists/KRRadioRemoteArrayController.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/picker/KRRadioCollectionViewCell.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "radio/screens/picker/KRPickerScenarioSupport.h"

namespace {

// A radio screen holding the picker 100 points down.
class PickerHost : public ui::ViewController {
public:
    explicit PickerHost(core::Ref<KRRadioPickerViewController> picker) : picker_(std::move(picker)) {}
    void viewDidLoad() override {
        view()->setBackgroundColor(kr_backgroundColor());
        addChildViewController(picker_);
        picker_->view()->setFrame({0, 100, view()->bounds().size.width, 50});
        picker_->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        view()->addSubview(picker_->view());
        picker_->didMoveToParentViewController(this);
        picker_->setSeparatorColor(gfx::Color::colorWithWhite(0.75));
    }

private:
    core::Ref<KRRadioPickerViewController> picker_;
};

// The tap on the item `row`, as a person's tap on its cell ends: selected
// in the collection, then told to the picker.
void tapItem(KRRadioPickerViewController& picker, long row) {
    auto& collection = *picker.collectionView();
    collection.selectItemAtIndexPath({0, row}, false, ui::CollectionViewScrollPositionNone);
    picker.didSelectItemAtIndexPath(collection, {0, row});
}

const bool registered = scenarios::add({
    .name = "KRRadioPickerViewController",
    .family = "radio/picker",
    .states = {"selected"},
    .help = "the second of the listed radios tapped and marked",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        krscenarios::listRadiosNowUnlessStored(request);
        auto picker = KRRadioPickerViewController::create();
        std::weak_ptr<KRRadioPickerViewController> shown = picker;
        auto tapped = std::make_shared<bool>(false);
        return {std::make_shared<PickerHost>(picker),
                [shown, tapped] {
                    auto screen = shown.lock();
                    if (!screen || !krscenarios::pickerShowsEveryLogo(*screen) ||
                        screen->collectionView()->numberOfItemsInSection(0) < 2)
                        return false;
                    if (!*tapped) {
                        *tapped = true;
                        tapItem(*screen, 1);
                        return false;
                    }
                    // The strip read again for the selection, the radio marked.
                    if (screen->radioRemoteArrayController()->isFetchingOverTurns()) return false;
                    auto cell = std::dynamic_pointer_cast<KRRadioCollectionViewCell>(
                        screen->collectionView()->cellForItemAtIndexPath({0, 1}));
                    return cell && !cell->selectedImageView()->isHidden();
                },
                picker};
    },
    .playsRadio = false,
});

}  // namespace
