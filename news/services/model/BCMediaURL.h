#pragma once
// Image URLs of the news media hosts. An image is named by its kind, its
// identifier, a ratio code, a width in pixels and an optional fingerprint
// (its version):
//
//   BCMediaURL::URLWithMediaType("article", 42, 7, 640, 2, host)
//       -> <host>/article-42-ratio2_640-f7/media.jpg
//
// A ratio of 1 is written "ajust", no ratio at all "ratio". Sized images of
// the screens are scaled by the screen's scale factor (screenScale, 1 until
// the user-interface layer sets it at start-up).

#include <optional>

#include "platform/core/formats/URL.h"
#include "platform/core/objects/Value.h"

namespace BCMediaURL {

// URLWithMediaType:identifier:fingerprint:width:ratio:relativeToURL:. None
// when the type or identifier is missing, or when the type or an identifier
// or fingerprint text is not a plain word (server text never shapes the
// path beyond its own segment). Without a base, the relative URL alone is
// resolved against nothing and gives none: the image has no address.
std::optional<core::URL> URLWithMediaType(const core::Value& type, const core::Value& identifier,
                                          const core::Value& fingerprint, double width, const core::Value& ratio,
                                          const std::optional<core::URL>& base);

// The relative path the URL above resolves ("article-42-ratio2_640-f7/media.jpg").
std::optional<std::string> mediaPath(const core::Value& type, const core::Value& identifier,
                                     const core::Value& fingerprint, double width, const core::Value& ratio);

double screenScale();
void setScreenScale(double scale);

// The URL of a host setting ("brivo.hostname", "brivo.media.hostname") of the
// current environment, or none.
std::optional<core::URL> settingURL(const char* key);

}  // namespace BCMediaURL
