// The REST client against scripted answers of the fixture web server: every
// operation sends its method, path and form fields and merges the answer into
// a real store; values put into path templates cannot change the target.
#include <gtest/gtest.h>

#include "libs/bindings/ValueTransformer.h"
#include "libs/pipeline/core/RUDNetworkActivityIndicator.h"
#include "libs/pipeline/model/CDWUUIDManagedObject.h"
#include "libs/pipeline/rest/CDWRESTClient.h"
#include "libs/pipeline/rest/CDWRESTMapper.h"
#include "libs/pipeline/rest/CDWRESTMapperRegistry.h"
#include "platform/core/files/Paths.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "tests/libs/pipeline/PipelineTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"

using core::Value;
using testsupport::FixtureServer;

// The stations of the test model: a model class that takes part in REST
// itself, with a path per operation and the form fields of its updates and
// creations.
class RESTStation : public CDWUUIDManagedObject {
    CORE_OBJECT(RESTStation)
};
// Every operation path but creation uses the ${uuid} placeholder, which is filled from the object
// operated on.
CORE_DEFINE_CLASS(RESTStation, CDWUUIDManagedObject, [](core::ClassBuilder<RESTStation>& c) {
    c.protocols({"CDWRESTMapperRegistration"});
    c.classFunction("entityName", [](const Value&) { return Value("Station"); });
    c.classFunction("urlPathForRESTReadOperation", [](const Value&) { return Value("/rest/stations/${uuid}/"); });
    c.classFunction("urlPathForRESTUpdateOperation", [](const Value&) { return Value("/rest/stations/${uuid}/"); });
    c.classFunction("urlPathForRESTDeleteOperation", [](const Value&) { return Value("/rest/stations/${uuid}/"); });
    c.classFunction("urlPathForRESTCreateOperation", [](const Value&) { return Value("stations/"); });  // relative
    c.classFunction("urlPathForRESTListOperation", [](const Value&) { return Value("/rest/stations/"); });
    // Named by text rather than by class, so the name must match a class defined below.
    c.classFunction("valueTransformerClassForRESTUpdateOperation",
                    [](const Value&) { return Value("StationUpdateFields"); });
    c.classFunction("valueTransformerClassForRESTCreateOperation",
                    [](const Value&) { return Value("StationCreateFields"); });
})

namespace {

// The fields a station sends: its uuid only when it is created.
class StationUpdateFields : public core::ValueTransformer {
    CORE_OBJECT(StationUpdateFields)
public:
    // Only name and listeners are sent. The expected bodies list keys in sorted order and encode
    // the space as %20, as in "listeners=10&name=Kestrel%20FM".
    Value transformedValue(const Value& station) const override {
        return Value(core::Dictionary{{"name", core::valueForKey(station, "name")},
                                      {"listeners", core::valueForKey(station, "listeners")}});
    }
};
CORE_DEFINE_CLASS(StationUpdateFields, core::ValueTransformer)

class StationCreateFields : public StationUpdateFields {
    CORE_OBJECT(StationCreateFields)
public:
    Value transformedValue(const Value& station) const override {
        Value fields = StationUpdateFields::transformedValue(station);
        // Adds the uuid on top of the update fields, giving
        // "listeners=10&name=Kestrel%20FM&uuid=S-1".
        fields.mutableDictionary().set("uuid", core::valueForKey(station, "uuid"));
        return fields;
    }
};
CORE_DEFINE_CLASS(StationCreateFields, StationUpdateFields)

// A registration class of its own: the tracks of a station are listed
// relative to it.
class TrackRoutes : public core::Object {
    CORE_OBJECT(TrackRoutes)
};
CORE_DEFINE_CLASS(TrackRoutes, core::Object, [](core::ClassBuilder<TrackRoutes>& c) {
    c.protocols({"CDWRESTMapperRegistration"});
    c.classFunction("entityName", [](const Value&) { return Value("Track"); });
    // ${uuid} here comes from the parent object passed to listEntityNamed, so station S-1 gives
    // "/rest/stations/S-1/tracks/".
    c.classFunction("urlPathForRESTListOperation",
                    [](const Value&) { return Value("/rest/stations/${uuid}/tracks/"); });
})

using pipelinetest::Outcome;

class RESTClient : public testing::Test {
protected:
    FixtureServer server;
    // Members initialize in declaration order: the server first, then the store, then `context`,
    // which copies store.context and so must come after `store`.
    pipelinetest::TestStore store = pipelinetest::openStore("UUIDObjects.mom", "rest.sqlite");
    core::Ref<store::ManagedObjectContext> context = store.context;
    core::Ref<CDWRESTClient> client;
    core::Ref<store::ManagedObject> station;

