// The fetch, parse, decode and map stages, run for real against the fixture
// web server on loopback.
#include <gtest/gtest.h>

#include "libs/pipeline/core/RUDNetworkActivityIndicator.h"
#include "libs/pipeline/core/RUDPipeline.h"
#include "libs/pipeline/core/RUDPipelineError.h"
#include "libs/pipeline/decode/RUDDecoder.h"
#include "libs/pipeline/decode/RUDDecoderWorker.h"
#include "libs/pipeline/fetch/RUDFetcher.h"
#include "libs/pipeline/map/RUDMapper.h"
#include "libs/pipeline/map/RUDMapperWorker.h"
#include "libs/pipeline/parse/RUDParser.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/net/HTTPFetcher.h"
#include "tests/support/FixtureServer.h"
#include "tests/libs/pipeline/PipelineTestSupport.h"
#include "tests/support/RunLoopDrivers.h"

using core::Value;
using testsupport::FixtureServer;

namespace {

// Fetch, parse, decode and map: everything but the store.
class MappingPipeline : public RUDPipeline {
    CORE_OBJECT(MappingPipeline)
protected:
    // Stages run in this order: the fetcher's output feeds the parser, the parser's the decoder,
    // and the decoder's resources the mapper. The run's result is the array of mapped record
    // dictionaries, because no store stage follows.
    void loadPipeline() override {
        setComponents(
            std::vector<core::Ref<RUDPipelineStage>>{std::make_shared<RUDFetcher>(), std::make_shared<RUDParser>(),
                                                     std::make_shared<RUDDecoder>(), std::make_shared<RUDMapper>()});
    }
};
CORE_DEFINE_CLASS(MappingPipeline, RUDPipeline)

// Fetch, parse and decode only, to look at resources.
class DecodingPipeline : public RUDPipeline {
    CORE_OBJECT(DecodingPipeline)
protected:
    // Stops after decoding, so a run's result holds RUDResource objects rather than records, which
    // the nested-layout and sharing tests inspect directly.
    void loadPipeline() override {
        setComponents(std::vector<core::Ref<RUDPipelineStage>>{
            std::make_shared<RUDFetcher>(), std::make_shared<RUDParser>(), std::make_shared<RUDDecoder>()});
    }
};
CORE_DEFINE_CLASS(DecodingPipeline, RUDPipeline)

// A mapper that fails on the resource whose identifier is 2, and one that
// skips it.
class StrictMapper : public RUDMapperWorker {
    CORE_OBJECT(StrictMapper)
public:
    // Identifier 2 sets the error and returns an empty value. The test below expects that one
    // failure ends the whole run with this error and a nil result.
    Value mappedResource(core::ErrorPtr* error) override {
        if (decodedResource()->identifier() == Value(2)) {
            *error = core::Error::make("test.mapper", 2);
            return Value();
        }
        return Value(core::Dictionary{{"entity", "Strict"},
                                      {"keys", core::Dictionary{{"identifier", decodedResource()->identifier()}}}});
    }
};
// Registering under the model name "strict" is what makes the mapper stage choose this worker for
// the fixture's resources whose model is "strict".
CORE_DEFINE_CLASS(StrictMapper, RUDMapperWorker, [](core::ClassBuilder<StrictMapper>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const Value&) { return Value("strict"); });
})
class SkippingMapper : public RUDMapperWorker {
    CORE_OBJECT(SkippingMapper)
public:
    // An empty value with no error means skip: the run keeps the other resources, so pks 1 and 3
    // still yield two records.
    Value mappedResource(core::ErrorPtr*) override {
        if (decodedResource()->identifier() == Value(2)) return Value();
        return Value(core::Dictionary{{"entity", "Skip"},
                                      {"keys", core::Dictionary{{"identifier", decodedResource()->identifier()}}}});
    }
};
CORE_DEFINE_CLASS(SkippingMapper, RUDMapperWorker, [](core::ClassBuilder<SkippingMapper>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const Value&) { return Value("skip"); });
})

