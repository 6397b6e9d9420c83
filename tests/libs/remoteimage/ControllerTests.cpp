// The remote image controller against the fixture web server: the three
// roads (memory, disk, network) with their fades and `loading`, URL
// identity, cancellation, failures, bad bodies, the activity indicator, and
// the two mended faults (a stale result never shows; a cleared view given
// the same URL object loads again).
#include <thread>
#include <gtest/gtest.h>

#include "libs/remoteimage/RIImageViewRemoteImage.h"
#include "libs/remoteimage/RIDigest.h"
#include "platform/core/files/Paths.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "tests/libs/remoteimage/RemoteImageTest.h"
#include "tests/support/LogCapture.h"

namespace {

using remoteimagetest::RemoteImageTest;
using namespace std::chrono_literals;

// A plain alias fixture. The tests use server, view, placeholder, recorder and helpers such as
// serve, url, makeController and waitUntilShown without qualification.
class ControllerTest : public RemoteImageTest {};

// With the manual clock the dates are exact. The disk table records now+7200 while the memory
// entry lasts 3600 s, so 3601 s later only the disk file remains. loading is reported exactly as
// true and then false, and the fetcher exists only while the fetch runs.
TEST_F(ControllerTest, ANetworkLoadShowsTheImageWithTheFadeAndFillsBothCaches) {
    testsupport::ScopedManualClock clock;
    auto body = sampleimages::jpeg(30, 20);
    auto cover = serve("/emission-100-ratio2_800-f1/media.jpg", body);
    auto controller = makeController();

    controller->setUrl(core::Value(cover));
    // loading is already true when setUrl returns, before any answer from the server.
    EXPECT_TRUE(controller->loading());
    ASSERT_NE(controller->httpFetcher(), nullptr);
    ASSERT_TRUE(waitUntilShown());

    ASSERT_NE(view->image(), nullptr);
    EXPECT_EQ(view->image()->pixelWidth(), 30);
    EXPECT_TRUE(recorder->shown.back().faded);
    EXPECT_EQ(view->alpha(), 1);
    EXPECT_EQ(recorder->loading, (std::vector<bool>{true, false}));
    EXPECT_EQ(controller->httpFetcher(), nullptr);
    // The memory cache holds the very image object being shown, compared by pointer.
    EXPECT_EQ(RIInMemoryImageCache::sharedCache()->imageForURL(cover), view->image());
    EXPECT_EQ(RIDiskImageCache::sharedCache()->imageDataForURL(cover), body);
    auto table = core::UserDefaults::standardUserDefaults()->dictionaryForKey(RIDiskImageCache::ExpirationDefaultsKey);
    ASSERT_TRUE(table && table->contains(cover.absoluteString()));
    EXPECT_EQ((*table)[cover.absoluteString()].date(), clock.now().addingSeconds(7200));

    // The memory entry ends after 3600 seconds; the disk file stays.
    testsupport::runFor(3601);
    EXPECT_FALSE(RIInMemoryImageCache::sharedCache()->hasImageForURL(cover));
    EXPECT_TRUE(RIDiskImageCache::sharedCache()->hasImageForURL(cover));
}

// The path is not served, so any request would fail. A memory hit is shown inside setUrl itself:
// one show, not faded, loading never reported, and no request at all.
TEST_F(ControllerTest, AMemoryHitShowsAtOnceWithoutFadeOrLoading) {
    auto image = gfx::Image::blank(5, 5);
    auto cover = url("/not-served.jpg");
    RIInMemoryImageCache::sharedCache()->setImage(image, cover, core::Date::now().addingSeconds(60));
    auto controller = makeController();
    controller->setUrl(core::Value(cover));
    EXPECT_EQ(view->image(), image);
    ASSERT_EQ(recorder->shown.size(), 1u);
    EXPECT_FALSE(recorder->shown[0].faded);
    EXPECT_TRUE(recorder->loading.empty());
    EXPECT_EQ(server.requestCount(), 0u);
}

// Setting the same Value object again, whether during or after the load, starts nothing: one
// request and one true/false pair. An equal but distinct Value counts as a new setting. It shows
// the cached image at once, from memory, with no further request.
TEST_F(ControllerTest, TheSameURLObjectLoadsOnceAnEqualDistinctOneLoadsAgainFromMemory) {
    auto cover = core::Value(serve("/a.jpg", sampleimages::jpeg(8, 8)));
    auto controller = makeController();
    controller->setUrl(cover);
    controller->setUrl(cover);
    ASSERT_TRUE(waitUntilShown());
    controller->setUrl(cover);
    testsupport::drainMainLoop();
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(recorder->loading, (std::vector<bool>{true, false}));

    view->setImage(placeholder);  // a screen changed it; an equal URL object shows the cached image again
    recorder->shown.clear();
    controller->setUrl(core::Value(url("/a.jpg")));
    ASSERT_EQ(recorder->shown.size(), 1u);
    EXPECT_EQ(view->image(), RIInMemoryImageCache::sharedCache()->imageForURL(url("/a.jpg")));
    EXPECT_EQ(server.requestCount(), 1u);
}

// Clearing the URL while the fetch runs nulls the view's image, even though it held the
// placeholder, ends loading and drops the fetcher. A fresh controller whose very first setting is
// an empty string leaves the placeholder alone.
TEST_F(ControllerTest, SettingNoURLClearsTheViewPlaceholderIncluded) {
    auto controller = makeController();
    controller->setUrl(core::Value(serve("/a.jpg", sampleimages::jpeg(8, 8))));
    controller->setUrl(core::Value());
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_FALSE(controller->loading());
    EXPECT_EQ(controller->httpFetcher(), nullptr);

    auto fresh = std::make_shared<RIRemoteController>();
    view->setImage(placeholder);
    fresh->setImageView(view);
    fresh->setUrlString("");  // no URL, set for the first time: nothing happens
    EXPECT_EQ(view->image(), placeholder);
}

// The image is cached in memory first, so setting the string shows it without a fetch. urlString
// returns the same text directly and through valueForKey. Text that does not parse leaves url nil.
TEST_F(ControllerTest, URLStringReadsAndWritesTheURL) {
    auto controller = makeController();
    RIInMemoryImageCache::sharedCache()->setImage(placeholder, url("/a.jpg"), core::Date::now().addingSeconds(60));
    controller->setUrlString(server.url("/a.jpg"));
    EXPECT_TRUE(controller->url().isURL());
    EXPECT_EQ(controller->urlString(), server.url("/a.jpg"));
    EXPECT_EQ(controller->valueForKey("urlString").string(), server.url("/a.jpg"));
    controller->setUrlString("not a url");
    EXPECT_TRUE(controller->url().isNil());
}

// Which loads fade: the disk road unless animateRemoteFetchOnly, the network
// road always, and neither without the cross-dissolve.
struct FadeCase {
    // Becomes the instantiated test's name suffix through the lambda below.
    const char* name;
    bool fromDisk;
    bool animateRemoteFetchOnly;
    bool crossDissolve;
    // The expected outcome for the three settings before it.
    bool faded;
};

class FadeTest : public RemoteImageTest, public testing::WithParamInterface<FadeCase> {};

// When fromDisk is set, the body is written to disk before the controller exists, so the load
// reads it and makes no request. Otherwise it comes from the server. In both cases loading is true
// right after setUrl, and the decoded image ends up in memory.
TEST_P(FadeTest, FadesAsConfigured) {
    const FadeCase& c = GetParam();
    auto body = sampleimages::jpeg(12, 10);
    auto cover = serve("/cover.jpg", body);
    if (c.fromDisk) RIDiskImageCache::sharedCache()->setImageData(body, cover, core::Date::now().addingSeconds(60));
    auto controller = makeController();
    controller->setAnimateRemoteFetchOnly(c.animateRemoteFetchOnly);
    controller->setEnableCrossDissolveAnimation(c.crossDissolve);
    controller->setUrl(core::Value(cover));
    EXPECT_TRUE(controller->loading());
    ASSERT_TRUE(waitUntilShown());
    EXPECT_EQ(recorder->shown.back().faded, c.faded);
    EXPECT_EQ(view->image()->pixelWidth(), 12);
    EXPECT_EQ(server.requestCount(), c.fromDisk ? 0u : 1u);
    EXPECT_FALSE(controller->loading());
    EXPECT_TRUE(RIInMemoryImageCache::sharedCache()->hasImageForURL(cover));
}

// The lambda names each instance after its case, for example DiskWithRemoteOnlyDoesNot.
INSTANTIATE_TEST_SUITE_P(Roads, FadeTest,
                         testing::Values(FadeCase{"DiskFades", true, false, true, true},
                                         FadeCase{"DiskWithRemoteOnlyDoesNot", true, true, true, false},
                                         FadeCase{"NetworkWithRemoteOnlyFades", false, true, true, true},
                                         FadeCase{"DiskWithoutCrossDissolve", true, false, false, false},
                                         FadeCase{"NetworkWithoutCrossDissolve", false, false, false, false}),
                         [](const testing::TestParamInfo<FadeCase>& p) { return std::string(p.param.name); });

// The recorded end is 7200 and the clock stands at 7300, yet the disk road serves the file with no
// request. Only the background event's purge then removes it.
TEST_F(ControllerTest, AnExpiredDiskFileIsStillUsedUntilThePurge) {
    testsupport::ScopedManualClock clock;
    auto body = sampleimages::jpeg(9, 9);
    auto cover = serve("/cover.jpg", body);
    RIDiskImageCache::sharedCache()->setImageData(body, cover, clock.now().addingSeconds(7200));
    testsupport::drainMainLoop();
    clock.advance(7300);
    auto controller = makeController();
    controller->setUrl(core::Value(cover));
    ASSERT_TRUE(waitUntilShown());
    EXPECT_EQ(server.requestCount(), 0u);

    ui::Application::sharedApplication()->enterBackground();
    EXPECT_FALSE(RIDiskImageCache::sharedCache()->hasImageForURL(cover));
}

TEST_F(ControllerTest, ANewURLStopsTheFetchUnderWayWhoseImageIsNeverShown) {
    server.answer("/slow.jpg", {.status = 200,
                                .contentType = "image/jpeg",
                                .body = sampleimages::asString(sampleimages::jpeg(40, 40)),
                                .delay = 300ms});
    auto fast = serve("/fast.jpg", sampleimages::jpeg(20, 20));
    auto controller = makeController();
    controller->setUrl(core::Value(url("/slow.jpg")));
    // Held here so its state can be checked after the controller has moved on.
    auto slowFetch = controller->httpFetcher();
    ASSERT_NE(slowFetch, nullptr);
    controller->setUrl(core::Value(fast));
    EXPECT_FALSE(slowFetch->isFetching());
    ASSERT_TRUE(waitUntilShown());
    testsupport::runFor(0.5);
    ASSERT_EQ(recorder->shown.size(), 1u);
    EXPECT_EQ(view->image()->pixelWidth(), 20);
    EXPECT_FALSE(RIDiskImageCache::sharedCache()->hasImageForURL(url("/slow.jpg")));
}

struct FailureCase {
    const char* name;
    // Whatever the fixture server sends for the request, including a dropped connection.
    fixtureserver::FixtureServer::Answer answer;
};

class FailureTest : public RemoteImageTest, public testing::WithParamInterface<FailureCase> {};

// Every failing answer leaves the placeholder, shows nothing, stores nothing on disk and logs
// nothing, while loading still ends.
TEST_P(FailureTest, LeavesTheViewAsItWasEndsLoadingAndLogsNothing) {
    server.answer("/cover.jpg", GetParam().answer);
    auto controller = makeController();
    testsupport::LogCapture log;
    controller->setUrl(core::Value(url("/cover.jpg")));
    ASSERT_TRUE(testsupport::runUntil([&] { return !controller->loading(); }));
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_TRUE(recorder->shown.empty());
    EXPECT_FALSE(RIDiskImageCache::sharedCache()->hasImageForURL(url("/cover.jpg")));
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

// ServerError carries an image content type, so only its status makes it fail. Dropped closes
// before any answer, and CutShort closes partway through a 200 body.
INSTANTIATE_TEST_SUITE_P(
    Answers, FailureTest,
    testing::Values(FailureCase{"NotFound", {.status = 404, .body = "no such image"}},
                    FailureCase{"ServerError", {.status = 500, .contentType = "image/jpeg", .body = "oops"}},
                    FailureCase{"Dropped", {.drop = fixtureserver::FixtureServer::Answer::Drop::BeforeAnswer}},
                    FailureCase{"CutShort",
                                {.status = 200,
                                 .contentType = "image/jpeg",
                                 // Begins as a JPEG: only the cut ends it.
                                 .body = "\xff\xd8\xff" + std::string(4000, 'x'),
                                 .drop = fixtureserver::FixtureServer::Answer::Drop::MidBody}}),
    [](const testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

// Bodies that are no image, or no whole image, or too large a picture: no
// image, no crash, at most one log line per load.
struct BadBodyCase {
    const char* name;
    // Served as is for /cover.jpg.
    core::Data body;
    const char* logged;  // the one line expected, or null for none
};

// Overwrites the height and width fields of the first SOF0 frame header, each big-endian. After FF
// C0 come a two-byte length and a one-byte precision, so height sits at i+5..i+6 and width at
// i+7..i+8. For 20000 = 0x4E20 the bytes are 0x4E, 0x20. The scan data stays that of 16x16.
core::Data jpegDeclaring(int width, int height) {
    // A small JPEG whose frame header (SOF0) is rewritten to declare another size.
    core::Data bytes = sampleimages::jpeg(16, 16);
    // The bound i + 8 < size keeps every index written inside the buffer. If no marker is found,
    // the bytes come back unchanged.
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xff && bytes[i + 1] == 0xc0) {
            bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(height & 0xff);
            bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(width & 0xff);
            break;
        }
    }
    return bytes;
}

// An HTML body that yields no image.
core::Data htmlPage() {
    std::string page = "<html><body>Not found</body></html>";
    return core::Data(page.begin(), page.end());
}

// Reads a fixture file under gfx/ as raw bytes. A missing file gives empty data.
core::Data fixture(const std::string& name) {
    std::string bytes =
        core::Paths::readFile(testsupport::FixtureServer::fixturesDirectory() + "/gfx/" + name).value_or("");
    return core::Data(bytes.begin(), bytes.end());
}

class BadBodyTest : public RemoteImageTest, public testing::WithParamInterface<BadBodyCase> {};

// Such a body is never written to the disk cache; the refusal is remembered
// for the run, so that another view of the same address neither fetches nor
// decodes it again.
TEST_P(BadBodyTest, ShowsNoImageIsNotCachedAndIsNotFetchedAgain) {
    // After the refused load, loading ends, the image is null, nothing is on disk, and exactly one
    // line is logged, holding the case's text when given. A second controller on another view then
    // ends with a null image, no further request and no log, so the refusal is kept per URL.
    const BadBodyCase& c = GetParam();
    auto cover = serve("/cover.jpg", c.body);
    testsupport::LogCapture log;
    auto controller = makeController();
    controller->setUrl(core::Value(cover));
    ASSERT_TRUE(waitUntilShown());
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_FALSE(controller->loading());
    EXPECT_FALSE(RIDiskImageCache::sharedCache()->hasImageForURL(cover));
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    if (c.logged) {
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }

    log.clear();
    auto again = std::make_shared<RIRemoteController>();
    auto other = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 10, 10});
    other->setImage(placeholder);
    again->setImageView(other);
    again->setUrl(core::Value(cover));
    ASSERT_TRUE(testsupport::runUntil([&] { return !again->loading(); }));
    EXPECT_EQ(other->image(), nullptr);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

// HugePNG and HugeJPEG declare 20000x20000, that is 400 megapixels. PNGPastThePhoneLimit declares
// 5000x5000, 25 megapixels, past the stated 16. JPEGDeclaringMoreThanItsData declares 4000x4000
// over data for 16x16.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BadBodyTest,
    testing::Values(
        BadBodyCase{"HTMLPage", htmlPage(), "no image in the answer"},
        BadBodyCase{"EmptyBody", core::Data{}, "no image in the answer"},
        BadBodyCase{"TruncatedJPEG", sampleimages::truncated(sampleimages::jpeg(64, 48), 0.5), "JPEG"},
        BadBodyCase{"TruncatedPNG", sampleimages::truncated(sampleimages::png(64, 48, 0x336699), 0.6), "PNG"},
        BadBodyCase{"HugePNG", sampleimages::pngHeaderOnly(20000, 20000), "larger than allowed"},
        BadBodyCase{"HugeJPEG", jpegDeclaring(20000, 20000), "larger than allowed"},
        // Past the 16 megapixels of a remote image, told by the
        // header alone (the file holds no pixel data).
        BadBodyCase{"PNGPastThePhoneLimit", sampleimages::pngHeaderOnly(5000, 5000), "larger than allowed"},
        BadBodyCase{"JPEGScanCutAtEndMarker", fixture("scan-cut-at-eoi.jpg"), "premature end of data segment"},
        BadBodyCase{"ProgressiveJPEGScanCutAtEndMarker", fixture("scan-cut-at-eoi-progressive.jpg"),
                    "premature end of data segment"},
        BadBodyCase{"JPEGDeclaringMoreThanItsData", jpegDeclaring(4000, 4000), "cannot hold"}),
    [](const testing::TestParamInfo<BadBodyCase>& p) { return std::string(p.param.name); });

