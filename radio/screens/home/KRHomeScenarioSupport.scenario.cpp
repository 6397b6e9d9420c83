// What the scenarios share of the home family: whether the home shows its
// radio settled (the home's and the shell's scenarios).
#include "radio/screens/scenarios/KRScenarioSupport.h"

#include "news/screens/scenarios/BCScenarioSupport.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/ValueConversions.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShow.h"
#include "radio/screens/home/KRHomeViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/home/KRHomeScenarioSupport.h"
#include "radio/screens/picker/KRPickerScenarioSupport.h"

namespace krscenarios {

bool homeShowsItsRadio(const KRHomeViewController& home) {
    if (!home.isViewLoaded()) return false;
    const auto& controller = home.radioPlayerController();
    auto radio = controller->radio();
    bool settled = controller->state() == KRRadioPlayerStatePlaying || controller->state() == KRRadioPlayerStateFailed;
    auto cover = home.trackPlayerViewController()->currentTrackImageView();
    bool coverShown = cover && ui::nameOfImage(cover->image()) != "current_track_placeholder";
    bool showShown =
        radio && radio->currentShow() && !home.headerView()->isHidden() && home.headerView()->alpha() == 1.0;
    if (!settled || !coverShown || !showShown || !home.currentTrackBackgroundImageView()->image()) return false;
    // The show's picture in the strip: shown, or its load over.
    const auto& showPicture = home.currentShowRemoteImageController();
    if (!bcscenarios::pictureSettledOrNone(showPicture,
                                           showPicture && imageShown(showPicture->imageView(), "img_logo")))
        return false;
    const auto& picker = home.radioPickerViewController();
    return picker && pickerShowsEveryLogo(*picker);
}

}  // namespace krscenarios
