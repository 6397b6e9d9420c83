// What the scenarios share of the picker family: whether the radio picker
// shows every radio's logo (the home's, the picker's and the history's
// scenarios).
#include "radio/screens/scenarios/KRScenarioSupport.h"

#include "platform/ui/lists/CollectionView.h"
#include "radio/screens/picker/KRRadioCollectionViewCell.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "radio/screens/picker/KRPickerScenarioSupport.h"

namespace krscenarios {

bool pickerShowsEveryLogo(const KRRadioPickerViewController& picker) {
    const auto& radios = picker.collectionView();
    long count = radios ? radios->numberOfItemsInSection(0) : 0;
    for (long row = 0; row < count; ++row) {
        auto cell = std::dynamic_pointer_cast<KRRadioCollectionViewCell>(radios->cellForItemAtIndexPath({0, row}));
        if (!cell || !imageShown(cell->imageView(), "img_logo")) return false;
    }
    return count > 0;
}

}  // namespace krscenarios