// Maps an item and, through the stage's table, its nested "owner"; counts
// how often an owner is mapped.
int ownerMappings = 0;
class OwnedMapper : public RUDMapperWorker {
    CORE_OBJECT(OwnedMapper)
public:
    // recordForNestedResource consults the stage's table for this run and calls the lambda only
    // for an owner resource that has no record yet. An owner object shared by several items is
    // therefore mapped once and its record reused.
    Value mappedResource(core::ErrorPtr*) override {
        Value owner = decodedResource()->fields()["owner"];
        Value ownerRecord = recordForNestedResource(owner.objectAs<RUDResource>(), [](const auto& nested) {
            ++ownerMappings;
            return Value(core::Dictionary{{"entity", "Owner"},
                                          {"keys", core::Dictionary{{"uuid", nested->identifier()}}},
                                          {"fields", nested->fields()}});
        });
        return Value(core::Dictionary{{"entity", "Item"},
                                      {"keys", core::Dictionary{{"uuid", decodedResource()->identifier()}}},
                                      {"relations", core::Dictionary{{"owner", ownerRecord}}}});
    }
};
CORE_DEFINE_CLASS(OwnedMapper, RUDMapperWorker, [](core::ClassBuilder<OwnedMapper>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const Value&) { return Value("owned"); });
})

using pipelinetest::Outcome;

// Each test gets its own FixtureServer. SetUp routes connections for host api.test to it, and
// TearDown clears that routing again.
class Stages : public testing::Test {
protected:
    FixtureServer server;

    void SetUp() override { net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("api.test")}); }
    void TearDown() override { net::HTTPFetcher::setConnectToForTesting({}); }

    // Hands the URL text to the pipeline and waits, through pipelinetest::process, for the single
    // outcome of result and error.
    Outcome run(const core::Ref<RUDPipeline>& pipeline, const std::string& url) {
        return pipelinetest::process(*pipeline, url);
    }

    Outcome map(const std::string& path) { return run(std::make_shared<MappingPipeline>(), "http://api.test" + path); }
};

// Trace of item 1: pk 1, fields {x:1} and extras {x:2,y:3}. Extras win over a same-named field, so
// x becomes 2. The pk goes into keys as the number 1 and into fields as the text "1".
TEST_F(Stages, AnswerBecomesMappedResources) {
    server.answer("/items", {.contentType = "application/json; charset=utf-8",
                             .body = R"([{"model":"a","pk":1,"fields":{"x":1},"extras":{"x":2,"y":3}},
                                         {"model":"b","pk":"k","fields":{"n":null}}])"});
    Outcome outcome = map("/items");
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    ASSERT_EQ(outcome.result.count(), 2u);
    EXPECT_EQ(outcome.result[0],
              Value(core::Dictionary{{"entity", "a"},
                                     {"keys", core::Dictionary{{"uuid", 1}}},
                                     {"fields", core::Dictionary{{"x", 2}, {"y", 3}, {"uuid", "1"}}}}));
    // A JSON null is kept as a null value, not removed from the fields.
    EXPECT_TRUE(outcome.result[1]["fields"]["n"].isNull()) << "the null marker passes through";
}

// In a list, objects become resources and plain items are dropped, while a list with no objects,
// such as plain or empty, is left as it is. A list entry {pk:5} becomes a resource with no model
// name, but an object field needs "model" to become one.
TEST_F(Stages, NestedResourcesFollowTheirLayout) {
    server.answer("/nested", {.contentType = "application/json", .body = R"([{"model":"a","pk":1,"fields":{
                                  "list":[{"pk":5},7], "plain":[1,2], "empty":[],
                                  "one":{"model":"b","pk":9}, "dict":{"pk":9}}}])"});
    Outcome outcome = run(std::make_shared<DecodingPipeline>(), "http://api.test/nested");
    ASSERT_FALSE(outcome.error);
    auto resource = outcome.result[0].objectAs<RUDResource>();
    ASSERT_TRUE(resource);
    core::Dictionary fields = resource->fields();
    ASSERT_EQ(fields["list"].count(), 1u) << "the plain 7 is dropped";
    auto nested = fields["list"][0].objectAs<RUDResource>();
    ASSERT_TRUE(nested);
    EXPECT_TRUE(nested->modelName().isNil());
    EXPECT_EQ(nested->identifier(), Value(5));
    EXPECT_EQ(fields["plain"], Value(core::Array{1, 2}));
    EXPECT_EQ(fields["empty"], Value(core::Array{}));
    ASSERT_TRUE(fields["one"].objectAs<RUDResource>());
    EXPECT_EQ(fields["one"].objectAs<RUDResource>()->modelName(), Value("b"));
    EXPECT_TRUE(fields["dict"].isDictionary()) << "an object without \"model\" stays a dictionary";
}