// A body that begins as no picture the toolkit reads is not downloaded
// further: served without end, its load still ends, with no picture.
struct NoPictureCase {
    const char* name;
    // The opening bytes of the body. The rest is padded with spaces.
    const char* start;
};

class NoPictureStreamTest : public RemoteImageTest, public testing::WithParamInterface<NoPictureCase> {};

// The body is served again every 500 ms, so the answer never ends. The load must still finish
// within the 30 s wait, from its first bytes, with a logged line and a refusal recorded for the
// URL.
TEST_P(NoPictureStreamTest, IsStoppedAtItsFirstBytes) {
    std::string body(GetParam().start);
    // resize pads with spaces, or cuts a longer start, to exactly 65536 bytes.
    body.resize(64 * 1024, ' ');
    server.answer("/logo", {.status = 200,
                            .contentType = "image/png",
                            .body = body,
                            .repeatEvery = std::chrono::milliseconds(500),
                            .repeatAhead = 1});
    testsupport::LogCapture log;
    auto controller = makeController();
    controller->setUrl(core::Value(url("/logo")));
    ASSERT_TRUE(testsupport::runUntil([&] { return !controller->loading(); }, 30));
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_TRUE(log.contains("no image in the answer")) << log.text();
    EXPECT_TRUE(RIInMemoryImageCache::sharedCache()->isRefused(url("/logo")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NoPictureStreamTest,
                         testing::Values(NoPictureCase{"GIF", "GIF89a\x10\x00\x10\x00"},
                                         NoPictureCase{"WebP", "RIFF\x24\x00\x00\x00WEBPVP8 "},
                                         NoPictureCase{"BMP", "BM\x36\x00\x0c\x00\x00\x00"},
                                         NoPictureCase{"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\">"},
                                         NoPictureCase{"HTML", "<!DOCTYPE html><html><body>Erreur"}),
                         [](const testing::TestParamInfo<NoPictureCase>& p) { return std::string(p.param.name); });

// A refusal is remembered as long as its answer says it holds: an answer
// valid for no time is asked again by the next view.
TEST_F(ControllerTest, ARefusalLastsAsLongAsItsAnswer) {
    struct Validity {
        const char* cacheControl;
        // How many of the two loads of one case reach the server.
        std::size_t requests;
    };
    // With no Cache-Control, or max-age=600, the refusal holds, so two controllers make one
    // request between them. max-age=0 lets it lapse at once, so the second controller asks again
    // and the count is two.
    for (const Validity& c : {Validity{nullptr, 1}, Validity{"max-age=600", 1}, Validity{"max-age=0", 2}}) {
        SCOPED_TRACE(c.cacheControl ? c.cacheControl : "none");
        // Refusals are kept in the memory cache, so it is purged before each case. A separate path
        // per case also keeps an earlier case's answer from serving this one.
        RIInMemoryImageCache::sharedCache()->purge();
        const std::string path = std::string("/refused/") + (c.cacheControl ? c.cacheControl : "none");
        // The body starts like a GIF while the type says PNG, so each load is refused.
        testsupport::FixtureServer::Answer answer{.status = 200, .contentType = "image/png", .body = "GIF89a, no PNG"};
        if (c.cacheControl) answer.headers = {{"Cache-Control", c.cacheControl}};
        server.answer(path, answer);
        // Counting from here separates each case from the requests made by the cases before it.
        const std::size_t before = server.requestCount();
        for (int i = 0; i < 2; ++i) {
            auto controller = std::make_shared<RIRemoteController>();
            auto other = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 10, 10});
            controller->setImageView(other);
            controller->setUrl(core::Value(url(path)));
            ASSERT_TRUE(testsupport::runUntil([&] { return !controller->loading(); }));
            EXPECT_EQ(other->image(), nullptr);
        }
        EXPECT_EQ(server.requestCount() - before, c.requests);
    }
}

