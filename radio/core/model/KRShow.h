#pragma once
// KRShow: a show of the station, with its image descriptor and its podcasts.
// A show is enabled while the show list of the service names it, and tied to
// the radio on whose air it currently is.

#include <string>

#include "platform/store/ManagedObject.h"
#include "radio/core/model/KRMenuItemProtocol.h"

class KRMedia;
class KRRadio;

class KRShow : public store::ManagedObject, public KRMenuItemProtocol {
    CORE_OBJECT(KRShow)

public:
    core::Value identifier() const { return valueForKey("identifier"); }
    bool enabled() const { return boolForKey("enabled"); }
    void setEnabled(bool enabled) { setValueForKey(core::Value(enabled), "enabled"); }
    std::string name() const { return stringForKey("name"); }
    std::string showDescription() const { return stringForKey("showDescription"); }
    core::Ref<KRMedia> media() const;
    core::Ref<KRRadio> radio() const;

    // The menu title: the show's name.
    std::string title() const override { return name(); }
};
