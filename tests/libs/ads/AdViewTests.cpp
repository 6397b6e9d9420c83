#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/ads/AdCloseButton.h"
#include "libs/ads/AdServer.h"
#include "libs/ads/AdView.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

using testsupport::runUntil;

// Writes down every delegate call, in order.
class Recorder : public ads::AdViewDelegate {
public:
    std::vector<std::string> calls;
    core::ErrorPtr error;
    ads::AdView* lastView = nullptr;
    void adViewDidLoad(ads::AdView& adView) override { record("loaded", adView); }
    void adViewDidFailToLoad(ads::AdView& adView, const core::ErrorPtr& e) override {
        error = e;
        record("failed", adView);
    }
    void adViewDidDisappear(ads::AdView& adView) override { record("disappeared", adView); }

private:
    void record(const char* call, ads::AdView& adView) {
        calls.emplace_back(call);
        lastView = &adView;
    }
};

// A 40x20 picture, left half red and right half blue, as PNG bytes.
std::string samplePNG() {
    std::vector<std::uint32_t> pixels(40 * 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) pixels[y * 40 + x] = x < 20 ? 0xFFFF0000u : 0xFF0000FFu;
    auto data = gfx::Image::fromPixels(40, 20, 1, std::move(pixels))->pngData();
    return std::string(data.begin(), data.end());
}

