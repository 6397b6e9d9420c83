// The shared cookie store: kept from answers, sent with requests, persisted
// in the data directory and deleted by host.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/core/files/Paths.h"
#include "platform/net/HTTPCookieStorage.h"
#include "tests/platform/net/FetchResult.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TemporaryHome.h"

using testsupport::FixtureServer;
using namespace nettest;

namespace {

// Yields an empty string when the file cannot be read, so a missing cookie file reads as a file
// with no cookies.
std::string fileText(const std::string& path) { return core::Paths::readFile(path).value_or(""); }

// Sorts the names because the store's listing order is not relied on; comparisons against a fixed
// vector would otherwise depend on that order.
std::vector<std::string> names(const std::vector<net::HTTPCookie>& cookies) {
    std::vector<std::string> out;
    for (const auto& cookie : cookies) out.push_back(cookie.name);
    std::sort(out.begin(), out.end());
    return out;
}

// Both test hosts are routed to one fixture server, so the hosts differ only by name and the
// server records every request for inspection.
class HTTPCookieStorageTest : public testing::Test {
protected:
    void SetUp() override {
        // Sends connections for radio.test and news.test to the local fixture server, so cookie
        // scoping by host can be tested without real name resolution.
        net::HTTPFetcher::setConnectToForTesting(
            {server.connectToEntry("radio.test"), server.connectToEntry("news.test")});
        // The login answer sets one session cookie (no expiry) and one lasting HttpOnly cookie;
        // the tests below rely on this pair to tell persisted cookies from in-memory ones.
        server.answer("/login", {.body = "welcome",
                                 .headers = {{"Set-Cookie", "session=s3cr3t; Path=/"},
                                             {"Set-Cookie",
                                              "remember=r1; Path=/; Expires=Wed, 01 Jan 2070 00:00:00 "
                                              "GMT; HttpOnly"}}});
    }
    // Clears the routing so later tests in the same process resolve hosts normally.
    void TearDown() override { net::HTTPFetcher::setConnectToForTesting({}); }

