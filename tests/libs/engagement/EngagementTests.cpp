/*
 * Exercises the engagement agent in four ways: the activity name derived from a screen class name,
 * what the shared agent records for registration, device token and push, how it reports the
 * launch-message fetch to a weakly held delegate, and the activity started at each screen
 * appearance. The two screen classes below are declared with AgentViewController as their base,
 * and their appearances are what the last test counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "libs/engagement/AgentViewController.h"
#include "libs/engagement/EngagementAgent.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controllers/NavigationController.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

// Screens as the applications declare them: each class registered under its name.
// The name is the real player's; its view is made here, since the main
// bundle holds the real player's interface file.
class KRRadioPlayerViewController : public engagement::AgentViewController {
    CORE_OBJECT(KRRadioPlayerViewController)
public:
    // Builds a 375 by 60 view in code instead of loading the interface file, so the screen can
    // appear under the headless host.
    void loadView() override { setView(std::make_shared<ui::View>(gfx::Rect{0, 0, 375, 60})); }
};
CORE_DEFINE_CLASS(KRRadioPlayerViewController, engagement::AgentViewController)

// A screen that overrides viewDidAppear calls the base first.
class BCArticleListController : public engagement::AgentViewController {
    CORE_OBJECT(BCArticleListController)
public:
    int appeared = 0;
    // The base runs first; the last test expects this screen to start one activity and to raise
    // appeared once, for its single push.
    void viewDidAppear(bool animated) override {
        engagement::AgentViewController::viewDidAppear(animated);
        ++appeared;
    }
};
CORE_DEFINE_CLASS(BCArticleListController, engagement::AgentViewController)

namespace {

struct NameCase {
    const char* className;
    const char* activity;
};

class ActivityNameTest : public testing::TestWithParam<NameCase> {};

// A trailing ViewController is removed only when the name is longer than that suffix, so
// XViewController gives X. ViewController itself, a name ending in plain Controller, a name
// holding the suffix in the middle, and the empty name all come back unchanged.
TEST_P(ActivityNameTest, IsTheClassNameLessViewController) {
    EXPECT_EQ(engagement::activityNameForClassName(GetParam().className), GetParam().activity);
}

INSTANTIATE_TEST_SUITE_P(Names, ActivityNameTest,
                         testing::Values(NameCase{"KRRadioPlayerViewController", "KRRadioPlayer"},
                                         NameCase{"BCBaseViewController", "BCBase"}, NameCase{"XViewController", "X"},
                                         NameCase{"ViewController", "ViewController"},  // no longer than the suffix
                                         NameCase{"KRPodcastController", "KRPodcastController"},  // no suffix
                                         NameCase{"KRViewControllerList", "KRViewControllerList"}, NameCase{"", ""}));

// The agent is one shared instance, bound here by reference. Resetting it before and after each
// test keeps one test's records and registration out of the next.
class AgentTest : public testing::Test {
protected:
    void SetUp() override { agent->resetForTesting(); }
    void TearDown() override { agent->resetForTesting(); }
    const core::Ref<engagement::Agent>& agent = engagement::Agent::sharedAgent();
};

// Turns each delegate callback into a string in call order, so a test can compare the whole
// sequence at once.
class RecordingPushDelegate : public engagement::PushDelegate {
public:
    std::vector<std::string> calls;
    void willRetrieveLaunchMessage() override { calls.emplace_back("will"); }
    void didFinishRetrievingLaunchMessage(bool received) override {
        calls.emplace_back(received ? "received" : "failed");
    }
    void didReceiveMessages(const core::Array& messages) override {
        calls.emplace_back("messages:" + std::to_string(messages.size()));
    }
};

// Three calls give three records in call order. The register record keeps the key and a module
// list: tracking with its ad server names, and reach with only whether an icon was given. The log
// may show the app identifier, but neither the key nor the token's bytes written as hex.
TEST_F(AgentTest, RecordsRegistrationTokensAndPushesUnchangedAndLogsNoSecret) {
    testsupport::LogCapture log;
    auto icon = gfx::Image::blank(58, 58);
    agent->registerApp("app-id-1", "s3cr3t-key",
                       {engagement::TrackingModule::forAdServers({engagement::AdServerKestrelAds}),
                        engagement::ReachModule::withNotificationIcon(icon)});
    core::Data token{0xde, 0xad, 0xbe, 0xef};
    agent->registerDeviceToken(token);
    core::Dictionary push{{"aps", core::Value(core::Dictionary{{"alert", "Nouveau podcast"}})}, {"id", 12}};
    agent->handleRemoteNotification(push);

    const auto& records = agent->records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, "register");
    EXPECT_EQ(records[0].name, "app-id-1");
    EXPECT_EQ(records[0].payload["key"].string(), "s3cr3t-key");
    const core::Value& modules = records[0].payload["modules"];
    EXPECT_EQ(modules[0]["module"].string(), "tracking");
    EXPECT_EQ(modules[0]["adServers"][0].string(), "kestrel-ads");
    EXPECT_EQ(modules[1]["module"].string(), "reach");
    EXPECT_TRUE(modules[1]["hasIcon"].boolValue());
    EXPECT_TRUE(agent->isRegistered());
    EXPECT_EQ(records[1].kind, "deviceToken");
    EXPECT_EQ(records[1].payload, core::Value(token));
    EXPECT_EQ(records[2].kind, "push");
    EXPECT_EQ(records[2].payload, core::Value(push));

    // The capture started at the top of the test, so this text covers every call above.
    std::string text = log.text();
    EXPECT_NE(text.find("app-id-1"), std::string::npos);
    EXPECT_EQ(text.find("s3cr3t-key"), std::string::npos);
    EXPECT_EQ(text.find("deadbeef"), std::string::npos);
}

TEST_F(AgentTest, PushDelegateHearsTheLaunchMessageFetchAndIsHeldWeakly) {
    auto delegate = std::make_shared<RecordingPushDelegate>();
    agent->setPushDelegate(delegate);
    // Each fetch announces itself first. Success reports the receipt and then the message count;
    // failure reports only the failure, with no messages call.
    agent->simulateLaunchMessage(true, core::Array{core::Value("hello")});
    agent->simulateLaunchMessage(false);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will", "received", "messages:1", "will", "failed"}));
    delegate.reset();
    // Once the test drops its only strong reference, the agent reads back null, so it never kept
    // the delegate alive; the next fetch simply has no one to call.
    EXPECT_EQ(agent->pushDelegate(), nullptr);
    agent->simulateLaunchMessage(true);  // nobody to tell, nothing breaks
}

TEST_F(AgentTest, EachAppearanceOfAScreenStartsOneActivityNamedAfterItsClass) {
    ui::HeadlessHost host;
    auto player = std::make_shared<KRRadioPlayerViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(player);
    auto window = host.makeWindow(navigation);
    // The main loop is drained and animations are finished after each navigation step, so the
    // appearance callbacks have fired before anything is read.
    testsupport::drainMainLoop();
    host.finishAnimations();

    auto list = std::make_shared<BCArticleListController>();
    // Push then pop gives three appearances: the root, the pushed list, and the root again. The
    // list's class ends in Controller, not ViewController, so its activity keeps the full class
    // name.
    navigation->pushViewController(list, false);
    testsupport::drainMainLoop();
    host.finishAnimations();
    navigation->popViewController(false);
    testsupport::drainMainLoop();
    host.finishAnimations();

    std::vector<std::string> activities;
    for (const auto& record : agent->records()) {
        // After the reset only activities are recorded, each with an empty dictionary payload; the
        // current activity is the one started last.
        ASSERT_EQ(record.kind, "activity");
        EXPECT_TRUE(record.payload.isDictionary() && record.payload.dictionary().size() == 0);
        activities.push_back(record.name);
    }
    EXPECT_EQ(activities, (std::vector<std::string>{"KRRadioPlayer", "BCArticleListController", "KRRadioPlayer"}));
    EXPECT_EQ(list->appeared, 1);
    EXPECT_EQ(agent->currentActivity(), "KRRadioPlayer");
}

}  // namespace
