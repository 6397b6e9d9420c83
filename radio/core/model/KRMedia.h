#pragma once
// KRMedia: the image descriptor of a show. The image itself lives on the
// media host under a path made of the descriptor's type, identifier, ratio
// code, width and fingerprint:
//
//   emission-12-ratio2_800-f3/media.jpg
//
// The media host comes from the environment's "kestrelradio.media.hostname"
// the first time it is needed, and is kept by the object.

#include <optional>
#include <string>

#include "platform/core/formats/URL.h"
#include "platform/store/ManagedObject.h"

class KRShow;

class KRMedia : public store::ManagedObject {
    CORE_OBJECT(KRMedia)

public:
    core::Value identifier() const { return valueForKey("identifier"); }
    core::Value fingerprint() const { return valueForKey("fingerprint"); }
    core::Value type() const { return valueForKey("type"); }
    core::Ref<KRShow> show() const;

    // The image of width 800 and ratio code 2.
    std::optional<core::URL> mediaURL();
    // The image of width 320 (times the screen's scale) and ratio code 213,
    // which the show rows and pages show.
    std::optional<core::URL> media320x213URL();

    std::optional<core::URL> hostURL();
    void setHostURL(std::optional<core::URL> url) { hostURL_ = std::move(url); }

    // The relative image path for a width and a ratio code, by the news
    // media hosts' one rule (BCMediaURL::mediaPath): none without a type or
    // an identifier, or when the type, the identifier or the fingerprint is
    // not a plain word (they come from the server and must not lead the path
    // elsewhere on the host).
    std::optional<std::string> computeMediaURLString(unsigned width, unsigned ratio) const;

    // The scale of the main screen (device pixels per point), the one the
    // news images follow too (BCMediaURL::screenScale); 1 until it is set.
    static double screenScale();
    static void setScreenScale(double scale);

private:
    std::optional<core::URL> imageURL(unsigned width, unsigned ratio);

    std::optional<core::URL> hostURL_;
};