void put32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// A black PNG of `side` x `side` pixels, one bit a pixel, its rows stored
// without compression: a few MB for a picture that decodes into side² x 4
// bytes.
std::string blackPNG(std::uint32_t side) {
    auto crc32 = [](const std::string& bytes) {
        std::uint32_t crc = 0xffffffffu;
        for (unsigned char byte : bytes) {
            crc ^= byte;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    std::string out("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&](const std::string& typeAndData) {
        put32(out, static_cast<std::uint32_t>(typeAndData.size() - 4));
        out += typeAndData;
        put32(out, crc32(typeAndData));
    };
    std::string header = "IHDR";
    put32(header, side);
    put32(header, side);
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1-bit grey, no interlace
    chunk(header);
    // The rows (a filter byte, then zeros) in stored deflate blocks.
    std::string rows(static_cast<std::size_t>(side) * (1 + (side + 7) / 8), '\0');
    std::string data = "IDAT";
    data += std::string("\x78\x01", 2);
    for (std::size_t at = 0; at < rows.size(); at += 65535) {
        std::size_t length = std::min<std::size_t>(65535, rows.size() - at);
        data.push_back(at + length == rows.size() ? 1 : 0);
        data.push_back(static_cast<char>(length & 0xff));
        data.push_back(static_cast<char>(length >> 8));
        data.push_back(static_cast<char>(~length & 0xff));
        data.push_back(static_cast<char>((~length >> 8) & 0xff));
        data.append(rows, at, length);
    }
    std::uint32_t a = 1, b = 0;  // Adler-32 of the rows: every byte is 0
    for (std::size_t i = 0; i < rows.size(); ++i) b = (b + a) % 65521;
    put32(data, (b << 16) | a);
    chunk(data);
    chunk("IEND");
    return out;
}

class AdViewTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        ads::AdServer::resetForTesting();
        ads::AdServer::configure(4242, server.baseURL());
        server.answer("/ads", {.contentType = "application/json",
                               .body = R"({"image": "/ads/sample.png", "link": "https://example.org/offer?id=7"})"});
        server.answer("/ads/sample.png", {.contentType = "image/png", .body = samplePNG()});
    }
    void TearDown() override { ads::AdServer::resetForTesting(); }

    core::Ref<ads::AdView> loadInterstitial(double timeout = 5.0) {
        auto ad = std::make_shared<ads::InterstitialView>(gfx::Rect{0, 0, 375, 667}, ads::LoaderSpinner);
        ad->setDelegate(recorder);
        ad->loadFormatID(12, "page 7&x=1", true, "", timeout);
        return ad;
    }

    // The view's spinner, if it has one.
    static ui::ActivityIndicatorView* spinnerOf(const ads::AdView& ad) {
        for (const auto& subview : ad.subviews())
            if (auto* spinner = dynamic_cast<ui::ActivityIndicatorView*>(subview.get())) return spinner;
        return nullptr;
    }

    ui::HeadlessHost host;
    testsupport::FixtureServer server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(AdViewTest, InterstitialAsksTheHostDownloadsThePictureAndDrawsIt) {
    auto ad = loadInterstitial();
    // The spinner on black shows while the ad loads; the delegate hears nothing yet.
    EXPECT_EQ(ad->state(), ads::AdView::State::Loading);
    EXPECT_TRUE(recorder->calls.empty());
    ASSERT_TRUE(spinnerOf(*ad));
    EXPECT_TRUE(spinnerOf(*ad)->isAnimating());
    EXPECT_EQ(ad->backgroundColor(), gfx::Color(0, 0, 0, 1));

    ASSERT_TRUE(runUntil([&] { return !recorder->calls.empty(); }));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"loaded"});
    EXPECT_EQ(recorder->lastView, ad.get());
    EXPECT_FALSE(spinnerOf(*ad)->isAnimating());
    ASSERT_TRUE(ad->adImage());
    EXPECT_EQ(ad->clickURL()->absoluteString(), "https://example.org/offer?id=7");

    auto requests = server.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/ads");
    // Page identifiers travel escaped: they never add a parameter.
    EXPECT_EQ(requests[0].query, "site=4242&kind=interstitial&format=12&page=page%207%26x%3D1&master=1");
    EXPECT_EQ(requests[1].path, "/ads/sample.png");

    // Drawn: the picture fills the full-screen view (aspect fit, centred on black).
    auto root = std::make_shared<ui::ViewController>();
    auto window = host.makeWindow(root);
    window->addSubview(ad);
    auto picture = host.snapshot(ad.get());
    ASSERT_TRUE(picture);
    double scale = picture->scale();
    auto colour = [&](double x, double y) {
        gfx::Color c = picture->pixelColor(int(x * scale), int(y * scale));
        return std::vector<int>{int(c.red * 255 + 0.5), int(c.green * 255 + 0.5), int(c.blue * 255 + 0.5)};
    };
    EXPECT_EQ(colour(100, 333), (std::vector<int>{255, 0, 0}));  // red half
    EXPECT_EQ(colour(280, 333), (std::vector<int>{0, 0, 255}));  // blue half
    EXPECT_EQ(colour(187, 20), (std::vector<int>{0, 0, 0}));     // black above the picture
}

TEST_F(AdViewTest, BannerAsksForABannerWithoutTimeoutAndKeepsItsFrame) {
    auto banner = std::make_shared<ads::BannerView>(gfx::Rect{0, 0, 320, 53}, ads::LoaderNone);
    banner->setDelegate(recorder);
    banner->loadFormatID(30, "home", true, "", 0);
    EXPECT_EQ(spinnerOf(*banner), nullptr);  // loader kind 0 shows nothing while loading
    EXPECT_FALSE(banner->backgroundColor().has_value());
    ASSERT_TRUE(runUntil([&] { return !recorder->calls.empty(); }));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"loaded"});
    EXPECT_EQ(server.requests().at(0).query, "site=4242&kind=banner&format=30&page=home&master=1");
    EXPECT_FALSE(banner->expandsFromTop());
    EXPECT_EQ(banner->frame(), (gfx::Rect{0, 0, 320, 53}));
}

// Over the screen, the interstitial is closed by Escape and by the keys
// that go back (Alt+Left, Backspace), as by its cross.
TEST_F(AdViewTest, TheKeysThatLeaveCloseTheInterstitial) {
    for (ui::KeyPress press : {ui::KeyPress{ui::Key::Escape}, ui::KeyPress{ui::Key::Left, ui::KeyModifierAlt},
                               ui::KeyPress{ui::Key::Backspace}}) {
        auto window = host.makeWindow(std::make_shared<ui::ViewController>());
        auto ad = loadInterstitial();
        ASSERT_TRUE(runUntil([&] { return !recorder->calls.empty(); }));
        window->addSubview(ad);
        host.layout();
        EXPECT_TRUE(window->sendKey(press));
        EXPECT_TRUE(runUntil([&] { return ad->superview() == nullptr; })) << "key " << static_cast<int>(press.key);
        recorder->calls.clear();
    }
}

