// The audio controller over the real player: media served by the fixture
// server on loopback, decoded at real speed into the fakesink.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "radio/core/audio/KRAudioController.h"
#include "tests/radio/core/audio/AudioNotificationRecorder.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

using testsupport::runUntil;

// GStreamer keeps its plug-in registry in the cache folder, which is fresh
// for every test: one registry beside the test program spares each test a
// rescan. Set before the first player starts GStreamer.
const bool environmentReady = [] {
    char path[PATH_MAX] = {};
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string program(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    setenv("GST_REGISTRY", (program.substr(0, program.rfind('/') + 1) + "gstreamer-registry.bin").c_str(), 0);
    setenv("KESTREL_AUDIO_SINK", "fakesink sync=true", 0);
    return true;
}();

constexpr double kTimeout = 60;

class KRAudioControllerPlaybackTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(environmentReady);
        ASSERT_TRUE(server.isListening());
    }
    void prepare(const std::string& path) { controller->prepareAudioWithURL(*core::URL::parse(server.url(path))); }
    bool heard(const std::string& name) const { return notifications.contains(name); }

    testsupport::FixtureServer server;
    core::Ref<KRAudioController> controller = std::make_shared<KRAudioController>();
    AudioNotificationRecorder notifications{*controller};
};

TEST_F(KRAudioControllerPlaybackTest, FilePlaysToItsEndAndStops) {
    prepare("/media/tone.mp3");
    ASSERT_TRUE(runUntil([&] { return heard("did-prepare"); }, kTimeout));
    controller->play();
    ASSERT_TRUE(runUntil([&] { return heard("did-stop"); }, kTimeout));

    EXPECT_EQ(notifications.names(),
              (std::vector<std::string>{"will-prepare", "did-prepare", "did-start", "did-stop"}));
    EXPECT_EQ(controller->state(), KRAudioStateStopped);
    EXPECT_EQ(controller->avPlayer(), nullptr);
}

TEST_F(KRAudioControllerPlaybackTest, MissingFileFailsAndDoesNotPlay) {
    prepare("/media/missing.mp3");
    ASSERT_TRUE(runUntil([&] { return heard("did-fail"); }, kTimeout));
    ASSERT_NE(controller->lastError(), nullptr);

    controller->play();
    EXPECT_EQ(notifications.names(), (std::vector<std::string>{"will-prepare", "did-fail"}));
    EXPECT_EQ(controller->state(), KRAudioStateStopped);
}

}  // namespace
