#pragma once
// KRVideoChannel: an entry of the video menu: a video list or a web site.
// The application makes its channels itself; the web service never sends
// them.

#include <optional>
#include <string>

#include "platform/core/formats/URL.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"

enum KRVideoChannelType : long {
    KRVideoChannelTypeList = 1,     // shown as a list of videos
    KRVideoChannelTypeWebsite = 2,  // shown as a web page
};

class KRVideoChannel : public store::ManagedObject {
    CORE_OBJECT(KRVideoChannel)

public:
    core::Value identifier() const { return valueForKey("identifier"); }
    std::string title() const { return stringForKey("title"); }
    core::Value order() const { return valueForKey("order"); }
    std::string websiteURLString() const { return stringForKey("websiteURLString"); }
    void setWebsiteURLString(const std::string& url) { setValueForKey(core::Value(url), "websiteURLString"); }

    long channelTypeAsEnum() const { return static_cast<long>(integerForKey("channelType")); }
    void setChannelTypeAsEnum(long type) { setValueForKey(core::Value(type), "channelType"); }
    bool hasWebsiteURL() const { return !websiteURLString().empty(); }
    // The stored address; one stored as a path is taken on the radio web
    // host of the current environment ("kestrelradio.hostname"). Nil when
    // there is none or it makes no URL.
    std::optional<core::URL> websiteURL() const;

    // The channel of that identifier, made and saved when the context has
    // none. An existing channel is returned as it is: its name, order and
    // type are not updated. An empty name or a missing context is a
    // programming error.
    static core::Ref<KRVideoChannel> getOrCreateVideoChannelWithIdentifier(
        const std::string& identifier, const std::string& name, const core::Value& order, long channelType,
        const core::Ref<store::ManagedObjectContext>& context);
};
