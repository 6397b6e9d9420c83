#pragma once
// ui::ActivityItemProvider: an item of a share sheet that is worked out
// when an activity is chosen, per activity kind. Subclasses answer
// `placeholderItem()` (what the sheet shows while choosing) and `item()`,
// which reads `activityType()` to shape the item for the chosen kind; an
// item that is nil is left out for that kind.

#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Value.h"

namespace ui {

// The activity kinds a share sheet offers.
inline constexpr const char* ActivityTypePostToFacebook = "UIActivityTypePostToFacebook";
inline constexpr const char* ActivityTypePostToTwitter = "UIActivityTypePostToTwitter";
inline constexpr const char* ActivityTypeMessage = "UIActivityTypeMessage";
inline constexpr const char* ActivityTypeMail = "UIActivityTypeMail";
inline constexpr const char* ActivityTypePrint = "UIActivityTypePrint";
inline constexpr const char* ActivityTypeCopyToPasteboard = "UIActivityTypeCopyToPasteboard";
inline constexpr const char* ActivityTypeAssignToContact = "UIActivityTypeAssignToContact";
inline constexpr const char* ActivityTypeSaveToCameraRoll = "UIActivityTypeSaveToCameraRoll";

class ActivityItemProvider : public core::Object {
    CORE_OBJECT(ActivityItemProvider)
public:
    ActivityItemProvider() = default;
    explicit ActivityItemProvider(core::Value placeholder) : placeholder_(std::move(placeholder)) {}

    virtual core::Value placeholderItem() const { return placeholder_; }
    // The item for the current activity kind (the placeholder by default).
    virtual core::Value item() { return placeholderItem(); }
    // The kind being prepared, while item() runs; empty otherwise.
    const std::string& activityType() const { return activityType_; }

    // Sets the kind, asks item(), clears the kind.
    core::Value itemForActivityType(const std::string& activityType);

private:
    core::Value placeholder_;
    std::string activityType_;
};

}  // namespace ui
