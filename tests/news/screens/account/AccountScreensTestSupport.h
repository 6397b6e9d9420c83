#pragma once
// The account screens' tests (login, passwords, profile, settings) run
// against the development server's news session in the test process: the
// sample reader "lea" with a password of the tests, the followed dossiers
// 501, 502 and 503, the password and account operations. The client's host
// "www.brivo.test" and the media host "media.brivo.test" reach it; the news instance of the screens is stored
// before each test. The screens' scenarios sign the sample reader in with the
// tests' password (KESTREL_DEVSERVER_PASSWORD, set for each test).

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "news/services/model/BCInstance.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClient.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/sheets/AlertView.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/screens/ScenarioFixture.h"
#include "tools/devserver/DevServerNewsSession.h"

namespace accounttest {

inline constexpr const char* SamplePassword = "sample-for-tests-91";

class AccountScreenTest : public testsupport::ScenarioFixture {
protected:
    void SetUp() override {
        if (const char* earlier = std::getenv(PasswordVariable)) earlierPassword = earlier;
        setenv(PasswordVariable, SamplePassword, 1);
        devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, SamplePassword);
        net::HTTPFetcher::setConnectToForTesting(
            {server.connectToEntry("www.brivo.test"), server.connectToEntry("media.brivo.test")});
        BCClient::resetSharedClient();
        instance = newstest::storedInstance("www");
        // Every log line and every news client notification of the test, to
        // look for the password in.
        core::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        for (const char* name :
             {BCClientDidLoginNotification, BCClientDidFailToLoginNotification, BCClientDidLogoutNotification})
            tokens.push_back(core::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const core::Notification& note) {
                    notifications.push_back(note.name + " " + core::Value(note.userInfo).description());
                }));
    }
    void TearDown() override {
        testsupport::ScenarioFixture::TearDown();
        for (auto token : tokens) core::NotificationCenter::defaultCenter().removeObserver(token);
        core::setLogSink({});
        net::HTTPFetcher::setConnectToForTesting({});
        BCClient::resetSharedClient();
        if (earlierPassword)
            setenv(PasswordVariable, earlierPassword->c_str(), 1);
        else
            unsetenv(PasswordVariable);
    }

    // The development server's own sample password from here on, as the
    // program runs with it (KESTREL_DEVSERVER_PASSWORD unset): for a
    // scenario opened as the program opens it.
    void useTheProgramsSamplePassword() { unsetenv(PasswordVariable); }

    // Logs the sample reader in through the client (not through a screen).
    bool signInSampleReader() {
        bool done = false, granted = false;
        BCClient::sharedClient()->loginWithOptions(
            {{BCClientLoginKey, devserver::SampleLogin}, {BCClientPasswordKey, SamplePassword}},
            [&](bool success, core::ErrorPtr) { done = true, granted = success; });
        return runUntil([&] { return done; }, 60) && granted && BCUser::currentUser();
    }
    std::size_t requestsTo(const std::string& path) {
        std::size_t count = 0;
        for (const auto& request : server.requests())
            if (request.path == path) ++count;
        return count;
    }
    // The alert shown over the key window, or null.
    core::Ref<ui::AlertView> shownAlert() {
        if (!window()) return nullptr;
        for (const auto& sub : window()->subviews())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(sub); alert && alert->isVisible()) return alert;
        return nullptr;
    }
    // Whether `secret` shows in no log line, no client notification and
    // not in the user defaults file.
    ::testing::AssertionResult secretKept(const std::string& secret);

    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    core::Ref<BCInstance> instance;
    std::vector<std::string> logLines;
    std::vector<std::string> notifications;
    std::vector<core::NotificationCenter::Token> tokens;

private:
    static constexpr const char* PasswordVariable = "KESTREL_DEVSERVER_PASSWORD";
    std::optional<std::string> earlierPassword;
};

}  // namespace accounttest