TEST_F(Stages, RepeatedNestedObjectsDecodeToTheirOwnResources) {
    // The reader shares identical nested objects and the decoder turns each
    // shared one into one resource: every item must still get its own owner.
    server.answer("/owners", {.contentType = "application/json", .body = R"([
        {"model":"a","pk":1,"fields":{"owner":{"model":"o","pk":1,"fields":{"name":"A"}}}},
        {"model":"a","pk":2,"fields":{"owner":{"model":"o","pk":2,"fields":{"name":"B"}}}},
        {"model":"a","pk":3,"fields":{"owner":{"model":"o","pk":1,"fields":{"name":"A"}}}},
        {"model":"a","pk":4,"fields":{"owner":{"model":"o","pk":1,"fields":{"name":"C"}}}}])"});
    Outcome outcome = run(std::make_shared<DecodingPipeline>(), "http://api.test/owners");
    ASSERT_FALSE(outcome.error);
    ASSERT_EQ(outcome.result.count(), 4u);
    // Item 4's owner has pk 1 like items 1 and 3, but name C, so it must not be folded into their
    // shared owner.
    const Value expected[][2] = {{1, "A"}, {2, "B"}, {1, "A"}, {1, "C"}};
    for (std::size_t i = 0; i < 4; ++i) {
        auto owner = outcome.result[i].objectAs<RUDResource>()->fields()["owner"].objectAs<RUDResource>();
        ASSERT_TRUE(owner) << i;
        EXPECT_EQ(owner->identifier(), expected[i][0]) << i;
        EXPECT_EQ(owner->fields()["name"], expected[i][1]) << i;
    }
    // Items 1 and 3 carry identical owner objects, so both must hold the very same resource
    // object, not two equal ones.
    EXPECT_EQ(outcome.result[0].objectAs<RUDResource>()->fields()["owner"].object(),
              outcome.result[2].objectAs<RUDResource>()->fields()["owner"].object());

    // Mapped, each item's record still carries its owner's fields.
    Outcome mapped = map("/owners");
    ASSERT_FALSE(mapped.error);
    // With the default mapper the owner stays a resource inside the record's fields, and item 4
    // still sees its own name C.
    EXPECT_EQ(mapped.result[3]["fields"]["owner"].objectAs<RUDResource>()->fields()["name"], Value("C"));
}

TEST_F(Stages, ASharedNestedResourceIsMappedOncePerRun) {
    // Items 1 and 3 hold the same owner (the reader and the decoder share it);
    // item 4's owner differs by one field, so it is mapped on its own.
    const char* body = R"([
        {"model":"owned","pk":1,"fields":{"owner":{"model":"o","pk":1,"fields":{"name":"A"}}}},
        {"model":"owned","pk":2,"fields":{"owner":{"model":"o","pk":2,"fields":{"name":"B"}}}},
        {"model":"owned","pk":3,"fields":{"owner":{"model":"o","pk":1,"fields":{"name":"A"}}}},
        {"model":"owned","pk":4,"fields":{"owner":{"model":"o","pk":1,"fields":{"name":"C"}}}}])";
    server.answer("/owned", {.contentType = "application/json", .body = body});
    for (int run = 0; run < 2; ++run) {  // the table lives for one run only
        ownerMappings = 0;
        Outcome outcome = map("/owned");
        ASSERT_FALSE(outcome.error);
        ASSERT_EQ(outcome.result.count(), 4u);
        // The owners are A (pk 1), B (pk 2) and C (pk 1 with other fields); item 3 reuses A's
        // record, giving 3 mappings. Expecting 3 again in the second run shows the table starts
        // empty each time.
        EXPECT_EQ(ownerMappings, 3) << "run " << run;
        const char* names[] = {"A", "B", "A", "C"};
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(outcome.result[i]["relations"]["owner"]["fields"]["name"], Value(names[i])) << i;
    }
}

