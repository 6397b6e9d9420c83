/*
 * Tests KRClient against a local fixture server. Each test answers chosen paths with canned
 * envelopes or statuses, runs one client operation through the run helper, then checks three
 * things: the request the server saw, the value and error handed to the completion, and what
 * reached the radio store. The fixture points the client at the fixture server in SetUp. run
 * blocks on the run loop until the completion fires, so operations are checked one at a time in
 * call order. Store objects created with insert, and counts read back with the radiotest helpers,
 * tie the results to stored radios, shows and tracks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "radio/core/service/KRClient.h"
#include "radio/core/service/KRBaseDecoderWorker.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/model/KRTrack.h"
#include "platform/net/URLError.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

using radiotest::envelope;
using radiotest::insert;

namespace {

using Answer = testsupport::FixtureServer::Answer;

// Wraps a body as a JSON answer; the status and headers keep the Answer defaults.
Answer json(const std::string& body) { return Answer{.contentType = "application/json", .body = body}; }

// Builds one radio item as the server lists it: "model" selects the radio mapper and "id_type"
// carries the identifier.
core::Value radioItem(int identifier, const std::string& title) {
    return core::Value(core::Dictionary{{"model", "radio"}, {"id_type", identifier}, {"title", title}});
}

// Builds one track item whose "id_radio" ties the stored track to a radio; the title comes from
// the identifier, so trackItem(40, 1) is titled "Track 40".
core::Value trackItem(int identifier, int radio) {
    return core::Value(core::Dictionary{{"model", "radio_event"},
                                        {"id_type", identifier},
                                        {"id_radio", radio},
                                        {"title", "Track " + std::to_string(identifier)}});
}

class RadioClient : public ::testing::Test {
protected:
    // Every operation in these tests goes to the fixture server, so the host must be set before
    // any test body runs.
    void SetUp() override { client->setHostURL(core::URL::parse(server.baseURL())); }

    // What the completion delivered; if the wait gives up, value stays nil and error stays null.
    struct Result {
        core::Value value;
        core::ErrorPtr error;
    };

    // Runs one operation and waits for its completion.
    Result run(const std::function<void(KRClient::Completion)>& operation) {
        Result result;
        bool done = false;
        // The completion captures result and done by reference, so it must fire while run is still
        // waiting. runUntil drives the run loop until done turns true; if it returns false, the
        // expectation fails and the default Result comes back.
        operation([&](const core::Value& value, core::ErrorPtr error) {
            result = {value, error};
            done = true;
        });
        EXPECT_TRUE(testsupport::runUntil([&] { return done; }));
        return result;
    }

    testsupport::FixtureServer server;
    // A fresh client for each test; only its host is tied to the server.
    core::Ref<KRClient> client = std::make_shared<KRClient>();
};

TEST_F(RadioClient, EachOperationAsksForItsPathAndQueryWithTheUserAgent) {
    // insert stores a Show with identifier 12, which the podcast case below must send as
    // id_world_index.
    auto show = std::dynamic_pointer_cast<KRShow>(insert("Show", {{"identifier", 12}}));
    std::string empty = envelope(core::Array{});
    // Every path the cases reach answers an empty envelope, so each operation succeeds and only
    // its request is under test.
    for (const char* path :
         {"/radio/api/get_radio.json/", "/programme/main/get.json/", "/podcast/main/get.json/",
          "/social/api/get_youtube_video.json/argv/id_youtube_user/kestrelradio", "/radio/api/get_all_events/"}) {
        server.answer(path, json(empty));
    }
    // A fixed instant for the history case; only its presence in the query and its escaping are
    // checked, not its text.
    core::Date start{1400000000};
    struct Case {
        std::function<void(KRClient::Completion)> operation;
        std::string path;
        std::string query;
    };
    // Each case pairs an operation with its path and the expected start of its query; no options
    // give an empty expected query.
    std::vector<Case> cases{
        {[&](auto done) { client->listRadios(done); }, "/radio/api/get_radio.json/", ""},
        {[&](auto done) {
             // Options are written in the order given, not sorted: de before a here, a before de
             // in the video case below.
             client->listShowsWithOptions({{"de", 30u}, {"a", 30u}}, done);
         },
         "/programme/main/get.json/", "de=30&a=30"},
        {[&](auto done) { client->listShowsWithOptions({}, done); }, "/programme/main/get.json/", ""},
        {[&](auto done) { client->listPodcastsForShow(show, {}, done); }, "/podcast/main/get.json/",
         "id_world_index=12&"},
        {[&](auto done) {
             client->listYoutubeVideosWithOptions({{"a", 30u}, {"de", 60u}}, done);
         },
         "/social/api/get_youtube_video.json/argv/id_youtube_user/kestrelradio", "a=30&de=60"},
        {[&](auto done) {
             // Only the prefix up to "start=" is compared here; the date's text is checked after
             // the loop.
             client->listTrackHistoryForRadio(core::Value(3), {{"start", core::Value(start)}}, done);
         },
         "/radio/api/get_all_events/", "id_radio=3&start="},
    };
    for (const Case& c : cases) {
        // Clearing for each case makes requests().at(0) this case's request alone, and leaves the
        // last case's request in place for the checks after the loop.
        server.clearRequests();
        Result result = run(c.operation);
        // The streamed message is only evaluated when the expectation fails, that is when error is
        // set, so description() is never reached through a null error.
        EXPECT_FALSE(result.error) << c.path << ": " << result.error->description();
        ASSERT_EQ(server.requestCount(), 1u) << c.path;
        auto request = server.requests().at(0);
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, c.path);
        // A prefix comparison: the podcast case must start with "id_world_index=12&" and the
        // history case with "id_radio=3&start=", whatever follows.
        EXPECT_EQ(request.query.substr(0, c.query.size()), c.query) << c.path;
        EXPECT_EQ(request.header("User-Agent"), KRClient::userAgent());
    }
    // The start date is written by its description, escaped.
    EXPECT_GT(server.requests().at(0).query.size(), std::string("id_radio=3&start=").size());
    // at(0) still holds the last case's request, the track history, because the loop cleared the
    // server before that case.
    EXPECT_EQ(server.requests().at(0).query.find(' '), std::string::npos);
}

TEST_F(RadioClient, TheUserAgentNamesTheApplicationAndIsSharedByAllClients) {
    const std::string& agent = KRClient::userAgent();
    // rfind from position 0 can only match at the start, so this checks that the agent begins with
    // the application's name.
    EXPECT_EQ(agent.rfind("Kestrel", 0), 0u) << agent;
    EXPECT_NE(agent.find(" ("), std::string::npos);
    EXPECT_EQ(agent.find('\n'), std::string::npos);
    // A second client, never pointed at the fixture server, builds its request with the same
    // agent, so the agent is not per-client state.
    auto other = std::make_shared<KRClient>();
    EXPECT_EQ(other->urlRequestForURL(*core::URL::parse("http://a.test/"))->valueForHTTPHeaderField("User-Agent"),
              agent);
}

TEST_F(RadioClient, ListsRadiosIntoTheRadioStore) {
    server.answer("/radio/api/get_radio.json/", json(envelope(core::Array{radioItem(1, "One"), radioItem(2, "Two")})));
    Result result = run([&](auto done) { client->listRadios(done); });
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.value.count(), 2u);
    // Items come back in answer order: index 1 is the second item, titled "Two".
    auto radio = result.value[1].objectAs<KRRadio>();
    ASSERT_TRUE(radio);
    EXPECT_EQ(radio->title(), "Two");
    // The item carries no enabled value, yet the stored radio is enabled.
    EXPECT_TRUE(radio->enabled());
    // Objects land in the shared radio context, which is where the other tests count them.
    EXPECT_EQ(radio->managedObjectContext(), radiotest::radioContext().get());
}

TEST_F(RadioClient, AnIdentifierGivenAsTextAndAsNumberIsOneObject) {
    // Both the radio's identifier and the track's radio reference are the text "3"; both must meet
    // the history request for the number 3.
    core::Value textRadio(core::Dictionary{{"model", "radio"}, {"id_type", "3"}, {"title", "Three"}});
    server.answer("/radio/api/get_radio.json/", json(envelope(core::Array{textRadio})));
    core::Value track(core::Dictionary{{"model", "radio_event"}, {"id_type", 1}, {"id_radio", "3"}});
    server.answer("/radio/api/get_all_events/", json(envelope(core::Array{track})));
    ASSERT_FALSE(run([&](auto done) { client->listRadios(done); }).error);
    Result history = run([&](auto done) { client->listTrackHistoryForRadio(core::Value(3), {}, done); });
    ASSERT_FALSE(history.error);
    // Saving first makes the count reflect the store, so a second radio keyed by text would raise
    // the count to 2.
    ASSERT_TRUE(radiotest::radioContext()->save(nullptr));
    EXPECT_EQ(radiotest::count("Radio"), 1u);
    auto stored = history.value[0].objectAs<KRTrack>();
    ASSERT_TRUE(stored && stored->radio());
    EXPECT_EQ(stored->radio()->title(), "Three");
    // The stored identifier was normalised to an integer, matching the number 3 used for the
    // history request.
    EXPECT_TRUE(stored->radio()->identifier().isInteger());
}

// A track names its radio; a radio that no radio listing stored is not
// made for it (it would be a disabled radio without a title): the track
// is stored without one, and a radio stored later is found again.
TEST_F(RadioClient, ATrackNamingARadioNotStoredMakesNoRadio) {
    server.answer("/radio/api/get_radio.json/", json(envelope(core::Array{radioItem(2, "Two")})));
    ASSERT_FALSE(run([&](auto done) { client->listRadios(done); }).error);
    server.answer("/radio/api/get_all_events/", json(envelope(core::Array{trackItem(40, 1), trackItem(41, 2)})));
    // History is asked for radio 1, but each track's radio comes from its own id_radio: track 40
    // names the unstored radio 1, and track 41 names the listed radio 2.
    Result history = run([&](auto done) { client->listTrackHistoryForRadio(core::Value(1), {}, done); });
    ASSERT_FALSE(history.error);
    ASSERT_EQ(history.value.count(), 2u);
    ASSERT_TRUE(radiotest::radioContext()->save(nullptr));
    EXPECT_EQ(radiotest::count("Radio"), 1u) << "only the listed radio";
    EXPECT_EQ(radiotest::count("Radio", "identifier == 1"), 0u);
    EXPECT_FALSE(history.value[0].objectAs<KRTrack>()->radio());
    ASSERT_TRUE(history.value[1].objectAs<KRTrack>()->radio());
    EXPECT_EQ(history.value[1].objectAs<KRTrack>()->radio()->title(), "Two");

    // Once radio 1 is listed, reading the same history again ties track 40 to it.
    server.answer("/radio/api/get_radio.json/", json(envelope(core::Array{radioItem(1, "One"), radioItem(2, "Two")})));
    ASSERT_FALSE(run([&](auto done) { client->listRadios(done); }).error);
    history = run([&](auto done) { client->listTrackHistoryForRadio(core::Value(1), {}, done); });
    ASSERT_FALSE(history.error);
    ASSERT_TRUE(history.value[0].objectAs<KRTrack>()->radio());
    EXPECT_EQ(history.value[0].objectAs<KRTrack>()->radio()->title(), "One");
}

// An answer that is not the envelope's one JSON object (a list, XML) is
// not parsed at all (a list of 60 MB of small items cost 400 MB to 1 GB
// of tree for nothing): the decoder refuses it as any answer without a
// status.
TEST_F(RadioClient, AnAnswerThatIsNoJSONObjectIsRefusedWithoutBeingParsed) {
    // The leading space before the list must not get it past the refusal.
    const std::pair<const char*, const char*> answers[] = {{"application/json", " [1, 2]"},
                                                           {"application/xml", "<root><a/></root>"}};
    for (const auto& [type, body] : answers) {
        // One capture per answer, so the expected count of one applies to each refusal on its own.
        testsupport::LogCapture log;
        server.answer("/radio/api/get_radio.json/", Answer{.contentType = type, .body = body});
        Result result = run([&](auto done) { client->listRadios(done); });
        ASSERT_TRUE(result.error) << body;
        EXPECT_TRUE(result.error->is(KRDecoderErrorDomain, 0)) << result.error->description();
        EXPECT_EQ(log.count("is no JSON object, all its decoder reads: not parsed"), 1u) << log.text();
    }
}

TEST_F(RadioClient, ErrorsReachTheCompletionUnchanged) {
    server.answer("/radio/api/get_radio.json/", Answer{.status = 404});
    Result missing = run([&](auto done) { client->listRadios(done); });
    ASSERT_TRUE(missing.error);
    // An HTTP failure reaches the completion with the status, 404, as its code and no value.
    EXPECT_EQ(missing.error->code(), 404);
    EXPECT_TRUE(missing.value.isNil());

    // A well-formed envelope carrying 2 as its second value also fails, and that 2 comes back as
    // the decoder error's code.
    server.answer("/radio/api/get_radio.json/", json(envelope(core::Array{}, core::Value(2))));
    Result refused = run([&](auto done) { client->listRadios(done); });
    ASSERT_TRUE(refused.error);
    EXPECT_TRUE(refused.error->is(KRDecoderErrorDomain, 2));
}

TEST_F(RadioClient, PodcastsAreTiedToTheirShow) {
    auto show = std::dynamic_pointer_cast<KRShow>(insert("Show", {{"identifier", 12}}));
    core::Array podcasts{core::Dictionary{{"model", "podcast"}, {"id_type", 1}, {"name", "A"}},
                         core::Dictionary{{"model", "podcast"}, {"id_type", 2}, {"name", "B"}}};
    server.answer("/podcast/main/get.json/", json(envelope(podcasts)));
    // The paging options do not change the tie: both podcasts point at the show that was asked
    // for.
    Result result = run([&](auto done) { client->listPodcastsForShow(show, {{"de", 0u}, {"a", 30u}}, done); });
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.value.count(), 2u);
    for (const core::Value& podcast : result.value.array()) EXPECT_EQ(podcast.objectAs<KRPodcast>()->show(), show);
    // The tie holds from the show's side too: its podcastSet has both podcasts.
    EXPECT_EQ(show->relatedObjects("podcastSet").size(), 2u);
}

TEST_F(RadioClient, TheCurrentTrackIsTheAnswersLastTrackOrNone) {
    auto radio = std::dynamic_pointer_cast<KRRadio>(
        insert("Radio", {{"identifier", 3}, {"currentTrackURL", "/radio/api/current_track/3.json"}}));
    // Two tracks are answered; the last, 41, becomes current, not the first.
    server.answer("/radio/api/current_track/3.json", json(envelope(core::Array{trackItem(40, 3), trackItem(41, 3)})));
    Result read = run([&](auto done) { client->currentTrackForRadio(radio, done); });
    ASSERT_FALSE(read.error);
    auto track = read.value.objectAs<KRTrack>();
    ASSERT_TRUE(track);
    EXPECT_TRUE(track->identifier().isEqual(core::Value(41)));
    EXPECT_EQ(radio->currentTrack(), track);
    EXPECT_EQ(track->radio(), radio) << "the track's radio reference finds the stored radio";

    // A failed read reports its error, yet the completion still gets the track already current,
    // and the radio keeps it.
    server.answer("/radio/api/current_track/3.json", Answer{.status = 500});
    Result failed = run([&](auto done) { client->currentTrackForRadio(radio, done); });
    EXPECT_TRUE(failed.error);
    EXPECT_EQ(failed.value.objectAs<KRTrack>(), track);
    EXPECT_EQ(radio->currentTrack(), track);

    // An empty answer is no error, but it clears the current track and the completion gets nil.
    server.answer("/radio/api/current_track/3.json", json(envelope(core::Array{})));
    Result empty = run([&](auto done) { client->currentTrackForRadio(radio, done); });
    EXPECT_FALSE(empty.error);
    EXPECT_TRUE(empty.value.isNil());
    EXPECT_FALSE(radio->currentTrack());
}

TEST_F(RadioClient, ACurrentTrackAnswerPastItsBoundIsRefusedAsItArrivesAndNothingOfItStored) {
    auto radio = std::dynamic_pointer_cast<KRRadio>(
        insert("Radio", {{"identifier", 3}, {"currentTrackURL", "/radio/api/current_track/3.json"}}));
    auto track = std::dynamic_pointer_cast<KRTrack>(insert("Track", {{"identifier", 9}}));
    radio->setCurrentTrack(track);
    core::Array tracks;
    // 20000 items make the body pass the bound.
    for (int i = 0; i < 20000; ++i) tracks.push_back(trackItem(100 + i, 3));
    std::string body = envelope(core::Value(std::move(tracks)));
    // Guards the premise: if the bound grew past this body, the refusal would no longer be tested.
    ASSERT_GT(body.size(), KRClient::CurrentObjectMaximumBodySize);
    server.answer("/radio/api/current_track/3.json", json(body));

    Result read = run([&](auto done) { client->currentTrackForRadio(radio, done); });
    ASSERT_TRUE(read.error);
    // The refusal is a URL loading error, not a decoder error.
    EXPECT_TRUE(read.error->is(net::URLErrorDomain, net::URLErrorDataLengthExceedsMaximum))
        << read.error->description();
    // The user sees a localized message.
    EXPECT_EQ(read.error->localizedDescription(), "La réponse du serveur est trop volumineuse.");
    EXPECT_EQ(radio->currentTrack(), track) << "the radio keeps its track";
    core::ErrorPtr error;
    // Only track 9, inserted above, is in the context: none of the 20000 items was mapped in.
    auto stored = radiotest::radioContext()->executeFetchRequest(store::FetchRequest("Track"), &error);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 1u) << "no track of the refused answer is stored";
}

TEST_F(RadioClient, TheCurrentShowFollowsAFullServerGivenURL) {
    // An absolute URL on the fixture server is followed as given, not joined to the host.
    auto radio = std::dynamic_pointer_cast<KRRadio>(
        insert("Radio", {{"identifier", 3}, {"currentShowURL", server.url("/radio/api/current_show/3.json")}}));
    core::Array shows{core::Dictionary{{"model", "emission"}, {"id_type", 10}, {"name", "Early Flight"}}};
    server.answer("/radio/api/current_show/3.json", json(envelope(shows)));
    Result read = run([&](auto done) { client->currentShowForRadio(radio, done); });
    ASSERT_FALSE(read.error);
    auto show = read.value.objectAs<KRShow>();
    ASSERT_TRUE(show);
    EXPECT_EQ(show->name(), "Early Flight");
    EXPECT_EQ(radio->currentShow(), show);
    // The show is tied back to the radio that asked for it.
    EXPECT_EQ(show->radio(), radio);
}

TEST(RadioClientDeathTest, PodcastsNeedAShow) {
    auto client = std::make_shared<KRClient>();
    // In googletest, suites named with a DeathTest suffix run before the others. The client aborts
    // on a null show before any completion is needed.
    EXPECT_DEATH(client->listPodcastsForShow(nullptr, {}, nullptr), "Invalid show identifier");
}

TEST(RadioClientDeathTest, UseFromAnotherThreadStopsWithTheCheckersMessage) {
    auto client = std::make_shared<KRClient>();
    // The client was built on the test thread, so a call from a new thread trips its thread check;
    // the pattern accepts any thread numbers.
    EXPECT_DEATH(std::thread([&] { client->listRadios(nullptr); }).join(),
                 "used on thread [0-9]+.*, but it belongs to thread [0-9]+");
}

// Inherits the fixture's SetUp, so the client does point at the server; a request count of zero
// therefore shows each path was refused before any fetch.
class RadioClientServerPaths : public RadioClient, public ::testing::WithParamInterface<const char*> {};

TEST_P(RadioClientServerPaths, OnlyRelativeOrWebAddressesAreRead) {
    auto radio =
        std::dynamic_pointer_cast<KRRadio>(insert("Radio", {{"identifier", 3}, {"currentTrackURL", GetParam()}}));
    auto track = std::dynamic_pointer_cast<KRTrack>(insert("Track", {{"identifier", 9}}));
    // A current track set beforehand shows that the refusal leaves the radio untouched.
    radio->setCurrentTrack(track);
    Result read = run([&](auto done) { client->currentTrackForRadio(radio, done); });
    ASSERT_TRUE(read.error);
    EXPECT_TRUE(read.error->is(KRClientErrorDomain, KRClientErrorInvalidPath));
    EXPECT_EQ(read.value.objectAs<KRTrack>(), track) << "the radio keeps its track";
    EXPECT_EQ(server.requestCount(), 0u);
}

// A file path, an FTP address, a script URL and an empty string must each fail with
// KRClientErrorInvalidPath.
INSTANTIATE_TEST_SUITE_P(Radio, RadioClientServerPaths,
                         ::testing::Values("file:///etc/passwd", "ftp://127.0.0.1/track.json", "javascript:alert(1)",
                                           ""));

}  // namespace
