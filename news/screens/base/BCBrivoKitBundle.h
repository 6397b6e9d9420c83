#pragma once
// The news kit's resource bundle: the folder "BrivoKitResources.bundle" of
// the main bundle. It holds the kit screens' interface files, the kit's
// "Localizable" texts, its images and the article page's HTML templates.
//
//   auto nib = ui::Nib::nibWithNibName("BCListArticlesViewController", brivoKitBundle());
//   std::string text = BCKitLocalizedString("Dossier associé");
//   gfx::ImagePtr back = BCKitImageNamed("btn_back.png");

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/files/Bundle.h"
#include "platform/gfx/Image.h"

// brivoKitBundle: made once, on first use, and kept for the process; null
// when the main bundle has no such folder.
std::shared_ptr<core::Bundle> brivoKitBundle();

// The text of `key` in the kit bundle's "Localizable" table; the key itself
// when the table (or the bundle) lacks it.
std::string BCKitLocalizedString(std::string_view key);

// The image of the file `name` (extension included) in `bundle`, through the
// process-wide image cache of the news services (one entry per bundle and
// file; nothing cached for a missing file). On a screen of scale 2 or more
// the "@2x" file beside it ("btn_back@2x.png") comes first, so that icons
// stay sharp; null when neither file holds an image.
gfx::ImagePtr BCImageNamed(const std::shared_ptr<core::Bundle>& bundle, std::string_view name);
// The same in the kit's bundle.
gfx::ImagePtr BCKitImageNamed(std::string_view name);
