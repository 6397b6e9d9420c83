#pragma once
// The image-view additions: any image view can show the image at a URL
// through a remote controller of its own, kept in a process-wide table
// (main thread only) from the view to its controller.
//
//   RIImageViewRemoteImage::setImageURL(*cell->imageView(), core::Value(url));
//   RIImageViewRemoteImage::setImageURL(*cell->imageView(), core::Value());   // clears it, drops the controller
//
// The table holds the view weakly, and the controller it makes holds its
// view weakly too: a view that goes away is not kept alive by its entry,
// and its controller (with any work it still has) is dropped at the next
// use of the table.

#include "platform/core/objects/Object.h"
#include "platform/core/objects/Value.h"

class RIRemoteController;
namespace ui {
class ImageView;
}

namespace RIImageViewRemoteImage {

// Gives `url` (nil or a URL) to the view's controller, made (and given the
// view) when there is none and the URL is not nil. Nil removes the entry
// after the controller has cleared the view.
void setImageURL(ui::ImageView& view, const core::Value& url);
// The URL of the view's controller, or nil.
core::Value imageURL(const ui::ImageView& view);

// The view's table entry; setting null removes it.
core::Ref<RIRemoteController> remoteController(const ui::ImageView& view);
void setRemoteController(ui::ImageView& view, core::Ref<RIRemoteController> controller);

// How many entries the table holds, after dropping those whose view is gone
// (tests).
std::size_t controllerCount();

}  // namespace RIImageViewRemoteImage
