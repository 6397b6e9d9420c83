/*
 * Share-sheet provider whose text is worked out only when the sheet asks for it. It builds a share
 * description from the stored object and the player's current radio, then picks the Facebook or
 * Twitter text by activity kind.
 */
#include "radio/screens/base/KRTextActivityItemProvider.h"

#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRShareProtocol.h"

CORE_DEFINE_CLASS(KRTextActivityItemProvider, ui::ActivityItemProvider)

KRTextActivityItemProvider::KRTextActivityItemProvider() : ui::ActivityItemProvider(core::Value(std::string())) {}

KRTextActivityItemProvider::KRTextActivityItemProvider(core::Ref<store::ManagedObject> toShare,
                                                       core::Ref<KRRadioPlayerController> player)
    : ui::ActivityItemProvider(core::Value(std::string())), toShare_(std::move(toShare)), player_(std::move(player)) {}

core::Value KRTextActivityItemProvider::item() {
    // The radio the player holds now, when the sheet asks for its text.
    auto share = KRShareProtocol::forObject(toShare_, player_ ? player_->radio() : nullptr);
    // When no share description comes back, every kind gets the empty string.
    if (!share) return core::Value(std::string());
    if (activityType() == ui::ActivityTypePostToFacebook) return core::Value(share->facebookText());
    if (activityType() == ui::ActivityTypePostToTwitter) return core::Value(share->twitterText());
    return core::Value(std::string());
}
