#pragma once
// The share sheet of the player, home and show screens: one text provider
// over the shared object (a track, a show or a podcast), every system kind
// excluded but posting to Facebook and to Twitter, presented animated over
// `controller`; the texts name the radio of the radio player the screen was
// handed. The image is not shared (the sheet shares text only).
//
//   kr_share(*this, sender, radio->currentTrack(), coverImage, radioPlayerController_);

#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/store/ManagedObject.h"

class KRRadioPlayerController;
namespace ui {
class ActivityViewController;
class ViewController;
}  // namespace ui

// The kinds the radio's share sheet leaves out.
const std::vector<std::string>& kr_excludedShareActivityTypes();

// Answers the sheet it presented.
core::Ref<ui::ActivityViewController> kr_share(ui::ViewController& controller, core::Object* sender,
                                               const core::Ref<store::ManagedObject>& toShare,
                                               const gfx::ImagePtr& image,
                                               core::Ref<KRRadioPlayerController> radioPlayer);