TEST_F(Stages, DecoderLeavesATreeHeldElsewhereAsItWas) {
    // The decoder turns the tree it takes into resources in place; parts that
    // someone else still holds must be copied first, never changed.
    const char* text = R"([{"model":"a","pk":1,"extras":{"y":3},
                            "fields":{"x":1,"one":{"model":"b","pk":9,"fields":{"n":2}},"list":[{"pk":5},7]}}])";
    // held keeps a reference to the parsed tree while the worker decodes it, so comparing it with
    // a fresh parse afterwards reveals any write into shared parts.
    Value held = core::JSON::parse(text);
    auto worker = std::make_shared<RUDDjangoJSONDecoderWorker>();
    worker->setDocument(RUDParsedDocument::documentWithContent(held, "application/json"));
    Value resources;
    bool done = false;
    // The completion arrives through the main run loop, which the test spins until the block has
    // set done.
    worker->decodeWithCompletionBlock([&](const Value& result, core::ErrorPtr error) {
        EXPECT_FALSE(error);
        resources = result;
        done = true;
    });
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return done; }));
    EXPECT_EQ(held, core::JSON::parse(text)) << "the held tree is unchanged";
    auto resource = resources[0].objectAs<RUDResource>();
    ASSERT_TRUE(resource);
    const core::Dictionary& fields = resource->fields();
    EXPECT_EQ(fields["x"], Value(1));
    EXPECT_EQ(fields["y"], Value(3)) << "extras join the fields";
    auto one = fields["one"].objectAs<RUDResource>();
    ASSERT_TRUE(one);
    EXPECT_EQ(one->fields()["n"], Value(2));
    ASSERT_EQ(fields["list"].count(), 1u);
    EXPECT_EQ(fields["list"][0].objectAs<RUDResource>()->identifier(), Value(5));
}

// One table row: the name becomes the test's suffix, then come the server's answer and the
// expected outcome.
struct Road {
    const char* name;
    FixtureServer::Answer answer;
    const char* domain;  // expected error domain; empty for success, "*" for any error
    // Expected error code; 0 leaves the code unchecked.
    long code;
};

class StageRoads : public Stages, public testing::WithParamInterface<Road> {};

// Success rows must end with an empty array, not nil; error rows must end with a nil result beside
// the error.
TEST_P(StageRoads, EveryRoadEndsOnceWithItsOutcome) {
    const Road& road = GetParam();
    server.answer("/road", road.answer);
    Outcome outcome = map("/road");
    if (road.domain[0] == 0) {
        EXPECT_FALSE(outcome.error) << outcome.error->description();
        EXPECT_TRUE(outcome.result.isArray());
        EXPECT_EQ(outcome.result.count(), 0u);
    } else {
        ASSERT_TRUE(outcome.error);
        if (std::string(road.domain) != "*") {
            EXPECT_EQ(outcome.error->domain(), road.domain) << outcome.error->description();
        }
        if (road.code) {
            EXPECT_EQ(outcome.error->code(), road.code);
        }
        EXPECT_TRUE(outcome.result.isNil());
    }
}

