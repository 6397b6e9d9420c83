/*
 * Puts the main bundle's placeholder image into a remote image controller's view, leaving a
 * controller without one untouched.
 */
#include "news/screens/base/BCPlaceholder.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "platform/ui/controls/ImageView.h"

void BCShowPlaceholder(const RIRemoteController& controller) {
    if (const auto& view = controller.imageView())
        view->setImage(BCImageNamed(core::Bundle::mainBundle(), "placeholder-152x152.png"));
}