    // The shared store is one object for the process, so every test here reaches the same
    // instance.
    net::HTTPCookieStorage& storage = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    FixtureServer server;
};

TEST_F(HTTPCookieStorageTest, CookiesOfAnAnswerGoWithTheNextRequestsToThatHostOnly) {
    ASSERT_EQ(fetch(*requestFor("http://radio.test/login"))->error, nullptr);
    ASSERT_EQ(fetch(*requestFor("http://radio.test/net/hello.json"))->error, nullptr);
    ASSERT_EQ(fetch(*requestFor("http://news.test/net/hello.json"))->error, nullptr);
    auto noCookies = requestFor("http://radio.test/net/hello.json");
    noCookies->setHTTPShouldHandleCookies(false);
    ASSERT_EQ(fetch(*noCookies)->error, nullptr);

    // Requests in order: 0 is the login, 1 the second radio.test fetch, 2 the news.test fetch, 3
    // the radio.test fetch with cookies switched off.
    auto received = server.requests();
    ASSERT_EQ(received.size(), 4u);
    std::string sent = received[1].header("Cookie").value_or("");
    EXPECT_NE(sent.find("session=s3cr3t"), std::string::npos) << sent;
    EXPECT_NE(sent.find("remember=r1"), std::string::npos) << sent;
    EXPECT_FALSE(received[2].header("Cookie").has_value()) << "another host";
    EXPECT_FALSE(received[3].header("Cookie").has_value()) << "cookies switched off";

    auto cookies = storage.cookiesForURL(*core::URL::parse("http://radio.test/any/path"));
    ASSERT_EQ(names(cookies), (std::vector<std::string>{"remember", "session"}));
    // The listing order is unknown, so the remember cookie is picked by name rather than by index.
    const auto& remember = cookies[0].name == "remember" ? cookies[0] : cookies[1];
    EXPECT_EQ(remember.value, "r1");
    EXPECT_EQ(remember.domain, "radio.test");
    EXPECT_TRUE(remember.isHTTPOnly);
    ASSERT_TRUE(remember.expiresDate.has_value());
    // The stored expiry must match the Expires date of the remember cookie in SetUp, as seconds
    // since 1970, within one second.
    EXPECT_NEAR(remember.expiresDate->secondsSince1970, 3155760000.0, 1);
    EXPECT_TRUE(storage.cookiesForURL(*core::URL::parse("http://elsewhere.test/")).empty());
}

TEST_F(HTTPCookieStorageTest, LastingCookiesArePersistedPrivatelyAndSurviveARestartSessionOnesDoNot) {
    ASSERT_EQ(fetch(*requestFor("http://radio.test/login"))->error, nullptr);

    // The file path follows the data directory, which comes from XDG_DATA_HOME below.
    std::string path = net::HTTPCookieStorage::filePath();
    EXPECT_EQ(path, core::Paths::dataDirectory() + "/cookies.txt");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only owner read and write bits may be set, as the file holds cookie values.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string text = fileText(path);
    EXPECT_NE(text.find("remember"), std::string::npos);
    EXPECT_EQ(text.find("session"), std::string::npos) << "session cookies live only as long as the process";

    // Another data directory is another user's store; coming back reads the
    // file as a new process would.
    std::string home = core::Paths::homeDirectory();
    // Kept so the variable can be restored after pointing the store at another directory.
    std::string dataHome = std::getenv("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", (home + "/other-data").c_str(), 1);
    // An empty listing here shows that the store follows the current data directory rather than
    // keeping what it read before.
    EXPECT_TRUE(storage.cookies().empty());
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    // Switching back makes the store read the file again, where only the lasting cookie was
    // written; the session cookie is gone as in a new process.
    EXPECT_EQ(names(storage.cookies()), std::vector<std::string>{"remember"});

    ASSERT_EQ(fetch(*requestFor("http://radio.test/net/hello.json"))->error, nullptr);
    // The header holds exactly the remember cookie, since the session cookie did not survive the
    // reload.
    EXPECT_EQ(server.requests().back().header("Cookie"), "remember=r1");
}

TEST_F(HTTPCookieStorageTest, DeletingTheCookiesOfAHostLeavesOtherHostsAndUpdatesTheFile) {
    ASSERT_EQ(fetch(*requestFor("http://radio.test/login"))->error, nullptr);
    ASSERT_EQ(fetch(*requestFor("http://news.test/login"))->error, nullptr);
    // Two cookies from each host's login answer.
    ASSERT_EQ(storage.cookies().size(), 4u);

    // Returns how many cookies it removed: both of radio.test's, none of news.test's.
    EXPECT_EQ(storage.deleteCookiesForURL(*core::URL::parse("http://radio.test/")), 2u);

    EXPECT_TRUE(storage.cookiesForURL(*core::URL::parse("http://radio.test/")).empty());
    EXPECT_EQ(names(storage.cookiesForURL(*core::URL::parse("http://news.test/"))),
              (std::vector<std::string>{"remember", "session"}));
    std::string text = fileText(net::HTTPCookieStorage::filePath());
    EXPECT_EQ(text.find("radio.test"), std::string::npos);
    EXPECT_NE(text.find("news.test"), std::string::npos);

    ASSERT_EQ(fetch(*requestFor("http://radio.test/net/hello.json"))->error, nullptr);
    EXPECT_FALSE(server.requests().back().header("Cookie").has_value());

    auto newsCookies = storage.cookiesForURL(*core::URL::parse("http://news.test/"));
    // Deleting a single cookie leaves the other news.test cookie as the only one in the store.
    storage.deleteCookie(newsCookies[0]);
    EXPECT_EQ(storage.cookies().size(), 1u);
}

TEST_F(HTTPCookieStorageTest, FileOfTheDataDirectoryIsReadAndListingFollowsDomainPathSecureAndExpiry) {
    // A store left by an earlier run; the first use in this home reads it.
    std::ofstream(core::Paths::dataDirectory() + "/cookies.txt")
        << "# Netscape HTTP Cookie File\n"
           "radio.test\tFALSE\t/account\tFALSE\t3155760000\tdeep\t1\n"
           "radio.test\tFALSE\t/\tTRUE\t3155760000\tsafe\t1\n"
           ".radio.test\tTRUE\t/\tFALSE\t3155760000\twide\t1\n"
           "radio.test\tFALSE\t/\tFALSE\t1000\told\t1\n"
           "#HttpOnly_news.test\tFALSE\t/\tFALSE\t3155760000\tother\t1\n";

    auto listed = [&](const char* url) { return names(storage.cookiesForURL(*core::URL::parse(url))); };
    EXPECT_EQ(listed("http://radio.test/"), std::vector<std::string>{"wide"});
    EXPECT_EQ(listed("http://radio.test/account/x"), (std::vector<std::string>{"deep", "wide"}));
    EXPECT_EQ(listed("http://radio.test/accountant"), std::vector<std::string>{"wide"});
    EXPECT_EQ(listed("https://radio.test/"), (std::vector<std::string>{"safe", "wide"}));
    EXPECT_EQ(listed("http://www.radio.test/"), std::vector<std::string>{"wide"});
    EXPECT_EQ(listed("http://notradio.test/"), std::vector<std::string>{});
    auto news = storage.cookiesForURL(*core::URL::parse("http://news.test/"));
    ASSERT_EQ(news.size(), 1u);
    EXPECT_TRUE(news[0].isHTTPOnly);
}

}  // namespace