// A stored file that does not decode (an error page an older version kept,
// a damaged file) is removed and the image fetched again.
TEST_F(ControllerTest, ADiskEntryThatDoesNotDecodeIsRemovedAndFetchedAgain) {
    // An HTML page is stored on disk under the cover's URL. The disk road fails to decode it,
    // removes it and fetches the real 10x10 photo, whose bytes then replace the page on disk, with
    // one request in all.
    core::Data photo = sampleimages::jpeg(10, 10);
    auto cover = serve("/cover.jpg", photo);
    auto disk = RIDiskImageCache::sharedCache();
    ASSERT_TRUE(disk->setImageData(htmlPage(), cover, core::Date::now().addingSeconds(7200)));
    auto controller = makeController();
    controller->setUrl(core::Value(cover));
    ASSERT_TRUE(testsupport::runUntil([&] { return view->image() && view->image() != placeholder; }));
    EXPECT_EQ(view->image()->pixelWidth(), 10);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(disk->imageDataForURL(cover), photo);
    // The image can show before loading ends, and this wait checks that loading does end.
    ASSERT_TRUE(testsupport::runUntil([&] { return !controller->loading(); }));
}

// The folder cannot be made, so the disk write fails. The image still shows and reaches the memory
// cache, and exactly one failure line is logged.
TEST_F(ControllerTest, AFailedDiskWriteIsLoggedAndTheImageStillShows) {
    auto cover = serve("/cover.jpg", sampleimages::jpeg(10, 10));
    // A plain file where the URL's folder should go.
    ASSERT_TRUE(
        core::Paths::writeFileAtomically(core::Paths::cachesDirectory() + "/" + ri_sha1(cover.absoluteString()), "x"));
    testsupport::LogCapture log;
    auto controller = makeController();
    controller->setUrl(core::Value(cover));
    ASSERT_TRUE(waitUntilShown());
    EXPECT_NE(view->image(), nullptr);
    EXPECT_TRUE(RIInMemoryImageCache::sharedCache()->hasImageForURL(cover));
    EXPECT_EQ(log.count("failed to cache image: "), 1u) << log.text();
}

