/*
 * Builds a current-track reader for one radio: configure receives the "Track" kind and the radio,
 * and the reading goes through the overridden itemPath and readItem.
 */
#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"

CORE_DEFINE_CLASS(KRCurrentTrackRemoteObjectController, KRRadioItemRemoteObjectController,
                  [](core::ClassBuilder<KRCurrentTrackRemoteObjectController>& c) { c.noFactory(); })

core::Ref<KRCurrentTrackRemoteObjectController> KRCurrentTrackRemoteObjectController::initWithRadio(
    core::Ref<KRRadio> radio) {
    auto controller = std::make_shared<KRCurrentTrackRemoteObjectController>();
    controller->configure("Track", std::move(radio));
    return controller;
}
