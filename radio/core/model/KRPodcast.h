#pragma once
// KRPodcast: one recorded episode of a show, with its audio file's URL.

#include <string>

#include "platform/store/ManagedObject.h"
#include "radio/core/model/KRMenuItemProtocol.h"

class KRShow;

class KRPodcast : public store::ManagedObject, public KRMenuItemProtocol {
    CORE_OBJECT(KRPodcast)

public:
    core::Value identifier() const { return valueForKey("identifier"); }
    std::string name() const { return stringForKey("name"); }
    std::string podcastDescription() const { return stringForKey("podcastDescription"); }
    std::string url() const { return stringForKey("url"); }
    core::Ref<KRShow> show() const;
    void setShow(const core::Ref<KRShow>& show);

    // The menu title: the podcast's name.
    std::string title() const override { return name(); }
};
