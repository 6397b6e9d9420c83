#pragma once
// A radio screen's scenario opened as the program opens it: the real
// GStreamer player reads the build's registry, and the shared radio player
// lets go of its radio after each test, its track reads in flight over
// before this test's store goes away.

#include <gtest/gtest.h>

#include <cstdlib>

#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace radiotest {

class ProgramScenarioTest : public testsupport::ScenarioFixture {
protected:
    void SetUp() override { setenv("GST_REGISTRY", KESTREL_GST_REGISTRY, 0); }
    void TearDown() override {
        const auto& player = KRRadioPlayerController::sharedInstance();
        player->setRadio(nullptr);
        runUntil([&] { return player->trackRemoteObjectController()->readsInFlight() == 0; });
        testsupport::ScenarioFixture::TearDown();
    }
};

}  // namespace radiotest
