// The string digest and the two caches on their own: lifetimes on a manual
// clock, the memory warning, where the files go (and that no URL can send a
// file or a purge outside its own folder), the expiry table and its purges.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "libs/remoteimage/RIDigest.h"
#include "libs/remoteimage/RIDiskImageCache.h"
#include "libs/remoteimage/RIInMemoryImageCache.h"
#include "platform/core/files/Paths.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "tests/libs/remoteimage/SampleImages.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

// True when stat succeeds on the path, whether it names a file or a folder, so it can confirm that
// an emptied URL folder is still on disk.
bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// When the text does not parse, this records a test failure naming the text without stopping the
// test, and returns a default URL so the calls that follow still run.
core::URL url(const std::string& text) {
    auto parsed = core::URL::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(core::URL());
}

// Reads the expiry table from the standard user defaults on each call, so every check sees writes
// made since the last one. A missing key reads as an empty dictionary, never as no value.
core::Dictionary expiryTable() {
    return core::UserDefaults::standardUserDefaults()
        ->dictionaryForKey(RIDiskImageCache::ExpirationDefaultsKey)
        .value_or(core::Dictionary{});
}

// Compares with fixed digests, the empty string included. The two-byte UTF-8 characters check that
// the digest is taken over the string's bytes.
TEST(RIDigestTest, IsTheSHA1OfTheUTF8BytesInLowercaseHex) {
    EXPECT_EQ(ri_sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(ri_sha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(ri_sha1("\xc3\xa9t\xc3\xa9"), "64d0cbc5f02c3904ee4f439ca476480b67b5e3e1");  // "été"
}

// ---- memory cache ------------------------------------------------------------

class MemoryCacheTest : public testing::Test {
protected:
    // The cache is a process-wide shared object, so it is emptied before and after each test.
    // Otherwise entries and cost left by one test would change count() and totalCost() in the
    // next.
    void SetUp() override { cache->purge(); }
    void TearDown() override { cache->purge(); }

    ui::HeadlessHost host;
    // The lifetimes below run to thousands of seconds and are checked to the second, so they are
    // driven by runFor on this manual clock.
    testsupport::ScopedManualClock clock;
    // A reference to the shared cache, so every test here works on the same object.
    const core::Ref<RIInMemoryImageCache>& cache = RIInMemoryImageCache::sharedCache();
    // Costs 2*2*4 = 16 bytes, far under any limit used here, so eviction never interferes with the
    // expiry tests.
    gfx::ImagePtr image = gfx::Image::blank(2, 2);
    core::URL a = url("http://media.test/a/media.jpg");
};

// With the expiry 3600 s ahead, the entry is still found at 3599 s, and after 2 s more (3601 in
// all) it is gone. The second lookup builds a new, equal URL, so entries are found by URL equality
// rather than by object identity.
TEST_F(MemoryCacheTest, KeepsAnImageUntilItsExpiryByEqualURL) {
    EXPECT_TRUE(cache->setImage(image, a, clock.now().addingSeconds(3600)));
    EXPECT_TRUE(cache->hasImageForURL(url("http://media.test/a/media.jpg")));  // another, equal URL
    EXPECT_EQ(cache->imageForURL(a), image);
    testsupport::runFor(3599);
    EXPECT_TRUE(cache->hasImageForURL(a));
    testsupport::runFor(2);
    EXPECT_FALSE(cache->hasImageForURL(a));
    EXPECT_EQ(cache->imageForURL(a), nullptr);
}

// An expiry already past (-1 s) or equal to now, or a null image, each return true but store
// nothing. Only a missing URL returns false. None of the four sets the error, and count() stays 0.
TEST_F(MemoryCacheTest, PastExpiryOrNoImageStoresNothingAndAnswersYesNoURLAnswersNo) {
    core::ErrorPtr error;
    EXPECT_TRUE(cache->setImage(image, a, clock.now().addingSeconds(-1), &error));
    EXPECT_TRUE(cache->setImage(image, a, clock.now(), &error));
    EXPECT_TRUE(cache->setImage(nullptr, a, clock.now().addingSeconds(60), &error));
    EXPECT_FALSE(cache->setImage(image, std::nullopt, clock.now().addingSeconds(60), &error));
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(cache->count(), 0u);
}

// Stored at t=0 to end at 3600, then stored again at 3000 to end at 6600. At 4000 the newer image
// is served, so the first entry's timer did not remove its replacement. At 6601 the entry is gone.
TEST_F(MemoryCacheTest, StoringAgainRestartsTheLifetime) {
    cache->setImage(image, a, clock.now().addingSeconds(3600));
    testsupport::runFor(3000);
    auto newer = gfx::Image::blank(3, 3);
    cache->setImage(newer, a, clock.now().addingSeconds(3600));
    testsupport::runFor(1000);  // past the first entry's end
    EXPECT_EQ(cache->imageForURL(a), newer);
    testsupport::runFor(2601);
    EXPECT_FALSE(cache->hasImageForURL(a));
}

// Entering the background keeps both entries, and the memory warning clears both. Running 4000 s
// afterwards, past both 3600 s ends, leaves the count at 0 rather than disturbing anything stored
// since.
TEST_F(MemoryCacheTest, TheMemoryWarningEmptiesItTheBackgroundDoesNot) {
    auto b = url("http://media.test/b/media.jpg");
    cache->setImage(image, a, clock.now().addingSeconds(3600));
    cache->setImage(image, b, clock.now().addingSeconds(3600));
    ui::Application::sharedApplication()->enterBackground();
    EXPECT_EQ(cache->count(), 2u);
    ui::Application::sharedApplication()->receiveMemoryWarning();
    EXPECT_EQ(cache->count(), 0u);
    testsupport::runFor(4000);  // the stopped timers fire nothing
    EXPECT_EQ(cache->count(), 0u);
}

// The limit counts the bytes of pixels (4 a pixel); storing evicts the least
// recently used, a lookup counting as a use, and an image costing more than
// the whole limit is not kept.
TEST_F(MemoryCacheTest, KeepsItsCostUnderTheLimitByEvictingTheLeastRecentlyUsed) {
    // Each 10x10 image costs 10*10*4 = 400 bytes, so a limit of 1200 holds exactly three.
    cache->setCostLimit(3 * 400);  // three 10x10 pictures
    auto b = url("http://media.test/b/media.jpg"), c = url("http://media.test/c/media.jpg"),
         d = url("http://media.test/d/media.jpg"), huge = url("http://media.test/huge/media.jpg");
    auto picture = gfx::Image::blank(10, 10);
    // After this loop the order from least to most recently used is a, b, c.
    for (const auto& u : {a, b, c}) cache->setImage(picture, u, clock.now().addingSeconds(3600));
    EXPECT_EQ(cache->totalCost(), 1200u);
    // The read moves a to the most recent place, making the order b, c, a, so storing d evicts b
    // and the cost stays at 3*400.
    EXPECT_EQ(cache->imageForURL(a), picture);  // a is now the most recently used: b goes first
    cache->setImage(picture, d, clock.now().addingSeconds(3600));
    EXPECT_FALSE(cache->hasImageForURL(b));
    for (const auto& u : {a, c, d}) EXPECT_TRUE(cache->hasImageForURL(u)) << u.absoluteString();
    EXPECT_EQ(cache->totalCost(), 1200u);

    // At 20*20*4 = 1600 bytes it exceeds the whole 1200 limit, so it is refused outright. Nothing
    // is evicted for it, and a, c and d remain.
    cache->setImage(gfx::Image::blank(20, 20), huge, clock.now().addingSeconds(3600));  // 1600 bytes
    EXPECT_FALSE(cache->hasImageForURL(huge));
    EXPECT_EQ(cache->count(), 3u);

    // Storing a URL again replaces its cost; a lower limit evicts at once.
    cache->setImage(gfx::Image::blank(5, 5), c, clock.now().addingSeconds(3600));
    // c drops from 400 to 5*5*4 = 100 bytes and becomes the most recent, so the cost is 400 + 100
    // + 400 = 900 and the order is a, d, c.
    EXPECT_EQ(cache->totalCost(), 900u);
    cache->setCostLimit(450);  // a goes, then d: c (100 bytes) alone fits
    EXPECT_EQ(cache->count(), 1u);
    EXPECT_TRUE(cache->hasImageForURL(c));
    // c's re-stored entry ends 3600 s after it was stored, so after 4000 s it has expired and both
    // count and cost fall to 0.
    testsupport::runFor(4000);  // the evicted entries' timers fire nothing
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(cache->totalCost(), 0u);
    // The limit belongs to the shared cache and outlives this test, so it is restored for the
    // tests that follow.
    cache->setCostLimit(RIInMemoryImageCache::DefaultCostLimit);
}

// 64 * 1024 * 1024 = 67,108,864 bytes, which at 4 bytes a pixel holds 16,777,216 pixels.
TEST_F(MemoryCacheTest, TheDefaultLimitIsSixtyFourMegabytes) { EXPECT_EQ(cache->costLimit(), 64u * 1024 * 1024); }

// ---- disk cache --------------------------------------------------------------

class DiskCacheTest : public testing::Test {
protected:
    // Each URL's folder is made directly under this directory and named by the digest of the URL.
    std::string caches() const { return core::Paths::cachesDirectory(); }

    ui::HeadlessHost host;
    testsupport::ScopedManualClock clock;
    const core::Ref<RIDiskImageCache>& cache = RIDiskImageCache::sharedCache();
    // A 16x12 JPEG body. Its width is checked after decoding to show that the stored bytes decode.
    core::Data bytes = sampleimages::jpeg(16, 12);
};

// The two URLs differ only in one path segment and both end in media.jpg. Their separate digest
// folders keep the two files apart. Each body comes back byte for byte, and a URL never stored
// answers no and a null image.
TEST_F(DiskCacheTest, AFileLivesInAFolderNamedByTheDigestOfTheURL) {
    auto first = url("http://media.test/emission-100-ratio2_800-f1/media.jpg");
    auto second = url("http://media.test/emission-110-ratio2_800-f1/media.jpg");
    EXPECT_EQ(cache->absolutePathForURL(first), caches() + "/" + ri_sha1(first.absoluteString()) + "/media.jpg");

    ASSERT_TRUE(cache->setImageData(bytes, first, clock.now().addingSeconds(7200)));
    // A second body of another format and size, so a mix-up between the two folders would be
    // caught by the byte comparison.
    auto other = sampleimages::png(3, 3, 0x00ff00);
    ASSERT_TRUE(cache->setImageData(other, second, clock.now().addingSeconds(7200)));
    EXPECT_EQ(cache->imageDataForURL(first), bytes);  // the bytes as they came
    EXPECT_EQ(cache->imageDataForURL(second), other);
    ASSERT_TRUE(cache->hasImageForURL(first));
    auto image = cache->imageForURL(first);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 16);
    EXPECT_FALSE(cache->hasImageForURL(url("http://media.test/none/media.jpg")));
    EXPECT_EQ(cache->imageForURL(url("http://media.test/none/media.jpg")), nullptr);
}

// The file is written during the call, but the expiry is recorded later on the main queue. Just
// after the call the key is absent. Running the loop adds it with the date exactly 7200 s ahead.
// Passing no date afterwards leaves the existing entry as it was.
TEST_F(DiskCacheTest, TheExpiryIsRecordedOnTheMainQueue) {
    auto a = url("http://media.test/a.png");
    cache->setImageData(bytes, a, clock.now().addingSeconds(7200));
    EXPECT_FALSE(expiryTable().contains(a.absoluteString()));
    ASSERT_TRUE(testsupport::runUntil([&] { return expiryTable().contains(a.absoluteString()); }));
    EXPECT_EQ(expiryTable()[a.absoluteString()].date(), clock.now().addingSeconds(7200));
    cache->setExpirationDate(std::nullopt, a);  // no date: nothing
    EXPECT_TRUE(expiryTable().contains(a.absoluteString()));
}

// Expired files are found until the background or the end of the
// application purges them; the purge removes only what has expired.
class DiskCachePurgeTest : public DiskCacheTest, public testing::WithParamInterface<const char*> {};

// old ends at 7200 and fresh at 9000. The loop is drained first so that both expiries are in the
// table. Advancing 7201 s then puts only old past its end. Until one of the events arrives, the
// expired file is still found and decodes.
TEST_P(DiskCachePurgeTest, RemovesExpiredFilesAndEntriesOnly) {
    auto old = url("http://media.test/old/media.jpg");
    auto fresh = url("http://media.test/fresh/media.jpg");
    cache->setImageData(bytes, old, clock.now().addingSeconds(7200));
    cache->setImageData(bytes, fresh, clock.now().addingSeconds(9000));
    testsupport::drainMainLoop();
    clock.advance(7201);
    EXPECT_TRUE(cache->hasImageForURL(old));  // expired, still there
    EXPECT_NE(cache->imageForURL(old), nullptr);

    // Each parameter sends one of the two application events that purge the cache, and both must
    // end in the same state.
    if (std::string(GetParam()) == "background")
        ui::Application::sharedApplication()->enterBackground();
    else
        ui::Application::sharedApplication()->terminate();

    // Only the expired file and its table entry are removed. The digest folder of old is left in
    // place, empty.
    EXPECT_FALSE(cache->hasImageForURL(old));
    EXPECT_TRUE(cache->hasImageForURL(fresh));
    EXPECT_FALSE(expiryTable().contains(old.absoluteString()));
    EXPECT_TRUE(expiryTable().contains(fresh.absoluteString()));
    EXPECT_TRUE(exists(caches() + "/" + ri_sha1(old.absoluteString())));  // the emptied folder stays
    // Saved to the file, not only in memory.
    core::UserDefaults::resetStandardUserDefaults();
    EXPECT_FALSE(expiryTable().contains(old.absoluteString()));
    EXPECT_TRUE(expiryTable().contains(fresh.absoluteString()));
}

INSTANTIATE_TEST_SUITE_P(Events, DiskCachePurgeTest, testing::Values("background", "terminate"));

// With no expiry, no table entry is ever made. The purge works from the table, so even 1e6 s later
// it leaves the file.
TEST_F(DiskCacheTest, FilesWithoutARecordedExpiryAreNeverPurged) {
    auto a = url("http://media.test/a/media.jpg");
    cache->setImageData(bytes, a, std::nullopt);
    testsupport::drainMainLoop();
    clock.advance(1e6);
    cache->purgeExpiredItems();
    EXPECT_TRUE(cache->hasImageForURL(a));
}

// Both entries end at 10 s, and gone's file is unlinked directly beforehand. At 11 s the purge
// logs exactly one failure with gone's full path, still removes kept, and empties the table. A
// failed removal therefore drops its entry as well and does not stop the loop.
TEST_F(DiskCacheTest, AFailedRemovalIsLoggedAndThePurgeGoesOn) {
    auto gone = url("http://media.test/gone/media.jpg");
    auto kept = url("http://media.test/kept/media.jpg");
    cache->setImageData(bytes, gone, clock.now().addingSeconds(10));
    cache->setImageData(bytes, kept, clock.now().addingSeconds(10));
    testsupport::drainMainLoop();
    ASSERT_EQ(::unlink(cache->absolutePathForURL(gone).c_str()), 0);
    clock.advance(11);
    testsupport::LogCapture log;
    cache->purgeExpiredItems();
    EXPECT_EQ(log.count("failed to remove item at path " + cache->absolutePathForURL(gone)), 1u) << log.text();
    EXPECT_FALSE(cache->hasImageForURL(kept));
    EXPECT_TRUE(expiryTable().empty());
}

// A plain file already sits at the folder's path, so making the folder fails. setImageData returns
// false with a POSIX-domain error and no image is stored. The expiry is queued regardless and
// appears once the loop runs.
TEST_F(DiskCacheTest, AFolderThatCannotBeMadeIsAnErrorButTheExpiryIsStillRecorded) {
    auto a = url("http://media.test/a/media.jpg");
    // A plain file where the URL's folder should go.
    ASSERT_TRUE(core::Paths::writeFileAtomically(caches() + "/" + ri_sha1(a.absoluteString()), "x"));
    core::ErrorPtr error;
    EXPECT_FALSE(cache->setImageData(bytes, a, clock.now().addingSeconds(7200), &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), "NSPOSIXErrorDomain");
    EXPECT_FALSE(cache->hasImageForURL(a));
    EXPECT_TRUE(testsupport::runUntil([&] { return expiryTable().contains(a.absoluteString()); }));
}

// Unlike purgeExpiredItems, purge removes entries that have not expired. It also removes the table
// key itself, so objectForKey reports no value rather than an empty table.
TEST_F(DiskCacheTest, PurgeRemovesEveryFileAndTheTable) {
    auto a = url("http://media.test/a/media.jpg");
    auto b = url("http://media.test/b/media.jpg");
    cache->setImageData(bytes, a, clock.now().addingSeconds(7200));
    cache->setImageData(bytes, b, clock.now().addingSeconds(7200));
    testsupport::drainMainLoop();
    cache->purge();
    EXPECT_FALSE(cache->hasImageForURL(a));
    EXPECT_FALSE(cache->hasImageForURL(b));
    EXPECT_FALSE(core::UserDefaults::standardUserDefaults()->objectForKey(RIDiskImageCache::ExpirationDefaultsKey));
}

// URLs whose last path component could name something other than a file of
// the URL's own folder.
class UnsafeFileNameTest : public DiskCacheTest, public testing::WithParamInterface<const char*> {};

// For each unsafe last path component, the file takes the fallback name inside the digest folder.
// It still stores and reads back. When it expires, the purge removes only that file, leaving the
// folder and a neighbour whose end is 9000 s away.
TEST_P(UnsafeFileNameTest, IsReplacedSoThatNeitherTheFileNorThePurgeLeavesTheFolder) {
    auto unsafe = url(GetParam());
    auto neighbour = url("http://media.test/neighbour/media.jpg");
    // The folder name is the digest of the whole absolute string, so it stays a single lowercase
    // hex component whatever the URL holds.
    const std::string folder = caches() + "/" + ri_sha1(unsafe.absoluteString());
    EXPECT_EQ(cache->absolutePathForURL(unsafe), folder + "/" + RIDiskImageCache::FallbackFileName)
        << "last path component: " << unsafe.lastPathComponent();

    ASSERT_TRUE(cache->setImageData(bytes, unsafe, clock.now().addingSeconds(10)));
    ASSERT_TRUE(cache->setImageData(bytes, neighbour, clock.now().addingSeconds(9000)));
    testsupport::drainMainLoop();
    EXPECT_EQ(cache->imageDataForURL(unsafe), bytes);
    clock.advance(11);
    cache->purgeExpiredItems();

    EXPECT_FALSE(cache->hasImageForURL(unsafe));
    EXPECT_TRUE(exists(folder));
    EXPECT_TRUE(cache->hasImageForURL(neighbour));  // the caches directory and its other files stay
}

// In the last case, adjacent string literals join into one URL whose final component is too long
// for a file name.
INSTANTIATE_TEST_SUITE_P(
    Names, UnsafeFileNameTest,
    testing::Values("http://media.test/",             // "/"
                    "http://media.test/a/%2E%2E",     // ".."
                    "http://media.test/a/%2e",        // "."
                    "http://media.test/a%2F..%2F..",  // holds "/"
                    "http://media.test/a%00b.jpg",    // holds NUL
                    "http://media.test/"
                    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.jpg"));  // too long

}  // namespace
