#pragma once
// What the radio application's tests share: each runs in the headless host,
// its requests for the build's hosts (127.0.0.1:8642) answered by a fixture
// server of the development server's files, in a home, defaults and news
// client of its own; at its end the requests it started have ended and the
// shared players, fetcher, agent and tracker are as a next test expects
// them. Each test runs in a process of its own, as CTest runs them (the
// stores and defaults are per process).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>

#include "libs/engagement/EngagementAgent.h"
#include "libs/pipeline/core/RUDNetworkActivityIndicator.h"
#include "news/services/service/BCClient.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/screens/account/KRAttributionTracker.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"

class RadioAppTest : public testing::Test {
protected:
    void SetUp() override {
        // One plug-in registry for every test process, as the media tests do
        // (each test's own home would otherwise scan the plug-ins again).
        setenv("GST_REGISTRY", KESTREL_GST_REGISTRY, 0);
        // The defaults of this test's own home, not those a test before it
        // read in the same process.
        core::UserDefaults::resetStandardUserDefaults();
        // A news client of this test's home: the instances it lists go to
        // this test's store, not to the store of a test before it.
        BCClient::resetSharedClient();
        serveAt8642(server);
        host_ = std::make_unique<ui::HeadlessHost>();
        window_ = host_->makeWindow(std::make_shared<ui::ViewController>());
    }
    void TearDown() override {
        // The requests the test started end while the server still answers,
        // and take their count off the shared activity indicator (a
        // completion dropped between tests would leave it counted for the
        // next test in the process).
        EXPECT_TRUE(testsupport::runUntil(
            [] { return RUDNetworkActivityIndicator::sharedActivityIndicator()->activityCount() == 0; }, 60))
            << "requests still under way at the end of the test";
        // The side panel's player prepares the stream: its pipeline stops
        // here, not while the process exits.
        KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
        KRAudioController::sharedInstance()->setAvPlayer(nullptr);
        net::HTTPFetcher::setConnectToForTesting({});
        net::Reachability::setSimulatedStatusForTesting(std::nullopt);
        engagement::Agent::sharedAgent()->resetForTesting();
        KRAttributionTracker::sharedTracker()->resetForTesting();
    }

    // Requests for the build's hosts (127.0.0.1:8642) reach `target`.
    static void serveAt8642(testsupport::FixtureServer& target) {
        net::HTTPFetcher::setConnectToForTesting({target.connectToEntry("127.0.0.1", 8642)});
    }

    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    std::unique_ptr<ui::HeadlessHost> host_;
    core::Ref<ui::Window> window_;
};