// empty_body_any_type shows that an empty body yields an empty array whatever its content type.
// html_read_as_json shows that a non-empty text/html body is still parsed as JSON. The last lambda
// turns each row's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Table, StageRoads,
    testing::Values(
        Road{"empty_array", {.contentType = "application/json", .body = "[]"}, "", 0},
        Road{"no_content_204", {.status = 204}, "", 0},
        Road{"empty_body_any_type", {.contentType = "text/html"}, "", 0},
        Road{"not_found", {.status = 404, .body = "missing"}, net::HTTPFetcher::StatusDomain, 404},
        Road{"server_error", {.status = 500}, net::HTTPFetcher::StatusDomain, 500},
        Road{"invalid_json", {.contentType = "application/json", .body = "{\"a\":"}, core::JSON::ErrorDomain, 0},
        Road{"html_read_as_json", {.contentType = "text/html", .body = "<html></html>"}, core::JSON::ErrorDomain, 0},
        Road{"object_not_array",
             {.contentType = "application/json", .body = "{\"status\":0}"},
             RUDDecoderErrorDomain,
             RUDDecoderErrorUnexpectedDocument},
        Road{"bare_number",
             {.contentType = "application/json", .body = "42"},
             RUDDecoderErrorDomain,
             RUDDecoderErrorUnexpectedDocument},
        Road{"dropped", {.drop = FixtureServer::Answer::Drop::BeforeAnswer}, "*", 0}),
    [](const auto& p) { return std::string(p.param.name); });

// The mid-body drop is the only request the server sees. The ftp URL must fail with
// RUDPipelineErrorNoWorker before any request is made, so the count stays at 1.
TEST_F(Stages, DroppedConnectionAndUnknownSchemeEndWithErrors) {
    server.answer("/drop", {.body = std::string(10000, 'x'), .drop = FixtureServer::Answer::Drop::MidBody});
    Outcome dropped = map("/drop");
    ASSERT_TRUE(dropped.error);

    Outcome ftp = run(std::make_shared<MappingPipeline>(), "ftp://api.test/file");
    ASSERT_TRUE(ftp.error);
    EXPECT_TRUE(ftp.error->is(RUDPipelineErrorDomain, RUDPipelineErrorNoWorker));
    EXPECT_EQ(server.requestCount(), 1u) << "no network activity for a scheme no worker serves";
}

TEST_F(Stages, RefusedConnectionAndTimeoutEndWithTheFetchersError) {
    // Nothing listens on a port the server just gave up.
    int closedPort;
    {
        // Leaving the inner scope destroys this server and frees its port, so the connection is
        // refused. The error must come from the connection, not from the HTTP status domain.
        FixtureServer gone;
        closedPort = gone.port();
    }
    Outcome refused = run(std::make_shared<MappingPipeline>(), "http://127.0.0.1:" + std::to_string(closedPort) + "/x");
    ASSERT_TRUE(refused.error);
    EXPECT_NE(refused.error->domain(), net::HTTPFetcher::StatusDomain);

    // The answer is held back 3 s while the request times out after 0.3 s, so the run must end
    // with an error before any answer.
    server.answer("/slow", {.contentType = "application/json", .body = "[]", .delay = std::chrono::milliseconds(3000)});
    auto request = net::URLRequest::requestWithURL(*core::URL::parse("http://api.test/slow"));
    request->setTimeoutInterval(0.3);
    auto pipeline = std::make_shared<MappingPipeline>();
    // process also accepts a URLRequest value instead of URL text, which is how the timeout
    // reaches the fetcher.
    Outcome timedOut = pipelinetest::runToEnd(
        [&](RUDPipeline::CompletionBlock done) { pipeline->process(Value(request), std::move(done)); });
    ASSERT_TRUE(timedOut.error);
}

// An empty JSON array is claimed by some decoder, a string with an unknown content type by none,
// and a document with no content and no type gets the pass-through decoder.
TEST(DecoderChoice, ADocumentNoDecoderClaimsHasNoWorker) {
    auto claimed = RUDParsedDocument::documentWithContent(Value(core::Array{}), "application/json");
    EXPECT_TRUE(RUDDecoderWorker::decoderWorkerForParsedDocument(claimed));
    auto unclaimed = RUDParsedDocument::documentWithContent(Value("x"), "application/x-unknown");
    unclaimed->setDocumentURL(*core::URL::parse("http://api.test/nobody/claims/this"));
    EXPECT_FALSE(RUDDecoderWorker::decoderWorkerForParsedDocument(unclaimed));
    auto empty = RUDParsedDocument::documentWithContent(Value(), std::nullopt);
    EXPECT_TRUE(std::dynamic_pointer_cast<RUDPassThroughDecoderWorker>(
        RUDDecoderWorker::decoderWorkerForParsedDocument(empty)));
}

