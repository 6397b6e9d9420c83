#pragma once
// The tests of the kit's own screens (its wrappers, its home pager, its
// interstitials) share one end, KitScreensTest: the screens' requests end
// while the test's server still answers, then the news hosts, the shared
// news client and the ad server are set back for the next test. The
// wrappers' tests (login, comments, profile, settings, the instance page)
// share one fixture on it, KitWrappersTest: a fixture server under the news
// hosts with its ads, stored instances (the first also listed by the
// server, so that a wrapper's scenario shows it), an article of a thema and
// a reader, and a recording login delegate.

#include <gtest/gtest.h>

#include "libs/ads/AdServer.h"
#include "news/screens/account/BCBrivoChangePasswordViewController.h"
#include "news/screens/account/BCBrivoLoginViewController.h"
#include "news/screens/articles/BCBrivoListArticlesViewController.h"
#include "news/screens/comments/BCBrivoListCommentsViewController.h"
#include "news/screens/comments/BCPostCommentViewController.h"
#include "news/screens/profile/BCBrivoProfileViewController.h"
#include "news/screens/settings/BCBrivoSettingsViewController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClient.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/sheets/ProgressHUD.h"
#include "tests/news/screens/KitShellTestSupport.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace kitwrapperstest {

struct LoginHost : BCBrivoLoginViewControllerDelegate {
    std::vector<std::string> calls;
    bool answersDidLogin() const override { return true; }
    void didLogin(BCBrivoLoginViewController&, const core::Ref<BCUser>&) override { calls.push_back("login"); }
    bool answersDidCancel() const override { return true; }
    void didCancel(BCBrivoLoginViewController&) override { calls.push_back("cancel"); }
};

class KitScreensTest : public testsupport::ScenarioFixture {
protected:
    void TearDown() override {
        // What the screens asked of the server ends while it still answers.
        kittest::waitForServerWork();
        testsupport::ScenarioFixture::TearDown();
        net::HTTPFetcher::setConnectToForTesting({});
        BCClient::resetSharedClient();
        ads::AdServer::resetForTesting();
    }

    testsupport::FixtureServer server;
};

class KitWrappersTest : public KitScreensTest {
protected:
    void SetUp() override {
        kittest::routeKitHosts(server);
        kittest::serveAds(server, true);
        instances = kittest::storeInstances(1);
        kittest::serveInstances(server, 1);
        auto context = newstest::newsContext();
        article = std::dynamic_pointer_cast<BCArticle>(context->insertNewObject("Article"));
        article->setValueForKey(core::Value(7), "identifier");
        article->setValueForKey(core::Value(std::static_pointer_cast<core::Object>(kittest::thema("10"))), "thema");
        reader = std::dynamic_pointer_cast<BCUser>(context->insertNewObject("User"));
        reader->setValueForKey(core::Value(42), "identifier");
        reader->setValueForKey(core::Value("lea"), "login");
        core::ErrorPtr error;
        ASSERT_TRUE(context->save(&error));
    }
    ui::ViewController* top() { return navigationController()->topViewController(); }
    // The wrapper `name` as its scenario shows it in `state`, over the
    // server's first instance (instances[1]): the scenario's root or the top
    // of its navigation stack, once ready; null when it could not be shown.
    template <class Screen>
    core::Ref<Screen> openWrapper(std::string_view name, std::string_view state = "") {
        if (!openScenario(name, state, server.baseURL()) || !runUntilScenarioReady()) return nullptr;
        host().finishAnimations();
        if (auto screen = std::dynamic_pointer_cast<Screen>(scenarioRoot())) return screen;
        const auto& stack = navigationController()->viewControllers();
        return stack.empty() ? nullptr : std::dynamic_pointer_cast<Screen>(stack.back());
    }

    std::vector<core::Ref<BCInstance>> instances;
    core::Ref<BCArticle> article;
    core::Ref<BCUser> reader;
};

}  // namespace kitwrapperstest
