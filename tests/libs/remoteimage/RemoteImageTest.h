#pragma once
// The fixture of the remote-image tests: a headless host (animations on the
// run loop's clock), the fixture web server with image answers scripted per
// path, empty caches, and recorders of what an image view and a controller
// go through.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "libs/remoteimage/RIDiskImageCache.h"
#include "libs/remoteimage/RIInMemoryImageCache.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/core/objects/Object.h"
#include "platform/ui/core/Animator.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controls/ImageView.h"
#include "tests/libs/remoteimage/SampleImages.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"

namespace remoteimagetest {

// Writes down every image an image view is given, and whether it came
// inside an animation block (a fade), plus every change of a controller's
// `loading`.
class Recorder : public core::Object {
    CORE_OBJECT(Recorder)
public:
    struct Shown {
        gfx::ImagePtr image;
        bool faded;
    };
    std::vector<Shown> shown;
    std::vector<bool> loading;

    void watch(ui::ImageView& view) { view.addObserver(*this, "image", 0, &kImageContext); }
    void watch(RIRemoteController& controller) { controller.addObserver(*this, "loading", 0, &kLoadingContext); }

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override {
        if (context == &kImageContext) {
            auto& view = static_cast<ui::ImageView&>(object);
            shown.push_back({view.image(), ui::Animator::shared().isInsideAnimationBlock()});
        } else if (context == &kLoadingContext) {
            loading.push_back(static_cast<RIRemoteController&>(object).loading());
        }
    }

private:
    static inline const char kImageContext = 0;
    static inline const char kLoadingContext = 0;
};

class RemoteImageTest : public testing::Test {
protected:
    void SetUp() override {
        RIInMemoryImageCache::sharedCache()->purge();
        ASSERT_TRUE(server.isListening());
    }

    // Scripts `body` as the answer for `path` and answers its URL.
    core::URL serve(const std::string& path, const core::Data& body, const std::string& type = "image/jpeg") {
        server.answer(path, {.status = 200, .contentType = type, .body = sampleimages::asString(body)});
        return url(path);
    }
    core::URL url(const std::string& path) const { return *core::URL::parse(server.url(path)); }

    // A controller over a fresh image view that holds a placeholder.
    core::Ref<RIRemoteController> makeController() {
        auto controller = std::make_shared<RIRemoteController>();
        controller->setImageView(view);
        recorder->watch(*view);
        recorder->watch(*controller);
        return controller;
    }

    bool waitUntilShown(std::size_t count = 1) {
        return testsupport::runUntil([&] { return recorder->shown.size() >= count; });
    }

    ui::HeadlessHost host;
    testsupport::FixtureServer server;
    gfx::ImagePtr placeholder = gfx::Image::blank(4, 4);
    core::Ref<ui::ImageView> view = [this] {
        auto v = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 80, 60});
        v->setImage(placeholder);
        return v;
    }();
    core::Ref<Recorder> recorder = std::make_shared<Recorder>();
};

}  // namespace remoteimagetest