    void SetUp() override {
        // Sends connections for host rest.test to the fixture server; TearDown clears this so
        // later tests are not redirected.
        net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("rest.test")});
        ASSERT_TRUE(context);
        core::ErrorPtr error;
        client = CDWRESTClient::clientWithManagedObjectContext(context, core::URL::parse("http://rest.test/rest/"));
        ASSERT_TRUE(client);

        // Saved before any operation, so S-1 already exists in the store when answers are merged
        // into it.
        station =
            CDWUUIDManagedObject::insertedManagedObjectWithUUID(RESTStation::staticClass(), "S-1", *context, &error);
        station->setValueForKey(Value("Kestrel FM"), "name");
        station->setValueForKey(Value(10), "listeners");
        ASSERT_TRUE(context->save(&error)) << error->description();
    }
    void TearDown() override { net::HTTPFetcher::setConnectToForTesting({}); }

    template <class Start>
    Outcome run(Start start) {
        return pipelinetest::runToEnd([&](RUDPipeline::CompletionBlock done) { start(std::move(done)); });
    }
};

struct ObjectOperation {
    const char* name;
    // A pointer to member function, called as (*client.*op.call) with the station and the
    // completion.
    void (CDWRESTClient::*call)(const Value&, CDWRESTClient::ObjectCompletionBlock);
    const char* method;
    const char* path;
    // Delete uses "" rather than null, so its request must still carry the form content type, with
    // an empty body.
    const char* formBody;  // null: a plain request
    int status;
    const char* answer;
    const char* nameAfter;
};

class RESTObjectOperation : public RESTClient, public testing::WithParamInterface<ObjectOperation> {};

TEST_P(RESTObjectOperation, SendsItsRequestAndMergesTheAnswer) {
    const ObjectOperation& op = GetParam();
    // A 204 answer is sent with no content type.
    server.answer(op.path,
                  {.status = op.status, .contentType = op.status == 204 ? "" : "application/json", .body = op.answer});
    Outcome outcome = run([&](auto done) { (*client.*op.call)(Value(station), done); });

    ASSERT_FALSE(outcome.error) << outcome.error->description();
    EXPECT_EQ(outcome.result.objectAs<store::ManagedObject>(), station) << "the object operated on comes back";
    ASSERT_EQ(server.requestCount(), 1u);
    FixtureServer::Request sent = server.requests()[0];
    EXPECT_EQ(sent.method, op.method);
    EXPECT_EQ(sent.path, op.path);
    if (op.formBody) {
        EXPECT_EQ(sent.header("content-type"), std::optional<std::string>("application/x-www-form-urlencoded"));
        EXPECT_EQ(sent.body, op.formBody);
    } else {
        EXPECT_EQ(sent.body, "");
    }
    // After Delete, the name stays "Kestrel FM" because the empty 204 answer changes nothing.
    EXPECT_EQ(station->valueForKey("name"), Value(op.nameAfter)) << "the answer is merged into the client's context";
    EXPECT_FALSE(station->isDeleted()) << "a delete leaves the local object in place";
}

INSTANTIATE_TEST_SUITE_P(
    Operations, RESTObjectOperation,
    testing::Values(
        ObjectOperation{"Read", &CDWRESTClient::readObject, "GET", "/rest/stations/S-1/", nullptr, 200,
                        R"([{"model":"Station","pk":"S-1","fields":{"uuid":"S-1","name":"Kestrel FM Live"}}])",
                        "Kestrel FM Live"},
        ObjectOperation{"Update", &CDWRESTClient::updateObject, "PUT", "/rest/stations/S-1/",
                        "listeners=10&name=Kestrel%20FM", 200,
                        R"([{"model":"Station","pk":"S-1","fields":{"uuid":"S-1","name":"Kestrel FM, saved"}}])",
                        "Kestrel FM, saved"},
        ObjectOperation{"Create", &CDWRESTClient::createObject, "POST", "/rest/stations/",
                        "listeners=10&name=Kestrel%20FM&uuid=S-1", 201,
                        R"([{"model":"Station","pk":"S-1","fields":{"uuid":"S-1","name":"Kestrel FM"}}])",
                        "Kestrel FM"},
        ObjectOperation{"Delete", &CDWRESTClient::deleteObject, "DELETE", "/rest/stations/S-1/", "", 204, "",
                        "Kestrel FM"}),
    [](const testing::TestParamInfo<ObjectOperation>& param) { return std::string(param.param.name); });

