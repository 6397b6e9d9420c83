#pragma once
// KRVideo: a video of the station's video channel, with its embed and
// thumbnail addresses.

#include <optional>
#include <string>

#include "platform/core/formats/URL.h"
#include "platform/store/ManagedObject.h"

class KRVideo : public store::ManagedObject {
    CORE_OBJECT(KRVideo)

public:
    core::Value identifier() const { return valueForKey("identifier"); }
    std::string title() const { return stringForKey("title"); }
    std::string author() const { return stringForKey("author"); }
    std::string summary() const { return stringForKey("summary"); }
    std::string videoURLString() const { return stringForKey("videoURLString"); }
    std::string thumbnailURLString() const { return stringForKey("thumbnailURLString"); }
    std::optional<core::Date> publishedDate() const;
    // Set by the video row while its inline player loads.
    bool loading() const { return boolForKey("loading"); }
    void setLoading(bool loading) { setValueForKey(core::Value(loading), "loading"); }

    bool hasThumbnailURL() const { return !thumbnailURLString().empty(); }
    std::optional<core::URL> thumbnailURL() const;
    bool hasVideoURL() const { return !videoURLString().empty(); }
    std::optional<core::URL> videoURL() const;
    // The publication date as a relative text ("3 hours ago"); none without a date.
    std::optional<std::string> shortDescription() const;
};