TEST_F(AdViewTest, ADelegateSetJustAfterLoadingHearsTheOutcome) {
    ads::AdServer::resetForTesting();  // even a failure found at once is told later
    auto ad = std::make_shared<ads::InterstitialView>(gfx::Rect{0, 0, 375, 667}, ads::LoaderSpinner);
    ad->loadFormatID(12, "p", true, "", 5);
    ad->setDelegate(recorder);
    ASSERT_TRUE(runUntil([&] { return !recorder->calls.empty(); }));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"failed"});
    EXPECT_TRUE(recorder->error->is(ads::ErrorDomain, ads::ErrorNotConfigured));
}

// Each way an ad can fail ends in one failure callback with its error.
struct FailureCase {
    const char* name;
    const char* adPath;
    fixtureserver::FixtureServer::Answer answer;
    const char* domain;
    long code;
};

class AdViewFailureTest : public AdViewTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(AdViewFailureTest, EndsInTheFailureCallback) {
    const FailureCase& c = GetParam();
    server.answer(c.adPath, c.answer);
    auto ad = loadInterstitial(1.0);
    ASSERT_TRUE(runUntil([&] { return !recorder->calls.empty(); }));
    testsupport::drainMainLoop();
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"failed"});  // once, never "loaded"
    ASSERT_TRUE(recorder->error);
    EXPECT_TRUE(recorder->error->is(c.domain, c.code)) << recorder->error->description();
    EXPECT_EQ(ad->state(), ads::AdView::State::Failed);
    EXPECT_FALSE(ad->adImage());

    // The caller then asks the view to dismiss itself: it reports disappeared.
    ad->dismiss();
    ASSERT_TRUE(runUntil([&] { return recorder->calls.size() == 2; }));
    EXPECT_EQ(recorder->calls.back(), "disappeared");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdViewFailureTest,
    testing::Values(
        FailureCase{"NoAd404", "/ads", {.status = 404, .body = "no ad"}, net::HTTPFetcher::StatusDomain, 404},
        FailureCase{"Picture404", "/ads/sample.png", {.status = 404}, net::HTTPFetcher::StatusDomain, 404},
        FailureCase{"AnswerTooLate",
                    "/ads",
                    {.contentType = "application/json", .body = "{}", .delay = std::chrono::milliseconds(3000)},
                    ads::ErrorDomain,
                    ads::ErrorTimedOut},
        FailureCase{"PictureTooLate",
                    "/ads/sample.png",
                    {.contentType = "image/png", .body = "x", .delay = std::chrono::milliseconds(3000)},
                    ads::ErrorDomain,
                    ads::ErrorTimedOut},
        FailureCase{"AnswerNotJSON",
                    "/ads",
                    {.contentType = "text/html", .body = "<html>"},
                    ads::ErrorDomain,
                    ads::ErrorBadAnswer},
        FailureCase{"AnswerWithoutPicture",
                    "/ads",
                    {.contentType = "application/json", .body = R"({"link": "x"})"},
                    ads::ErrorDomain,
                    ads::ErrorBadAnswer},
        FailureCase{"PictureNotAPicture",
                    "/ads/sample.png",
                    {.contentType = "image/png", .body = "<html>no</html>"},
                    ads::ErrorDomain,
                    ads::ErrorNotAPicture},
        // Stopped at its first bytes, long before the load's time is out.
        FailureCase{"PictureWithoutEndThatIsNoPicture",
                    "/ads/sample.png",
                    {.contentType = "image/png",
                     .body = "GIF89a" + std::string(4096, ' '),
                     .repeatEvery = std::chrono::milliseconds(200)},
                    ads::ErrorDomain,
                    ads::ErrorNotAPicture}),
    [](const testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

// An ad's picture goes through the limits of every remote picture: a good
// PNG one pixel wider and taller than any may be (4096 x 4096) is refused
// from its header, as the other image paths refuse it, before its 67 MB of
// pixels are made, and no ad shows; the same PNG small loads.
TEST_F(AdViewTest, APictureLargerThanAnyRemotePictureIsRefusedAndNoAdShows) {
    testsupport::LogCapture log;
    server.answer("/ads/sample.png", {.contentType = "image/png", .body = blackPNG(4097)});
    auto ad = loadInterstitial();
    ASSERT_TRUE(runUntil([&] { return !recorder->calls.empty(); }));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"failed"});
    ASSERT_TRUE(recorder->error);
    EXPECT_TRUE(recorder->error->is(ads::ErrorDomain, ads::ErrorNotAPicture)) << recorder->error->description();
    EXPECT_FALSE(ad->adImage());
    EXPECT_EQ(log.count("4097x4097 pixels is larger than allowed"), 1u) << log.text();

    server.answer("/ads/sample.png", {.contentType = "image/png", .body = blackPNG(64)});
    recorder->calls.clear();
    auto small = loadInterstitial();
    ASSERT_TRUE(runUntil([&] { return !recorder->calls.empty(); }));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"loaded"});
    ASSERT_TRUE(small->adImage());
    EXPECT_EQ(small->adImage()->pixelWidth(), 64);
}