// ---- a result that arrives after the URL changed ----------------------------

class StaleResultTest : public RemoteImageTest, public testing::WithParamInterface<const char*> {};

// On the disk road the file is read on the queue; on the network road the fetch finishes first and
// hands its body over. The queue is then flushed with an empty sync, and the URL switches to one
// already in memory. Draining the main loop and running 0.1 s more must leave the current image
// and end loading.
TEST_P(StaleResultTest, IsNeverShownInPlaceOfTheCurrentURLsImage) {
    auto body = sampleimages::jpeg(33, 33);
    auto previousRow = serve("/previous.jpg", body);
    const bool fromDisk = std::string(GetParam()) == "disk";
    if (fromDisk) RIDiskImageCache::sharedCache()->setImageData(body, previousRow, core::Date::now().addingSeconds(60));
    auto controller = makeController();
    controller->setUrl(core::Value(previousRow));
    if (!fromDisk) {
        // The fetch completes and hands the body to the queue...
        ASSERT_TRUE(testsupport::runUntil([&] { return controller->httpFetcher() == nullptr; }));
    }
    // ...whose read or decode has run, its result now waiting for the main
    // thread, when the cell is reused for another row.
    controller->opQueue().sync([] {});
    auto currentRow = gfx::Image::blank(7, 7);
    RIInMemoryImageCache::sharedCache()->setImage(currentRow, url("/current.jpg"), core::Date::now().addingSeconds(60));
    controller->setUrl(core::Value(url("/current.jpg")));
    EXPECT_EQ(view->image(), currentRow);

    testsupport::drainMainLoop();
    testsupport::runFor(0.1);
    EXPECT_EQ(view->image(), currentRow);
    EXPECT_FALSE(controller->loading());
    // The stale image was right for its own URL: the memory cache keeps it.
    EXPECT_TRUE(RIInMemoryImageCache::sharedCache()->hasImageForURL(previousRow));

    // Also when the new URL is none: the view stays empty.
    controller->setUrl(core::Value(previousRow));
    controller->setUrl(core::Value());
    testsupport::drainMainLoop();
    EXPECT_EQ(view->image(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Roads, StaleResultTest, testing::Values("disk", "network"));

// After the view's image is nulled, the same Value object loads again and shows the cached image
// at once. With memory purged and the placeholder back, it reads from disk, so the server still
// sees one request.
TEST_F(ControllerTest, ACellClearedForReuseShowsItsImageAgainForTheSameURLObject) {
    auto cover = core::Value(serve("/cover.jpg", sampleimages::jpeg(14, 14)));
    auto controller = makeController();
    controller->setUrl(cover);
    ASSERT_TRUE(waitUntilShown());
    auto shown = view->image();

    view->setImage(nullptr);  // prepared for reuse
    controller->setUrl(cover);
    EXPECT_EQ(view->image(), shown);  // from the memory cache, at once

    RIInMemoryImageCache::sharedCache()->purge();
    view->setImage(placeholder);
    controller->setUrl(cover);
    ASSERT_TRUE(testsupport::runUntil([&] { return view->image() != placeholder; }));
    EXPECT_EQ(view->image()->pixelWidth(), 14);
    EXPECT_EQ(server.requestCount(), 1u);  // read back from the disk cache
}

// ---- activity indicator -----------------------------------------------------

TEST_F(ControllerTest, AnIndicatorEnabledBeforeTheViewIsSetSpinsCentredOnItWhileLoading) {
    // The 50 ms delay keeps the load running long enough to see the indicator spin.
    server.answer("/cover.jpg", {.status = 200,
                                 .contentType = "image/jpeg",
                                 .body = sampleimages::asString(sampleimages::jpeg(8, 8)),
                                 .delay = 50ms});
    // Enabled before the view is set, the indicator is made and added when setImageView runs. It
    // is centred on the view at (40, 30), white, and hidden until a load starts.
    auto controller = std::make_shared<RIRemoteController>();
    controller->setEnableActivityIndicator(true);
    controller->setImageView(view);
    auto indicator = controller->activityIndicatorView();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->superview(), view.get());
    EXPECT_EQ(indicator->center(), (gfx::Point{40, 30}));
    EXPECT_EQ(indicator->activityIndicatorViewStyle(), ui::ActivityIndicatorViewStyle::White);
    EXPECT_TRUE(indicator->isHidden());

    controller->setUrl(core::Value(url("/cover.jpg")));
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_FALSE(indicator->isHidden());
    // Once loading ends, the indicator stops animating and is hidden again.
    ASSERT_TRUE(testsupport::runUntil([&] { return !controller->loading(); }));
    EXPECT_FALSE(indicator->isAnimating());
    EXPECT_TRUE(indicator->isHidden());

    // Moving to another view moves the indicator; no view puts it at the origin.
    auto other = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 200, 100});
    // A 200x100 view moves the indicator's centre to (100, 50), half its size.
    controller->setImageView(other);
    EXPECT_EQ(indicator->superview(), other.get());
    EXPECT_EQ(indicator->center(), (gfx::Point{100, 50}));
    controller->setImageView(nullptr);
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_EQ(indicator->center(), (gfx::Point{0, 0}));
}