TEST_F(RESTClient, ListsGiveTheMergedObjectsInTheAnswersOrder) {
    server.answer("/rest/stations/", {.contentType = "application/json", .body = R"([
        {"model":"Station","pk":"S-3","fields":{"uuid":"S-3","name":"Kestrel Jazz"}},
        {"model":"Station","pk":"S-1","fields":{"uuid":"S-1","name":"Kestrel FM"}}])"});
    Outcome stations = run([&](auto done) { client->listEntityNamed("Station", done); });
    ASSERT_FALSE(stations.error) << stations.error->description();
    ASSERT_EQ(stations.result.count(), 2u);
    EXPECT_EQ(stations.result[0].objectAs<store::ManagedObject>()->valueForKey("name"), Value("Kestrel Jazz"));
    // The second listed object is the very station from SetUp: an answer whose pk matches an
    // existing object is merged into that object.
    EXPECT_EQ(stations.result[1].objectAs<store::ManagedObject>(), station);

    server.answer("/rest/stations/S-1/tracks/", {.contentType = "application/json", .body = R"([
        {"model":"Track","pk":"T-2","fields":{"uuid":"T-2","title":"Deux"}},
        {"model":"Track","pk":"T-1","fields":{"uuid":"T-1","title":"Un"}}])"});
    // The station is given as the parent so that the Track list path can take its uuid.
    Outcome tracks = run([&](auto done) { client->listEntityNamed("Track", Value(station), done); });
    ASSERT_FALSE(tracks.error) << tracks.error->description();
    ASSERT_EQ(tracks.result.count(), 2u);
    EXPECT_EQ(tracks.result[0].objectAs<store::ManagedObject>()->valueForKey("title"), Value("Deux"));
    EXPECT_EQ(server.requests().back().method, "GET");
}

TEST_F(RESTClient, FailuresCompleteWithoutTheObject) {
    server.answer("/rest/stations/S-1/", {.status = 404, .contentType = "application/json", .body = "{}"});
    Outcome missing = run([&](auto done) { client->readObject(Value(station), done); });
    ASSERT_TRUE(missing.error);
    EXPECT_TRUE(missing.error->is(net::HTTPFetcher::StatusDomain, 404)) << missing.error->description();
    EXPECT_TRUE(missing.result.isNil());

    // A station without uuid would be read from "/rest/stations//": no request at all.
    auto unnamed = context->insertNewObject("Station");
    // No uuid is set, so building the path fails before any request. The error names the missing
    // key path "uuid".
    Outcome refused = run([&](auto done) { client->deleteObject(Value(unnamed), done); });
    ASSERT_TRUE(refused.error);
    EXPECT_TRUE(refused.error->is(CDWRESTMapperErrorDomain, CDWRESTMapperErrorMissingValue));
    EXPECT_EQ(refused.error->userInfo()[CDWRESTMapperKeyPathErrorKey], Value("uuid"));
    EXPECT_TRUE(refused.result.isNil());
    // Still 1: only the 404 read above reached the server.
    EXPECT_EQ(server.requestCount(), 1u);
}

struct TemplateCase {
    const char* name;
    const char* urlTemplate;
    Value object;
    const char* url;  // null: no URL, a missing value
};

class RESTPathTemplate : public testing::TestWithParam<TemplateCase> {};

TEST_P(RESTPathTemplate, FillsEachPlaceholderWithinItsOwnSegment) {
    const TemplateCase& c = GetParam();
    // The request is built directly, with no network, to check only the URL produced.
    CDWRESTRequest request;
    request.setObject(c.object);
    request.setOperation(CDWRESTOperationList);
    request.setHostURL(*core::URL::parse("http://rest.test/rest/"));
    // Each case registers its template under the same entity name just before building.
    CDWRESTMapperRegistry::sharedRegistry()->registerURLPath(c.urlTemplate, "TemplateProbe", CDWRESTOperationList);
    request.setEntityName("TemplateProbe");
    core::ErrorPtr error;
    auto built = CDWRESTMapper::urlRequestForRESTRequest(request, &error);
    if (!c.url) {
        EXPECT_FALSE(built);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->is(CDWRESTMapperErrorDomain, CDWRESTMapperErrorMissingValue));
        return;
    }
    ASSERT_TRUE(built) << error->description();
    EXPECT_EQ(built->url().absoluteString(), c.url);
    EXPECT_EQ(built->httpMethod(), "GET");
}