// One mapper error ends the whole run, so no records from pks 1 or 3 come back. A skip drops only
// pk 2, leaving pks 1 and 3, so record index 1 is pk 3.
TEST_F(Stages, AMapperErrorDropsTheWholeAnswerAndASkipDropsOneResource) {
    server.answer("/strict",
                  {.contentType = "application/json",
                   .body = R"([{"model":"strict","pk":1},{"model":"strict","pk":2},{"model":"strict","pk":3}])"});
    Outcome failed = map("/strict");
    ASSERT_TRUE(failed.error);
    EXPECT_TRUE(failed.error->is("test.mapper", 2));
    EXPECT_TRUE(failed.result.isNil());

    server.answer("/skip", {.contentType = "application/json",
                            .body = R"([{"model":"skip","pk":1},{"model":"skip","pk":2},{"model":"skip","pk":3}])"});
    Outcome skipped = map("/skip");
    ASSERT_FALSE(skipped.error);
    ASSERT_EQ(skipped.result.count(), 2u);
    EXPECT_EQ(skipped.result[1]["keys"]["identifier"], Value(3));
}

// The first item has no model name and yields an empty record. The second has a model but no pk
// and yields nothing, so exactly one record remains.
TEST_F(Stages, PassThroughMapperStopsAtTheFirstMissingValue) {
    server.answer("/partial", {.contentType = "application/json",
                               .body = R"([{"fields":{"a":1}},{"model":"m","fields":{"a":1}}])"});
    Outcome outcome = map("/partial");
    ASSERT_FALSE(outcome.error);
    ASSERT_EQ(outcome.result.count(), 1u) << "no identifier: nothing to find the object by, left out";
    EXPECT_EQ(outcome.result[0].count(), 0u) << "no model name: an empty record";
}

// pk "u1" appears in both keys and fields. pk 5 stays a number in keys but becomes the text "5" in
// fields. The third item's own uuid "own" is kept over its pk "u2".
TEST_F(Stages, PassThroughMapperRepeatsItsKeyInTheFields) {
    server.answer("/keyed", {.contentType = "application/json",
                             .body = R"([{"model":"m","pk":"u1","fields":{"a":1}},{"model":"m","pk":5},
                                         {"model":"m","pk":"u2","fields":{"uuid":"own"}}])"});
    Outcome outcome = map("/keyed");
    ASSERT_FALSE(outcome.error);
    ASSERT_EQ(outcome.result.count(), 3u);
    EXPECT_EQ(outcome.result[0], Value(core::Dictionary{{"entity", "m"},
                                                        {"keys", core::Dictionary{{"uuid", "u1"}}},
                                                        {"fields", core::Dictionary{{"a", 1}, {"uuid", "u1"}}}}));
    EXPECT_EQ(outcome.result[1]["keys"], Value(core::Dictionary{{"uuid", 5}}));
    EXPECT_EQ(outcome.result[1]["fields"], Value(core::Dictionary{{"uuid", "5"}})) << "a uuid is written as a text";
    EXPECT_EQ(outcome.result[2]["fields"], Value(core::Dictionary{{"uuid", "own"}})) << "the answer's own uuid stands";
}

// A mapper takes a resource's fields over only when it holds the resource
// alone; a resource that its caller still holds keeps them.
TEST(MapperFields, AResourceHeldElsewhereKeepsItsFields) {
    auto resource = std::make_shared<RUDResource>();
    resource->setModelName("m");
    resource->setIdentifier(1);
    resource->setFields(core::Dictionary{{"a", 1}});
    // The test still holds resource, so the mapper copies its fields into the record, adding uuid
    // there, while the resource keeps {a:1}.
    Value record = RUDMapperWorker::mapperWorkerForResource(resource)->mappedResource(nullptr);
    EXPECT_EQ(record["fields"], Value(core::Dictionary{{"a", 1}, {"uuid", "1"}}));
    EXPECT_EQ(Value(resource->fields()), Value(core::Dictionary{{"a", 1}}));
}

}  // namespace