// Enabled only after the view was set, the indicator is not created here, so the view holds no
// subviews before or after the load.
TEST_F(ControllerTest, AnIndicatorEnabledAfterTheViewIsSetIsNeverShown) {
    server.answer("/cover.jpg", {.status = 200,
                                 .contentType = "image/jpeg",
                                 .body = sampleimages::asString(sampleimages::jpeg(8, 8)),
                                 .delay = 50ms});
    auto controller = makeController();
    EXPECT_EQ(controller->activityIndicatorView(), nullptr);  // not enabled: none
    controller->setEnableActivityIndicator(true);
    controller->setUrl(core::Value(url("/cover.jpg")));
    EXPECT_TRUE(view->subviews().empty());
    ASSERT_TRUE(waitUntilShown());
    EXPECT_TRUE(view->subviews().empty());
}

// Turning the indicator off removes it as a subview and drops the controller's reference, so
// activityIndicatorView returns null.
TEST_F(ControllerTest, TurningTheIndicatorOffTakesItOffTheView) {
    auto controller = std::make_shared<RIRemoteController>();
    controller->setEnableActivityIndicator(true);
    controller->setImageView(view);
    ASSERT_EQ(view->subviews().size(), 1u);
    controller->setEnableActivityIndicator(false);
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_EQ(controller->activityIndicatorView(), nullptr);
}

