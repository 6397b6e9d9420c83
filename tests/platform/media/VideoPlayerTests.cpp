// The video player on the real playbin: the development server's sample
// clip (three seconds of colour bars with a tone, WebM) served over HTTP on
// loopback, its pictures taken from the appsink and its sound decoded at
// real speed into the fakesink that KESTREL_AUDIO_SINK names.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/files/Paths.h"
#include "platform/core/formats/URL.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/VideoPlayer.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

using media::VideoPlayer;
using media::VideoPlayerStatus;
using testsupport::runUntil;

const bool videoEnvironmentReady = [] {
    setenv("GST_REGISTRY", KESTREL_GST_REGISTRY, 0);
    setenv("KESTREL_AUDIO_SINK", "fakesink sync=true", 0);
    return true;
}();

constexpr double kVideoTimeout = 60;
constexpr int kClipWidth = 640;
constexpr int kClipHeight = 360;

class VideoPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(videoEnvironmentReady);
        ASSERT_TRUE(server.isListening());
        auto clip = core::Paths::readFile(KESTREL_SAMPLE_CLIP);
        ASSERT_TRUE(clip && !clip->empty()) << "the sample clip is built with the development server";
        server.answer("/videos/kr-video-1.webm", {.contentType = "video/webm", .body = *clip});
    }
    core::Ref<VideoPlayer> make(const std::string& path) {
        auto player = VideoPlayer::create(*core::URL::parse(server.baseURL() + path));
        player->setReadyHandler([this] { ++ready; });
        player->setEndHandler([this] { ++ended; });
        player->setErrorHandler([this](core::ErrorPtr error) { errors.push_back(std::move(error)); });
        player->setFrameHandler([this, weak = std::weak_ptr<VideoPlayer>(player)] {
            ++frameNotices;
            if (auto p = weak.lock())
                if (auto frame = p->takeLatestFrame()) last = std::move(*frame);
        });
        return player;
    }

    testsupport::FixtureServer server;
    int ready = 0, ended = 0, frameNotices = 0;
    std::vector<core::ErrorPtr> errors;
    media::VideoFrame last;
};

// Whether some pixel of the frame is far from black.
bool hasColour(const media::VideoFrame& frame) {
    for (std::uint32_t pixel : frame.pixels) {
        int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
        if (r + g + b > 200) return true;
    }
    return false;
}

TEST_F(VideoPlayerTest, PlaysTheSampleClipToItsEndWithItsPictures) {
    auto player = make("/videos/kr-video-1.webm");
    ASSERT_TRUE(runUntil([&] { return ready > 0 || !errors.empty(); }, kVideoTimeout));
    ASSERT_TRUE(errors.empty()) << errors.front()->description();
    EXPECT_EQ(player->status(), VideoPlayerStatus::ReadyToPlay);
    // The preroll already gave the first picture.
    ASSERT_TRUE(runUntil([&] { return last.number > 0; }, kVideoTimeout));
    EXPECT_EQ(last.width, kClipWidth);
    EXPECT_EQ(last.height, kClipHeight);
    EXPECT_EQ(last.pixels.size(), static_cast<std::size_t>(kClipWidth * kClipHeight));
    EXPECT_TRUE(hasColour(last));
    // Opaque words: the view draws them as premultiplied ARGB.
    EXPECT_EQ(last.pixels.front() >> 24, 0xffu);

    player->play();
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(runUntil([&] { return ended > 0 || !errors.empty(); }, kVideoTimeout));
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(player->isPlaying());
    // 75 pictures at 25 a second; a late one may be dropped by the sink.
    EXPECT_GE(player->framesDecoded(), 60u);
    EXPECT_GT(frameNotices, 10);
    EXPECT_EQ(ready, 1);
    ASSERT_TRUE(player->duration().has_value());
    EXPECT_NEAR(*player->duration(), 3.0, 0.2);
}

// A player made while the program's start still initialises GStreamer in
// the background waits for it from the run loop; a play() asked before its
// pipeline exists is kept and plays the clip once it is made.
TEST_F(VideoPlayerTest, APlayAskedWhileGStreamerStartsInTheBackgroundPlaysOnceItIsReady) {
    media::prepareAudioEngineInBackground();
    auto player = make("/videos/kr-video-1.webm");
    player->play();
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(runUntil([&] { return ended > 0 || !errors.empty(); }, kVideoTimeout));
    EXPECT_TRUE(errors.empty()) << errors.front()->description();
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_GE(player->framesDecoded(), 60u);
}

TEST_F(VideoPlayerTest, AnUnknownVideoFailsWithTheServersAnswerAndIsNeverReady) {
    auto player = make("/videos/no-such-video.webm");
    ASSERT_TRUE(runUntil([&] { return !errors.empty(); }, kVideoTimeout));
    EXPECT_EQ(player->status(), VideoPlayerStatus::Failed);
    EXPECT_EQ(player->error(), errors.front());
    EXPECT_EQ(ready, 0);
    player->play();  // nothing on a failed player
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayerTest, ADroppedPlayerReportsNothingMore) {
    auto player = make("/videos/kr-video-1.webm");
    ASSERT_TRUE(runUntil([&] { return ready > 0; }, kVideoTimeout));
    player->play();
    ASSERT_TRUE(runUntil([&] { return frameNotices > 2; }, kVideoTimeout));
    player->drop();
    int notices = frameNotices;
    // Longer than the clip: no end, no picture after the drop.
    testsupport::runFor(4.0);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(frameNotices, notices);
    EXPECT_TRUE(player->isDropped());
}

// A player let go of while its request waits for the server keeps its
// pipeline until the answer came (GStreamerSupport.h), also once released:
// it reports nothing, and the pipeline ends by itself.
TEST_F(VideoPlayerTest, APlayerLetGoOfBeforeItsAnswerIsHeardOfNoMoreAndEnds) {
    {
        auto player = make("/videos/kr-video-1.webm");
        player->play();
        player->drop();
    }
    EXPECT_TRUE(media::finishDroppedPlayers(kVideoTimeout));
    testsupport::drainMainLoop();
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(frameNotices, 0);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
