#pragma once
// KRTextActivityItemProvider: the share sheet's text. Facebook gets the
// shared object's facebookText, Twitter its twitterText, every other kind
// (and the placeholder) the empty string. The object is a track, a show or
// a podcast (KRShareProtocol); anything else shares the empty string.
//
//   auto provider = std::make_shared<KRTextActivityItemProvider>(track);
//   provider->itemForActivityType(ui::ActivityTypePostToTwitter);  // the track's twitterText

#include "platform/store/ManagedObject.h"
#include "platform/ui/sheets/ActivityItemProvider.h"

class KRTextActivityItemProvider : public ui::ActivityItemProvider {
    CORE_OBJECT(KRTextActivityItemProvider)
public:
    KRTextActivityItemProvider();
    explicit KRTextActivityItemProvider(core::Ref<store::ManagedObject> toShare);

    const core::Ref<store::ManagedObject>& toShare() const { return toShare_; }

    core::Value item() override;

private:
    core::Ref<store::ManagedObject> toShare_;
};
