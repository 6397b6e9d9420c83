/*
 * Checks that ad views load from a local fixture server that has the development server's radio
 * clock installed. An interstitial and a banner, each with its own frame and loader style, are
 * loaded in turn through one shared delegate, and each must end with a 300 by 250 picture and the
 * sample click link.
 */
#include <gtest/gtest.h>

#include <memory>

#include "libs/ads/AdServer.h"
#include "libs/ads/AdView.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"
#include "tools/devserver/DevServerRadioClock.h"

namespace {

class Outcome : public ads::AdViewDelegate {
public:
    bool loaded = false;
    core::ErrorPtr error;
    void adViewDidLoad(ads::AdView&) override { loaded = true; }
    void adViewDidFailToLoad(ads::AdView&, const core::ErrorPtr& e) override { error = e; }
};

// The development server answers both kinds with its sample picture and link.
TEST(DevServerAd, BothKindsLoadTheSamplePictureAndLink) {
    ui::HeadlessHost host;
    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    devserver::installRadioClock(server, KESTREL_DEVSERVER_DATA, server.baseURL());
    ads::AdServer::configure(1, server.baseURL() + "/");

    auto outcome = std::make_shared<Outcome>();
    core::Ref<ads::AdView> views[] = {
        std::make_shared<ads::InterstitialView>(gfx::Rect{0, 0, 375, 667}, ads::LoaderSpinner),
        std::make_shared<ads::BannerView>(gfx::Rect{0, 0, 375, 53}, ads::LoaderNone)};
    for (const auto& view : views) {
        // The delegate is shared, so its flag is cleared before each view loads; otherwise the
        // second wait would end at once on the first view's result.
        outcome->loaded = false;
        view->setDelegate(outcome);
        view->loadFormatID(7, "home", true, "", 5);
        ASSERT_TRUE(testsupport::runUntil([&] { return outcome->loaded || outcome->error; }));
        ASSERT_FALSE(outcome->error) << outcome->error->description();
        EXPECT_EQ(view->adImage()->size(), (gfx::Size{300, 250}));
        EXPECT_EQ(view->clickURL()->absoluteString(), "https://example.org/kestrel-sample-offer");
    }
    ads::AdServer::resetForTesting();
}

}  // namespace