// Values are escaped within their segment: "/", "?" and "#" are percent-encoded, and ".." becomes
// "%2E%2E", even when built from two adjacent placeholders. Braces without a "$" stay literal. A
// missing, null or empty value, or no object at all, fails with a missing-value error.
INSTANTIATE_TEST_SUITE_P(
    Templates, RESTPathTemplate,
    testing::Values(
        TemplateCase{"Number", "/rest/radios/${identifier}/", Value(core::Dictionary{{"identifier", 12}}),
                     "http://rest.test/rest/radios/12/"},
        TemplateCase{"KeyPath", "radios/${radio.identifier}/tracks/",
                     Value(core::Dictionary{{"radio", core::Dictionary{{"identifier", 7}}}}),
                     "http://rest.test/rest/radios/7/tracks/"},
        TemplateCase{"BracesWithoutDollarStay", "/rest/{identifier}/${identifier}",
                     Value(core::Dictionary{{"identifier", 3}}), "http://rest.test/rest/{identifier}/3"},
        TemplateCase{"Slash", "/rest/radios/${uuid}/", Value(core::Dictionary{{"uuid", "a/b"}}),
                     "http://rest.test/rest/radios/a%2Fb/"},
        TemplateCase{"Query", "/rest/radios/${uuid}/", Value(core::Dictionary{{"uuid", "x?delete=all"}}),
                     "http://rest.test/rest/radios/x%3Fdelete%3Dall/"},
        TemplateCase{"Fragment", "/rest/radios/${uuid}/", Value(core::Dictionary{{"uuid", "x#top"}}),
                     "http://rest.test/rest/radios/x%23top/"},
        TemplateCase{"DotDot", "/rest/radios/${uuid}/", Value(core::Dictionary{{"uuid", ".."}}),
                     "http://rest.test/rest/radios/%2E%2E/"},
        TemplateCase{"DotsSideBySide", "/rest/radios/${a}${b}/", Value(core::Dictionary{{"a", "."}, {"b", "."}}),
                     "http://rest.test/rest/radios/%2E%2E/"},
        TemplateCase{"NonASCII", "/rest/radios/${uuid}/", Value(core::Dictionary{{"uuid", "é"}}),
                     "http://rest.test/rest/radios/%C3%A9/"},
        TemplateCase{"NoValue", "/rest/radios/${uuid}/", Value(core::Dictionary{}), nullptr},
        TemplateCase{"NullValue", "/rest/radios/${uuid}/", Value(core::Dictionary{{"uuid", Value::null()}}), nullptr},
        TemplateCase{"EmptyText", "/rest/radios/${uuid}/", Value(core::Dictionary{{"uuid", ""}}), nullptr},
        TemplateCase{"NoObject", "/rest/radios/${uuid}/", Value(), nullptr}),
    [](const testing::TestParamInfo<TemplateCase>& param) { return std::string(param.param.name); });

TEST(RESTMapper, FormFieldsWithoutValueAreNotSentAsText) {
    auto registry = CDWRESTMapperRegistry::sharedRegistry();
    registry->registerURLPath("/rest/probes/${uuid}/", "FormProbe", CDWRESTOperationUpdate);
    registry->registerValueTransformerClass(StationUpdateFields::staticClass(), "FormProbe", CDWRESTOperationUpdate);
    CDWRESTRequest request;
    // The name is null and listeners is absent, so both transformer fields come out without a
    // usable value.
    request.setObject(Value(core::Dictionary{{"uuid", "P-1"}, {"name", Value::null()}}));  // no "listeners"
    request.setEntityName("FormProbe");
    request.setOperation(CDWRESTOperationUpdate);
    request.setHostURL(*core::URL::parse("http://rest.test/"));
    core::ErrorPtr error;
    auto built = CDWRESTMapper::urlRequestForRESTRequest(request, &error);
    ASSERT_TRUE(built) << error->description();
    EXPECT_EQ(built->httpMethod(), "PUT");
    // The expected body is just "name=": the null name is sent with an empty value, and the absent
    // listeners does not appear.
    EXPECT_EQ(built->httpBody(), std::optional<core::Data>(core::Data{'n', 'a', 'm', 'e', '='}));
}

}  // namespace
