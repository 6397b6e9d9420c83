/*
 * Builds a current-show reader for one radio: configure receives the "Show" kind and the radio,
 * and the reading goes through the overridden itemPath and readItem.
 */
#include "radio/core/lists/KRCurrentShowRemoteObjectController.h"

CORE_DEFINE_CLASS(KRCurrentShowRemoteObjectController, KRRadioItemRemoteObjectController,
                  [](core::ClassBuilder<KRCurrentShowRemoteObjectController>& c) { c.noFactory(); })

core::Ref<KRCurrentShowRemoteObjectController> KRCurrentShowRemoteObjectController::initWithRadio(
    core::Ref<KRRadio> radio) {
    auto controller = std::make_shared<KRCurrentShowRemoteObjectController>();
    controller->configure("Show", std::move(radio));
    return controller;
}
