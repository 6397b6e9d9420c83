// The fixture server's path-to-file mapping, which the developer server
// shares: what it serves and what it refuses.

#include <gtest/gtest.h>

#include "tests/platform/net/FetchResult.h"
#include "tests/support/FixtureServer.h"

using testsupport::FixtureServer;
using namespace nettest;

namespace {

struct MappingCase {
    const char* path;
    long status;
};

class FixtureServerMappingTest : public testing::TestWithParam<MappingCase> {};

TEST_P(FixtureServerMappingTest, PathFindsTheFixtureFileAndNothingOutsideTheRoot) {
    FixtureServer server(FixtureServer::fixturesDirectory() + "/net");
    auto result = fetch(*requestFor(server.url(GetParam().path)));
    ASSERT_TRUE(result->done);
    EXPECT_EQ(result->status, GetParam().status);
    if (GetParam().status == 200) {
        EXPECT_EQ(result->body, "{\"station\": \"Kestrel\", \"ok\": true}\n");
        EXPECT_EQ(result->headers.value("Content-Type"), "application/json");
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, FixtureServerMappingTest,
                         testing::Values(MappingCase{"/hello.json", 200}, MappingCase{"/hello.json/?a=1", 200},
                                         MappingCase{"//hello.json//", 200}, MappingCase{"/hello", 200},
                                         MappingCase{"/missing.json", 404},
                                         // One level up is tests/fixtures: never served from here.
                                         MappingCase{"/%2e%2e/net/hello.json", 404},
                                         MappingCase{"/..%2fnet/hello.json", 404}));

}  // namespace

namespace {

// Media players seek in a served file with byte ranges.
TEST(FixtureServerRangeTest, AByteRangeRequestGetsThePartAsked) {
    FixtureServer server(FixtureServer::fixturesDirectory() + "/net");
    auto request = requestFor(server.url("/hello.json"));
    request->setValueForHTTPHeaderField("bytes=2-8", "Range");
    auto result = fetch(*request);
    ASSERT_TRUE(result->done);
    EXPECT_EQ(result->status, 206);
    EXPECT_EQ(result->body, "station");
}

}  // namespace

namespace {

// A port already served is refused to a second server, which does not
// listen: two servers on one port would each get some of the connections.
TEST(FixtureServerPortTest, ASecondServerOnAServedPortDoesNotListen) {
    testsupport::FixtureServer first;
    ASSERT_TRUE(first.isListening());
    testsupport::FixtureServer second(testsupport::FixtureServer::fixturesDirectory(), first.port());
    EXPECT_FALSE(second.isListening());
}

}  // namespace

namespace {

// A query string's or a form body's fields, decoded, in their order.
struct FormFieldsCase {
    const char* text;
    fixtureserver::FixtureServer::FormFields fields;
};

class FixtureServerFormFieldsTest : public testing::TestWithParam<FormFieldsCase> {};

TEST_P(FixtureServerFormFieldsTest, DecodesEachNameAndValue) {
    EXPECT_EQ(fixtureserver::FixtureServer::formFields(GetParam().text), GetParam().fields) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FixtureServerFormFieldsTest,
    testing::Values(FormFieldsCase{"", {}}, FormFieldsCase{"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
                    FormFieldsCase{"q=le+festival&r=le%20festival", {{"q", "le festival"}, {"r", "le festival"}}},
                    FormFieldsCase{"login=l%C3%A9a%2Bmarc",
                                   {{"login",
                                     "l\xc3\xa9"
                                     "a+marc"}}},
                    // Not an escape: kept as sent.
                    FormFieldsCase{"p=100%&q=%zz&r=%4", {{"p", "100%"}, {"q", "%zz"}, {"r", "%4"}}},
                    FormFieldsCase{"a=1&&flag&b=", {{"a", "1"}, {"flag", ""}, {"b", ""}}},
                    FormFieldsCase{"x=1&x=2", {{"x", "1"}, {"x", "2"}}}));

}  // namespace
