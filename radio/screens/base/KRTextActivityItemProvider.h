#pragma once
// KRTextActivityItemProvider: the share sheet's text. Facebook gets the
// shared object's facebookText, Twitter its twitterText, every other kind
// (and the placeholder) the empty string. The object is a track, a show or
// a podcast (KRShareProtocol, naming the radio of the player given);
// anything else shares the empty string.
//
//   auto provider = std::make_shared<KRTextActivityItemProvider>(track, radioPlayerController_);
//   provider->itemForActivityType(ui::ActivityTypePostToTwitter);  // the track's twitterText

#include "platform/store/ManagedObject.h"
#include "platform/ui/sheets/ActivityItemProvider.h"

class KRRadioPlayerController;

class KRTextActivityItemProvider : public ui::ActivityItemProvider {
    CORE_OBJECT(KRTextActivityItemProvider)
public:
    KRTextActivityItemProvider();
    KRTextActivityItemProvider(core::Ref<store::ManagedObject> toShare, core::Ref<KRRadioPlayerController> player);

    const core::Ref<store::ManagedObject>& toShare() const { return toShare_; }

    core::Value item() override;

private:
    core::Ref<store::ManagedObject> toShare_;
    core::Ref<KRRadioPlayerController> player_;
};
