// The radio picker as a 50-point strip in a plain radio screen, 100 points
// down (as a screen holds it below its own views), its cells of the default
// size from the left: ready once every radio's logo shows and the radio the
// player plays is marked.
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/picker/KRRadioCollectionViewCell.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

// A radio screen holding the picker 100 points down; the radio the player
// plays is marked once the radios are listed.
class PickerHost : public ui::ViewController {
public:
    explicit PickerHost(core::Ref<KRRadioPickerViewController> picker) : picker_(std::move(picker)) {}
    ~PickerHost() override { core::NotificationCenter::defaultCenter().removeObserver(radiosToken_); }
    void viewDidLoad() override {
        view()->setBackgroundColor(kr_backgroundColor());
        addChildViewController(picker_);
        picker_->view()->setFrame({0, 100, view()->bounds().size.width, 50});
        picker_->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        view()->addSubview(picker_->view());
        picker_->didMoveToParentViewController(this);
        picker_->setSeparatorColor(gfx::Color::colorWithWhite(0.75));
        std::weak_ptr<KRRadioPickerViewController> weak = picker_;
        radiosToken_ = core::NotificationCenter::defaultCenter().addObserver(
            KRRadiosDidChangeSignificantlyNotification, nullptr, [weak](const core::Notification&) {
                if (auto picker = weak.lock())
                    picker->setSelectedRadio(KRRadioPlayerController::sharedInstance()->radio());
            });
    }

private:
    core::Ref<KRRadioPickerViewController> picker_;
    core::NotificationCenter::Token radiosToken_{};
};

const bool registered = scenarios::add({
    .name = "KRRadioPickerViewController",
    .family = "radio/picker",
    .states = {"selected"},
    .help = "the played radio marked among the listed ones",
    .make = [](const scenarios::Request&, std::string*) -> scenarios::Scene {
        auto picker = KRRadioPickerViewController::create();
        std::weak_ptr<KRRadioPickerViewController> shown = picker;
        return {std::make_shared<PickerHost>(picker),
                [shown] {
                    auto screen = shown.lock();
                    if (!screen || !screen->selectedRadio() || !screen->collectionView()) return false;
                    long count = screen->collectionView()->numberOfItemsInSection(0);
                    bool marked = false;
                    for (long row = 0; row < count; ++row) {
                        auto cell = std::dynamic_pointer_cast<KRRadioCollectionViewCell>(
                            screen->collectionView()->cellForItemAtIndexPath({0, row}));
                        if (!cell || !krscenarios::imageShown(cell->imageView(), "img_logo")) return false;
                        marked = marked || !cell->selectedImageView()->isHidden();
                    }
                    return count > 0 && marked;
                },
                picker};
    },
});

}  // namespace
