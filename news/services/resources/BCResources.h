#pragma once
// The news services' resource bundle: the folder "BrivoServicesResources.bundle"
// of the main bundle, which holds the news services' images and their
// "Localizable" string table.
//
//   std::optional<std::string> name = BCLocalizedString("Mon Flux");
//
// A key missing from the table gives the key itself; no bundle at all gives
// none, so a caller can tell a missing bundle from a missing text.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/files/Bundle.h"
#include "platform/gfx/Image.h"

// brivoServicesBundle: made once and kept; null when the main bundle lacks it.
std::shared_ptr<core::Bundle> brivoServicesBundle();

// bundleNamed:inBundle: the bundle "<name>.bundle" inside `bundle`, or null.
std::shared_ptr<core::Bundle> bundleNamed(std::string_view name, const std::shared_ptr<core::Bundle>& bundle);

// The text of `key` in the bundle's "Localizable" table (the key itself when
// the table lacks it); none when the bundle is missing.
std::optional<std::string> BCLocalizedString(std::string_view key);

// imageNamed: the image of the file `name` (with its extension) in `bundle`,
// through one process-wide cache keyed by the bundle and the name; null (and
// nothing cached) when the bundle lacks the file or it holds no image.
gfx::ImagePtr imageNamed(const std::shared_ptr<core::Bundle>& bundle, std::string_view name);
