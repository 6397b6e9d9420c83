/*
 * Exercises the radio model objects built on the test context. The media image URLs are made from
 * a host, type, identifier, fingerprint and the screen scale, and they post change notices. The
 * file also covers a track's local play time, French relative dates rounded to the nearest unit
 * under a manual clock, a video's derived values, a video channel made once and reused, and radios
 * looked up by identifier or listed when enabled. Observer records the key paths it is told about
 * so the tests can check which derived keys change.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "libs/environments/HSEnvironment.h"
#include "radio/core/model/KRMedia.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRRelativeDate.h"
#include "radio/core/model/KRTrack.h"
#include "radio/core/model/KRVideo.h"
#include "radio/core/model/KRVideoChannel.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/support/RunLoopDrivers.h"

using radiotest::insert;
using radiotest::radioContext;

namespace {

class Observer : public core::Object {
    CORE_OBJECT(Observer)
public:
    // Key paths in the order their notices arrived; the change and the object are ignored.
    std::vector<std::string> keys;
    void observeValueForKeyPath(std::string_view keyPath, core::Object&, const core::Change&,
                                core::ObservationContext) override {
        keys.emplace_back(keyPath);
    }
};
CORE_DEFINE_CLASS(Observer, core::Object)

struct MediaCase {
    // A nil value stands for an absent type, identifier or fingerprint.
    core::Value type;
    core::Value identifier;
    core::Value fingerprint;
    const char* mediaPath;     // of mediaURL; null: no URL
    const char* media320Path;  // of media320x213URL at scale 2
    // Prints the three values so a failing case is named by its type, identifier and fingerprint.
    friend void PrintTo(const MediaCase& c, std::ostream* out) {
        *out << c.type.description() << "/" << c.identifier.description() << "/" << c.fingerprint.description();
    }
};

class MediaImagePaths : public ::testing::TestWithParam<MediaCase> {};

TEST_P(MediaImagePaths, FollowTypeIdentifierRatioWidthAndFingerprint) {
    const MediaCase& c = GetParam();
    core::Dictionary values{{"identifier", c.identifier.isNil() ? core::Value(99) : c.identifier}};
    auto media = std::dynamic_pointer_cast<KRMedia>(insert("Media", values));
    ASSERT_TRUE(media);
    if (c.identifier.isNil()) media->setValueForKey(core::Value(), "identifier");  // unsaved: a media without id
    media->setValueForKey(c.type, "type");
    media->setValueForKey(c.fingerprint, "fingerprint");
    // The host ends with a slash, and each path is appended to it as it is.
    media->setHostURL(core::URL::parse("http://media.test/images/"));
    // A scale of 2 doubles the 320 width of the smaller image, giving the 640 in ratio213_640.
    KRMedia::setScreenScale(2.0);

    auto url = media->mediaURL();
    auto url320 = media->media320x213URL();
    // The scale is reset before any assertion can return early, so the shared setting does not
    // reach other tests.
    KRMedia::setScreenScale(1.0);
    // A null expected path means neither URL may be made.
    if (!c.mediaPath) {
        EXPECT_FALSE(url.has_value());
        EXPECT_FALSE(url320.has_value());
        return;
    }
    ASSERT_TRUE(url && url320);
    EXPECT_EQ(url->absoluteString(), std::string("http://media.test/images/") + c.mediaPath);
    EXPECT_EQ(url320->absoluteString(), std::string("http://media.test/images/") + c.media320Path);
}

INSTANTIATE_TEST_SUITE_P(
    Radio, MediaImagePaths,
    ::testing::Values(
        MediaCase{"emission", 7, {}, "emission-7-ratio2_800/media.jpg", "emission-7-ratio213_640/media.jpg"},
        MediaCase{"emission", 7, 3, "emission-7-ratio2_800-f3/media.jpg", "emission-7-ratio213_640-f3/media.jpg"},
        MediaCase{{}, 7, 3, nullptr, nullptr}, MediaCase{"emission", {}, 3, nullptr, nullptr},
        // The type comes from the server: it may not lead elsewhere on the media host.
        MediaCase{"../admin", 7, 3, nullptr, nullptr}, MediaCase{"a/b", 7, 3, nullptr, nullptr},
        // Nor may a fingerprint that is not a plain word, whatever the model says of it.
        MediaCase{"emission", 7, "1/../../admin", nullptr, nullptr}));

TEST(RadioModel, MediaHostComesFromTheEnvironmentAndImageURLsFollowTheirSources) {
    auto media = std::dynamic_pointer_cast<KRMedia>(insert("Media", {{"identifier", 12}, {"type", "emission"}}));
    ASSERT_TRUE(media);
    // The host is read from the environment settings, so the test follows the current environment;
    // it must be set for the check to mean anything.
    std::string host = HSEnvironment::sharedEnvironment()->settings()["kestrelradio.media.hostname"].stringOr("");
    ASSERT_FALSE(host.empty());
    // One slash is put between host and path, and with no fingerprint there is no -f part.
    EXPECT_EQ(media->mediaURL()->absoluteString(), host + "/emission-12-ratio2_800/media.jpg");

    auto observer = std::make_shared<Observer>();
    media->addObserver(*observer, "mediaURL");
    media->addObserver(*observer, "media320x213URL");
    // Changing only the fingerprint must notify both URLs, mediaURL first.
    media->setValueForKey(core::Value(4), "fingerprint");
    EXPECT_EQ(observer->keys, (std::vector<std::string>{"mediaURL", "media320x213URL"}));
    // Observers are removed before observer is released.
    media->removeObserver(*observer, "mediaURL");
    media->removeObserver(*observer, "media320x213URL");
}

TEST(RadioModel, PlayedTimeIsTheLocalStartOfPlayOrADash) {
    auto track = std::dynamic_pointer_cast<KRTrack>(insert("Track", {{"identifier", 1}}));
    ASSERT_TRUE(track);
    // A track without dateCreated shows a dash.
    EXPECT_EQ(track->playedTime(), "-");
    // 2014-05-02 12:05:00 UTC, on the device's clock (read here through the C library).
    std::time_t start = 1399032300;
    track->setValueForKey(core::Value(core::Date{static_cast<double>(start)}), "dateCreated");
    std::tm local{};
    localtime_r(&start, &local);
    char expected[8];
    // The expected text is made with localtime_r and %H:%M, so the check holds in any time zone;
    // eight bytes hold HH:MM and its terminator.
    std::strftime(expected, sizeof expected, "%H:%M", &local);
    EXPECT_EQ(track->playedTime(), expected);
    // The same value is reachable through key-value coding under playedTime.
    EXPECT_TRUE(track->valueForKey("playedTime").isEqual(core::Value(expected)));
}

struct RelativeCase {
    double secondsAgo;
    const char* text;
    friend void PrintTo(const RelativeCase& c, std::ostream* out) { *out << c.secondsAgo << " s ago"; }
};

class RelativeDates : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(RelativeDates, RoundToTheNearestUnit) {
    // The manual clock fixes now, so each age is exact.
    testsupport::ScopedManualClock clock;
    // Under 60 s, or a date in the future such as -300, reads as less than a minute; 89 s is 1.48
    // minutes and gives 1, 90 s is 1.5 and gives 2, and 36 h is 1.5 days and gives 2 jours.
    EXPECT_EQ(kr_formatRelativeDate(clock.now().addingSeconds(-GetParam().secondsAgo)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Radio, RelativeDates,
                         ::testing::Values(RelativeCase{-300, "il y a moins d'une minute"},
                                           RelativeCase{59, "il y a moins d'une minute"},
                                           RelativeCase{60, "il y a 1 minute"}, RelativeCase{89, "il y a 1 minute"},
                                           RelativeCase{90, "il y a 2 minutes"}, RelativeCase{3600, "il y a 1 heure"},
                                           RelativeCase{5 * 3600, "il y a 5 heures"},
                                           RelativeCase{36 * 3600, "il y a 2 jours"}));

TEST(RadioModel, VideoDerivedValues) {
    // Fixing the clock makes a publish date 7200 s back read as exactly 2 heures.
    testsupport::ScopedManualClock clock;
    auto video = std::dynamic_pointer_cast<KRVideo>(insert("Video", {{"identifier", "v1"}}));
    ASSERT_TRUE(video);
    // Without thumbnailURLString there is no URL, and without publishedDate no short description.
    EXPECT_FALSE(video->hasThumbnailURL());
    EXPECT_FALSE(video->thumbnailURL().has_value());
    EXPECT_FALSE(video->shortDescription().has_value());
    video->setValueForKey(core::Value("http://img.test/v1.jpg"), "thumbnailURLString");
    video->setValueForKey(core::Value(clock.now().addingSeconds(-7200)), "publishedDate");
    EXPECT_EQ(video->thumbnailURL()->absoluteString(), "http://img.test/v1.jpg");
    EXPECT_EQ(video->shortDescription(), "il y a 2 heures");
}

TEST(RadioModel, VideoChannelIsMadeOnceAndThenReturnedUnchanged) {
    auto context = radioContext();
    auto first = KRVideoChannel::getOrCreateVideoChannelWithIdentifier("a", "First", core::Value(4),
                                                                       KRVideoChannelTypeWebsite, context);
    ASSERT_TRUE(first);
    EXPECT_FALSE(context->hasChanges()) << "a new channel is saved at once";
    // A second call with the same identifier returns the stored channel and ignores the new title,
    // order and type.
    auto second = KRVideoChannel::getOrCreateVideoChannelWithIdentifier("a", "Second", core::Value(9),
                                                                        KRVideoChannelTypeList, context);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->title(), "First");
    EXPECT_TRUE(second->order().isEqual(core::Value(4)));
    EXPECT_EQ(second->channelTypeAsEnum(), KRVideoChannelTypeWebsite);
    // Only one channel exists after both calls.
    EXPECT_EQ(radiotest::count("VideoChannel"), 1u);
}

TEST(RadioModelDeathTest, VideoChannelNeedsANameAndAContext) {
    // An empty name and a null context each abort with their own message.
    EXPECT_DEATH(KRVideoChannel::getOrCreateVideoChannelWithIdentifier("a", "", core::Value(0), 1, radioContext()),
                 "Invalid video channel name");
    EXPECT_DEATH(KRVideoChannel::getOrCreateVideoChannelWithIdentifier("a", "A", core::Value(0), 1, nullptr),
                 "Invalid moc");
}

TEST(RadioModel, RadiosByIdentifierAndTheOrderedEnabledRadios) {
    // Three radios, inserted out of identifier order, one of them disabled.
    insert("Radio", {{"identifier", 3}, {"title", "Three"}, {"enabled", true}});
    insert("Radio", {{"identifier", 1}, {"title", "One"}, {"enabled", true}});
    insert("Radio", {{"identifier", 2}, {"title", "Two"}, {"enabled", false}});

    auto radio = KRRadio::radioWithIdentifier(core::Value(3), radioContext());
    ASSERT_TRUE(radio);
    EXPECT_EQ(radio->title(), "Three");
    // An unknown identifier gives null, not an error.
    EXPECT_FALSE(KRRadio::radioWithIdentifier(core::Value(8), radioContext()));

    // Only enabled radios are listed, One before Three, whatever the insert order.
    auto ordered = KRRadio::orderedRadios();
    ASSERT_TRUE(ordered.has_value());
    ASSERT_EQ(ordered->size(), 2u);
    EXPECT_EQ((*ordered)[0]->title(), "One");
    EXPECT_EQ((*ordered)[1]->title(), "Three");
}

}  // namespace