// A picture larger than the view is kept at the view's size on the screen
// (375 x 667 points at scale 2: a square covers 1334 x 1334 pixels), not at
// its own 2048 x 2048.
TEST_F(AdViewTest, APictureLargerThanTheViewIsKeptAtTheViewsSize) {
    server.answer("/ads/sample.png", {.contentType = "image/png", .body = blackPNG(2048)});
    auto ad = loadInterstitial();
    ASSERT_TRUE(runUntil([&] { return !recorder->calls.empty(); }));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"loaded"});
    ASSERT_TRUE(ad->adImage());
    EXPECT_EQ(ad->adImage()->pixelWidth(), 1334);
    EXPECT_EQ(ad->adImage()->pixelHeight(), 1334);
    EXPECT_EQ(ad->adImage()->size(), (gfx::Size{2048, 2048}));
}

TEST_F(AdViewTest, DismissFadesTheViewOffItsSuperviewAndReportsOnce) {
    auto ad = loadInterstitial();
    ASSERT_TRUE(runUntil([&] { return !recorder->calls.empty(); }));
    auto root = std::make_shared<ui::ViewController>();
    auto window = host.makeWindow(root);
    window->addSubview(ad);

    ad->dismiss();
    ad->dismiss();
    EXPECT_EQ(ad->superview(), window.get());  // it leaves by itself, after its fade
    ASSERT_TRUE(runUntil([&] { return recorder->calls.size() == 2; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"loaded", "disappeared"}));
    EXPECT_EQ(ad->superview(), nullptr);
    EXPECT_EQ(ad->state(), ads::AdView::State::Dismissed);
}

TEST_F(AdViewTest, DismissWhileLoadingStopsTheLoad) {
    server.answer("/ads", {.contentType = "application/json", .body = "{}", .delay = std::chrono::milliseconds(2000)});
    auto ad = loadInterstitial();
    ad->dismiss();
    ASSERT_TRUE(runUntil([&] { return !recorder->calls.empty(); }));
    testsupport::runFor(0.2);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"disappeared"});
}

TEST_F(AdViewTest, ATapOnALoadedAdOpensItsLink) {
    auto ad = loadInterstitial();
    auto root = std::make_shared<ui::ViewController>();
    auto window = host.makeWindow(root);
    window->addSubview(ad);
    host.tap(*ad);  // still loading: nothing opens
    EXPECT_TRUE(ui::Application::sharedApplication()->openedURLs().empty());

    ASSERT_TRUE(runUntil([&] { return !recorder->calls.empty(); }));
    host.tap(*ad);
    const auto& opened = ui::Application::sharedApplication()->openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].absoluteString(), "https://example.org/offer?id=7");
}