// Releasing the only reference destroys the controller at once, mid-fetch. The fetcher goes too
// within the 60 s wait, and the view keeps its placeholder.
TEST_F(ControllerTest, AControllerGoneDuringAFetchLeavesNothingBehind) {
    server.answer("/cover.jpg", {.status = 200,
                                 .contentType = "image/jpeg",
                                 .body = sampleimages::asString(sampleimages::jpeg(8, 8)),
                                 .delay = 100ms});
    auto controller = makeController();
    controller->setUrl(core::Value(url("/cover.jpg")));
    // Weak references watch the fetcher and the controller without keeping either alive.
    core::WeakRef<net::HTTPFetcher> fetch = controller->httpFetcher();
    core::WeakRef<RIRemoteController> weak = controller;
    controller.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(testsupport::runUntil([&] { return fetch.expired(); }, 60));
    EXPECT_EQ(view->image(), placeholder);
}

using ControllerDeathTest = ControllerTest;

// Calling setUrl, or the image-view table's setImageURL, from another thread aborts with a message
// matching the pattern. EXPECT_DEATH runs each call in a child process, so the test itself goes
// on.
TEST_F(ControllerDeathTest, TheControllerAndTheImageViewTableStopWhenUsedFromAnotherThread) {
    // A regular expression matched against the abort message; the thread ids may be any digits.
    const char* misuse = "used on thread [0-9]+.*, but it belongs to thread [0-9]+";
    auto controller = makeController();
    EXPECT_DEATH(std::thread([&] { controller->setUrl(core::Value()); }).join(), misuse);
    EXPECT_DEATH(std::thread([&] { RIImageViewRemoteImage::setImageURL(*view, core::Value()); }).join(), misuse);
}

}  // namespace
