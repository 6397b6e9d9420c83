/*
 * Gives picture rows the kit bundle and the placeholder display. prepareForReuse resets the base
 * class first, then sets the placeholder, and checks isCellLoaded because the image outlet is
 * absent before the cell loads.
 */
#include "news/screens/base/BCPictureCellController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCPlaceholder.h"
#include "platform/ui/controls/ImageView.h"

CORE_DEFINE_CLASS(BCPictureCellController, DODCellController)

std::shared_ptr<core::Bundle> BCPictureCellController::classBundle() const { return brivoKitBundle(); }

void BCPictureCellController::prepareForReuse() {
    DODCellController::prepareForReuse();
    if (isCellLoaded()) BCShowPlaceholder(*remoteImageController_);
}

void BCPictureCellController::showPicture(const std::optional<core::URL>& url) {
    remoteImageController_->setUrl(url);
    // The placeholder is set after setUrl, which clears the image when given no URL, so nothing
    // overwrites it.
    if (!url) BCShowPlaceholder(*remoteImageController_);
}
