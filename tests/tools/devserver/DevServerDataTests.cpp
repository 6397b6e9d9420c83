// The development server holds every file its data names: each address on
// its own host written in a file of its data folder (the sample answers,
// the pages, the style sheets) and in the answers it computes (the lists,
// the article pages, the radio's clock, the shows, the videos, the ad) is
// answered, a redirection followed, with success.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "platform/net/HTTPFetcher.h"
#include "platform/net/URLError.h"
#include "platform/net/URLRequest.h"
#include "tests/support/RunLoopDrivers.h"
#include "tools/devserver/DevServerBaseURL.h"
#include "tools/devserver/DevServerRoutes.h"
#include "tools/fixtureserver/FixtureServer.h"

namespace {

namespace fs = std::filesystem;

constexpr std::time_t kDataNow = 1765800000;

// The paths of the addresses on `base` written in `text`.
void collectPaths(const std::string& text, const std::string& base, std::set<std::string>& paths) {
    std::string escaped = std::regex_replace(base, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    std::regex address(escaped + R"((/[^"'\s<>\\)]*))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), address); it != std::sregex_iterator(); ++it)
        paths.insert((*it)[1].str());
}

struct Fetched {
    long status = 0;
    std::string body;
    core::ErrorPtr error;
};

Fetched fetch(const std::string& url, std::size_t maximumBodySize = net::HTTPFetcher::DefaultMaximumBodySize) {
    auto request = net::URLRequest::requestWithURL(*core::URL::parse(url));
    auto fetcher = net::HTTPFetcher::fetcherWithRequest(*request);
    fetcher->setMaximumBodySize(maximumBodySize);
    Fetched out;
    bool done = false;
    fetcher->beginFetch([&](core::Data data, core::ErrorPtr error) {
        out.body.assign(data.begin(), data.end());
        out.error = std::move(error);
        done = true;
    });
    EXPECT_TRUE(testsupport::runUntil([&] { return done; })) << url;
    out.status = fetcher->statusCode();
    return out;
}

TEST(DevServerData, EveryAddressItsDataAndAnswersNameIsServed) {
    fixtureserver::FixtureServer server{KESTREL_DEVSERVER_DATA, 0};
    ASSERT_TRUE(server.isListening());
    devserver::installAll(server, KESTREL_DEVSERVER_DATA, KESTREL_SAMPLE_CLIP, kDataNow);

    // The files: written with the sample host, served on this server's.
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(KESTREL_DEVSERVER_DATA)) {
        auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".json" && extension != ".html" && extension != ".css")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        collectPaths(std::string(std::istreambuf_iterator<char>(in), {}), devserver::SampleBaseURL, paths);
    }
    std::size_t fromFiles = paths.size();
    EXPECT_GT(fromFiles, 10u);

    // The computed answers the applications read.
    for (const char* path :
         {"/actu/mobile/arbo/", "/actu/mobile/get_fil.json?de=0&a=15", "/actu/mobile/get_article/?id_article=101",
          "/actu/mobile/get_article/?id_article=102", "/actu/mobile/get_article/?id_article=103",
          "/actu/mobile/get_fil.json/argv/id_world_index/501?de=0&a=30", "/actu/mobile/search/?q=festival",
          "/diz/api/get?id_type=101&type=article", "/like/api/get_membre_world.json", "/radio/api/get_radio.json",
          "/radio/api/current_track/1.json", "/radio/api/current_track/2.json", "/radio/api/current_track/3.json",
          "/radio/api/current_show/1.json", "/radio/api/get_all_events/?id_radio=1", "/programme/main/get.json",
          "/podcast/main/get.json", "/social/api/get_youtube_video.json/argv/id_youtube_user/kestrelradio?de=0&a=30",
          "/ads?site=1&kind=interstitial&format=1&page=home&master=1"}) {
        Fetched answer = fetch(server.url(path));
        ASSERT_EQ(answer.error, nullptr) << path;
        collectPaths(answer.body, server.baseURL(), paths);
    }
    EXPECT_GT(paths.size(), fromFiles) << "the computed answers name addresses of their own";

    for (const auto& path : paths) {
        // The radios' live streams never end: TheRadiosStreamsLastAsLongAsTheyAreListenedTo.
        if (path.starts_with("/streams/radio-")) continue;
        Fetched answer = fetch(server.url(path));
        EXPECT_EQ(answer.error, nullptr) << path << ": " << (answer.error ? answer.error->localizedDescription() : "");
        EXPECT_EQ(answer.status, 200) << path;
        EXPECT_FALSE(answer.body.empty()) << path;
    }
}

// A radio's stream is live: it goes on past what it sends ahead, at the
// pace its tone plays, for as long as it is listened to; a listener that
// goes away ends it, and the server stops at once with a listener on.
TEST(DevServerData, TheRadiosStreamsLastAsLongAsTheyAreListenedTo) {
    fixtureserver::FixtureServer server{KESTREL_DEVSERVER_DATA, 0};
    ASSERT_TRUE(server.isListening());
    devserver::installAll(server, KESTREL_DEVSERVER_DATA, KESTREL_SAMPLE_CLIP, kDataNow);
    std::size_t frames = fs::file_size(fs::path(KESTREL_DEVSERVER_DATA) / "streams/radio-2-frames.mp3");
    ASSERT_GT(frames, 0u);
    // More than the three copies (twelve seconds) sent ahead: the fourth
    // comes four seconds later, and the listener stops there.
    Fetched answer = fetch(server.url("/streams/radio-2.mp3"), frames * 7 / 2);
    ASSERT_NE(answer.error, nullptr) << "the stream ended";
    EXPECT_EQ(answer.error->code(), net::URLErrorDataLengthExceedsMaximum) << answer.error->localizedDescription();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(server.requestCount(), 1u);

    // A listener still on when the server stops: the stop ends its stream.
    auto request = net::URLRequest::requestWithURL(*core::URL::parse(server.url("/streams/radio-3.mp3")));
    auto fetcher = net::HTTPFetcher::fetcherWithRequest(*request);
    bool ended = false;
    fetcher->beginFetch([&](core::Data, core::ErrorPtr) { ended = true; });
    ASSERT_TRUE(testsupport::runUntil([&] { return server.requestCount() == 2; }));
    server.stop();
    EXPECT_TRUE(testsupport::runUntil([&] { return ended; }));
}

}  // namespace