// An interstitial always has a way out: its close cross, whatever the size
// of what it covers.
TEST_F(AdViewTest, AnInterstitialCoversWhatItIsAddedToAndItsCrossClosesIt) {
    auto ad = loadInterstitial();
    ASSERT_TRUE(runUntil([&] { return !recorder->calls.empty(); }));
    auto root = std::make_shared<ui::ViewController>();
    auto window = host.makeWindow(root);
    // Made for a larger screen, shown in a smaller area: it takes the area's whole size.
    ad->setFrame({0, 0, 768, 1024});
    auto area = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 480});
    area->setAutoresizesSubviews(true);
    window->addSubview(area);
    area->addSubview(ad);
    EXPECT_EQ(ad->frame(), area->bounds());
    area->setFrame({0, 0, 375, 667});
    window->layoutIfNeeded();
    EXPECT_EQ(ad->frame(), (gfx::Rect{0, 0, 375, 667})) << "it follows the area's size";

    // The cross: in the top right corner, at least 44 points to tap, above the picture.
    const auto& cross = std::static_pointer_cast<ads::InterstitialView>(ad)->closeButton();
    ASSERT_TRUE(cross);
    EXPECT_EQ(ad->subviews().back(), cross);
    gfx::Rect place = cross->frame();
    EXPECT_GE(place.size.width, 44);
    EXPECT_GE(place.size.height, 44);
    EXPECT_LE(place.minY(), 20);
    EXPECT_GE(place.maxX(), 375 - 20);
    EXPECT_LE(place.maxX(), 375);
    // The picture stays centred: its halves either side of the middle.
    auto picture = host.snapshot(ad.get());
    ASSERT_TRUE(picture);
    gfx::Color left = picture->pixelColor(int(100 * picture->scale()), int(333 * picture->scale()));
    gfx::Color right = picture->pixelColor(int(280 * picture->scale()), int(333 * picture->scale()));
    EXPECT_GT(left.red, 0.9);
    EXPECT_GT(right.blue, 0.9);

    // A tap on the cross closes the ad (once) and opens no link.
    ASSERT_TRUE(host.tap(*cross));
    ASSERT_TRUE(runUntil([&] { return recorder->calls.size() == 2; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"loaded", "disappeared"}));
    EXPECT_EQ(ad->superview(), nullptr);
    EXPECT_TRUE(ui::Application::sharedApplication()->openedURLs().empty());
}

TEST_F(AdViewTest, ALoadedInterstitialOnScreenClosesByItselfAfterEightSeconds) {
    auto ad = loadInterstitial();
    ASSERT_TRUE(runUntil([&] { return !recorder->calls.empty(); }));
    testsupport::ScopedManualClock clock;
    // Loaded but not on screen: nobody sees it, it waits.
    testsupport::runFor(30);
    EXPECT_EQ(ad->state(), ads::AdView::State::Loaded);

    auto root = std::make_shared<ui::ViewController>();
    auto window = host.makeWindow(root);
    double shown = clock->monotonicSeconds();
    window->addSubview(ad);
    clock.advance(ads::InterstitialView::AutoDismissDelay - 0.1);
    testsupport::drainMainLoop();
    EXPECT_EQ(ad->superview(), window.get()) << "still there just before the delay";
    ASSERT_TRUE(runUntil([&] { return recorder->calls.size() == 2; }));
    EXPECT_GE(clock->monotonicSeconds() - shown, ads::InterstitialView::AutoDismissDelay);
    testsupport::runFor(30);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"loaded", "disappeared"})) << "reported once";
    EXPECT_EQ(ad->superview(), nullptr);
}

TEST_F(AdViewTest, ADelegateGoneFirstIsNotCalled) {
    auto ad = loadInterstitial();
    recorder.reset();
    ASSERT_TRUE(runUntil([&] { return ad->state() == ads::AdView::State::Loaded; }));
}

}  // namespace
