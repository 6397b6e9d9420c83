// The image-view additions: a controller per view made on demand, the URL
// read back, nil dropping the entry, and a view that goes away taking its
// controller with it instead of being kept alive by the table.
#include <gtest/gtest.h>

#include "libs/remoteimage/RIImageViewRemoteImage.h"
#include "platform/ui/nib/Nib.h"
#include "tests/libs/remoteimage/RemoteImageTest.h"

namespace {

using remoteimagetest::RemoteImageTest;

class ImageViewAdditionsTest : public RemoteImageTest {};

TEST_F(ImageViewAdditionsTest, AURLMakesTheViewsControllerNoURLRemovesIt) {
    auto cover = core::Value(serve("/cover.png", sampleimages::png(6, 4, 0xcc0000), "image/png"));
    EXPECT_EQ(RIImageViewRemoteImage::remoteController(*view), nullptr);
    RIImageViewRemoteImage::setImageURL(*view, core::Value());  // nothing to clear, nothing made
    EXPECT_EQ(RIImageViewRemoteImage::remoteController(*view), nullptr);
    EXPECT_EQ(view->image(), placeholder);

    RIImageViewRemoteImage::setImageURL(*view, cover);
    auto controller = RIImageViewRemoteImage::remoteController(*view);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->imageView(), view);
    EXPECT_TRUE(RIImageViewRemoteImage::imageURL(*view).isEqual(cover));
    ASSERT_TRUE(testsupport::runUntil([&] { return view->image() != placeholder; }));
    EXPECT_EQ(view->image()->pixelWidth(), 6);

    RIImageViewRemoteImage::setImageURL(*view, cover);  // the same controller again
    EXPECT_EQ(RIImageViewRemoteImage::remoteController(*view), controller);

    RIImageViewRemoteImage::setImageURL(*view, core::Value());
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_EQ(RIImageViewRemoteImage::remoteController(*view), nullptr);
    EXPECT_TRUE(RIImageViewRemoteImage::imageURL(*view).isNil());
}

TEST_F(ImageViewAdditionsTest, ControllersCanBeSetAndRemovedByHand) {
    auto controller = std::make_shared<RIRemoteController>();
    RIImageViewRemoteImage::setRemoteController(*view, controller);
    EXPECT_EQ(RIImageViewRemoteImage::remoteController(*view), controller);
    RIImageViewRemoteImage::setRemoteController(*view, nullptr);
    EXPECT_EQ(RIImageViewRemoteImage::remoteController(*view), nullptr);
}

TEST_F(ImageViewAdditionsTest, AViewThatGoesAwayIsNotKeptAliveNorIsItsController) {
    server.answer("/slow.jpg", {.status = 200,
                                .contentType = "image/jpeg",
                                .body = sampleimages::asString(sampleimages::jpeg(8, 8)),
                                .delay = std::chrono::milliseconds(100)});
    const std::size_t before = RIImageViewRemoteImage::controllerCount();
    core::WeakRef<ui::ImageView> weakView;
    core::WeakRef<RIRemoteController> weakController;
    {
        auto cell = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 10, 10});
        RIImageViewRemoteImage::setImageURL(*cell, core::Value(url("/slow.jpg")));  // still loading when it goes
        weakView = cell;
        weakController = RIImageViewRemoteImage::remoteController(*cell);
        EXPECT_EQ(RIImageViewRemoteImage::controllerCount(), before + 1);
    }
    EXPECT_TRUE(weakView.expired());
    EXPECT_EQ(RIImageViewRemoteImage::controllerCount(), before);
    EXPECT_TRUE(weakController.expired());
    testsupport::runFor(0.3);  // the stopped fetch calls nothing back
}

}  // namespace

namespace {

// Screens make their controller as an object of their interface file, with
// the image view connected and the flags set by name.
TEST_F(ImageViewAdditionsTest, AControllerMadeByAnInterfaceFileServesItsImageView) {
    auto nib = ui::Nib::nibWithContents(R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <imageView id="cover" frame="0 0 100 50"/>
  <object id="loader" class="RIRemoteController" imageView="@cover" enableActivityIndicator="YES"
          animateRemoteFetchOnly="YES"/>
</interface>)",
                                        "CoverCell.ui.xml");
    core::ErrorPtr error;
    auto objects = nib->instantiate(nullptr, &error);
    ASSERT_EQ(error, nullptr) << error->localizedDescription();
    ASSERT_EQ(objects.size(), 2u);
    auto cover = std::dynamic_pointer_cast<ui::ImageView>(objects[0]);
    auto loader = std::dynamic_pointer_cast<RIRemoteController>(objects[1]);
    ASSERT_TRUE(cover && loader);
    EXPECT_EQ(loader->imageView(), cover);
    EXPECT_TRUE(loader->animateRemoteFetchOnly());
    ASSERT_EQ(cover->subviews().size(), 1u);  // the indicator, enabled before the view was connected

    auto bytes = sampleimages::jpeg(10, 5);
    loader->setValueForKey(core::Value(serve("/cover.jpg", bytes)), "url");
    ASSERT_TRUE(testsupport::runUntil([&] { return cover->image() != nullptr; }));
    EXPECT_EQ(cover->image()->pixelWidth(), 10);
}

}  // namespace
