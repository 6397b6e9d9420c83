// The news decoders: the envelope's status entries, where each decoder finds
// its items, and what nested objects and arrays give to an item's fields.
#include <gtest/gtest.h>

#include "libs/pipeline/decode/RUDDecoderWorker.h"
#include "news/services/service/BCListArticleDecoderWorker.h"
#include "news/services/service/BCListDecoderWorker.h"
#include "news/services/service/BCReadDecoderWorker.h"
#include "news/services/service/BCReadUserDecoderWorker.h"
#include "platform/core/formats/JSON.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

// Holds the outcome of one decode; at casts the i-th resource to RUDResource so its fields can be
// checked.
struct Decoded {
    core::Value resources;
    core::ErrorPtr error;
    core::Ref<RUDResource> at(std::size_t i) const { return resources[i].objectAs<RUDResource>(); }
};

// Parses the JSON text, wraps it as a parsed document of type application/json, runs the decoder
// and waits for its completion. The extra 10 ms run gives a second completion time to show up, and
// exactly one is expected.
template <class Decoder>
Decoded decodeEnvelope(const std::string& json) {
    core::ErrorPtr parseError;
    core::Value content = core::JSON::parse(json, &parseError);
    // The input must parse, so any failure below comes from the decoder and not from the test's
    // JSON.
    EXPECT_FALSE(parseError) << json;
    auto decoder = std::make_shared<Decoder>();
    decoder->setDocument(RUDParsedDocument::documentWithContent(content, "application/json"));
    Decoded decoded;
    int calls = 0;
    EXPECT_TRUE(decoder->decodeWithCompletionBlock([&](const core::Value& resources, core::ErrorPtr error) {
        decoded.resources = resources;
        decoded.error = error;
        ++calls;
    }));
    EXPECT_TRUE(testsupport::runUntil([&] { return calls > 0; }));
    testsupport::runFor(0.01);
    EXPECT_EQ(calls, 1);
    return decoded;
}

// A fragment without braces, spliced after each status entry so that status cases differ only in
// errno_tab.
const char* kTwoItems =
    R"("root_tab": {"items": [{"model": "thema", "id_type": 1}, {"model": "thema", "id_type": 2}]})";

struct StatusCase {
    const char* errnoTab;
    long status;  // 1 or more decodes; anything else is the error's code
};

class NewsEnvelopeStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(NewsEnvelopeStatus, DecodesFromOneOnAndFailsWithTheStatusBelow) {
    const StatusCase& c = GetParam();
    Decoded decoded = decodeEnvelope<BCListDecoderWorker>(std::string("{") + c.errnoTab + ", " + kTwoItems + "}");
    // A status of 1 or more must decode both items. Anything else must yield an error in the
    // decoder domain whose code is the status itself, with nil resources.
    if (c.status >= 1) {
        ASSERT_FALSE(decoded.error) << decoded.error->description();
        EXPECT_EQ(decoded.resources.count(), 2u);
    } else {
        ASSERT_TRUE(decoded.error);
        EXPECT_TRUE(decoded.error->is("diz.tenvora.BCDecoderErrorDomain", c.status)) << decoded.error->description();
        EXPECT_TRUE(decoded.resources.isNil());
    }
}

// In these cases errno may be a number or numeric text such as "3". When "sess" is present its
// value decides. Without it, a "login_connect" of 1 succeeds even beside a "check_login" of -4,
// while "check_login" alone gives its own -4. An unknown entry, or no errno_tab at all, gives 0.
INSTANTIATE_TEST_SUITE_P(
    StatusEntries, NewsEnvelopeStatus,
    ::testing::Values(StatusCase{R"("errno_tab": {"sess": {"errno": 1}})", 1},
                      StatusCase{R"("errno_tab": {"sess": {"errno": 2}})", 2},
                      StatusCase{R"("errno_tab": {"sess": {"errno": "3"}})", 3},
                      StatusCase{R"("errno_tab": {"sess": {"errno": 0}})", 0},
                      StatusCase{R"("errno_tab": {"sess": {"errno": -1}})", -1},
                      // "sess" decides even without an "errno" of its own.
                      StatusCase{R"("errno_tab": {"login_connect": {"errno": 1}, "sess": {}})", 0},
                      StatusCase{R"("errno_tab": {"check_login": {"errno": -4}, "login_connect": {"errno": 1}})", 1},
                      StatusCase{R"("errno_tab": {"check_login": {"errno": -4}})", -4},
                      StatusCase{R"("errno_tab": {"other": {"errno": 1}})", 0}, StatusCase{R"("nothing": 1)", 0}));

// Code 1000 is expected when items are missing or misshapen where a decoder looks. The cases are:
// no root_tab, an empty root_tab, "items" as a number, an article "a" without "data" or given as
// an array, an empty "user", and root_tab as an array for the read decoder.
TEST(NewsDecoders, ItemsThatAreNotWhereTheDecoderLooksAreCode1000) {
    const char* ok = R"("errno_tab": {"sess": {"errno": 1}})";
    auto code1000 = [](const Decoded& d) { return d.error && d.error->is("diz.tenvora.BCDecoderErrorDomain", 1000); };
    EXPECT_TRUE(code1000(decodeEnvelope<BCListDecoderWorker>(std::string("{") + ok + "}")));
    EXPECT_TRUE(code1000(decodeEnvelope<BCListDecoderWorker>(std::string("{") + ok + R"(, "root_tab": {}})")));
    EXPECT_TRUE(
        code1000(decodeEnvelope<BCListDecoderWorker>(std::string("{") + ok + R"(, "root_tab": {"items": 3}})")));
    EXPECT_TRUE(code1000(
        decodeEnvelope<BCListArticleDecoderWorker>(std::string("{") + ok + R"(, "root_tab": {"a": {"count": 0}}})")));
    EXPECT_TRUE(
        code1000(decodeEnvelope<BCListArticleDecoderWorker>(std::string("{") + ok + R"(, "root_tab": {"a": []}})")));
    EXPECT_TRUE(
        code1000(decodeEnvelope<BCReadUserDecoderWorker>(std::string("{") + ok + R"(, "root_tab": {"user": {}}})")));
    EXPECT_TRUE(code1000(decodeEnvelope<BCReadDecoderWorker>(std::string("{") + ok + R"(, "root_tab": []})")));

    // An empty items array is not an error; it decodes to an empty array.
    Decoded empty = decodeEnvelope<BCListDecoderWorker>(std::string("{") + ok + R"(, "root_tab": {"items": []}})");
    EXPECT_FALSE(empty.error);
    ASSERT_TRUE(empty.resources.isArray());
    EXPECT_EQ(empty.resources.count(), 0u);
}

TEST(NewsDecoders, ItemsWithoutAModelOrThatAreNoObjectsAreSkipped) {
    Decoded decoded =
        decodeEnvelope<BCListDecoderWorker>(R"({"errno_tab": {"sess": {"errno": 1}}, "root_tab": {"items": [
        {"id_type": 1, "name": "no model"}, {"model": "", "id_type": 2}, "text", 4,
        {"model": "thema", "id_type": "5", "name": "kept", "order": 2, "flag": true, "none": null}]}})");
    ASSERT_FALSE(decoded.error);
    // Of the five items only the last is an object with a non-empty model. Items with no model or
    // an empty one, and plain text or numbers, are dropped without error.
    ASSERT_EQ(decoded.resources.count(), 1u);
    auto thema = decoded.at(0);
    EXPECT_EQ(thema->modelName(), core::Value("thema"));
    EXPECT_EQ(thema->identifier(), core::Value("5"));  // unchanged: text stays text
    // "model" and "id_type" become the resource's model name and identifier and are removed from
    // its fields, while a null field stays as null.
    core::Dictionary fields = thema->fields();
    EXPECT_EQ(fields.get("name"), core::Value("kept"));
    EXPECT_EQ(fields.get("flag"), core::Value(true));
    EXPECT_TRUE(fields.get("none").isNull());
    EXPECT_FALSE(fields.contains("model"));
    EXPECT_FALSE(fields.contains("id_type"));
}

TEST(NewsDecoders, AnObjectOfItemsYieldsItsValuesInOrder) {
    Decoded list =
        decodeEnvelope<BCListArticleDecoderWorker>(R"({"errno_tab": {"sess": {"errno": 1}}, "root_tab": {"articles":
        {"data": {"z": {"model": "article", "id_type": 3}, "a": {"model": "article", "id_type": 1}}}}})");
    // The items under "data" form an object whose values come out in written order, "z" then "a",
    // not sorted by key, giving identifiers 3 then 1.
    ASSERT_EQ(list.resources.count(), 2u);
    EXPECT_EQ(list.at(0)->identifier(), core::Value(3));
    EXPECT_EQ(list.at(1)->identifier(), core::Value(1));
}

TEST(NewsDecoders, ANestedArrayGoesOnPastElementsThatAreNoItems) {
    // The body's second element is no item: the paragraphs after it are kept.
    Decoded read = decodeEnvelope<BCReadDecoderWorker>(R"({"errno_tab": {"sess": {"errno": 1}}, "root_tab": {"article":
        {"model": "article", "id_type": 12, "tab_format": {"data": [
            {"model": "p", "id_type": 1, "data": "one"}, "stray", {"data": "no model"},
            {"model": "p", "id_type": 2, "data": "two"}, {"model": "pmedia", "id_type": 3, "media": 9}]}}}})");
    ASSERT_EQ(read.resources.count(), 1u);
    core::Value body = read.at(0)->fields().get("tab_format");
    ASSERT_TRUE(body.isArray());
    // Of the five elements, "stray" and the dictionary without a model are skipped, leaving three
    // resources, the last being the pmedia with identifier 3.
    ASSERT_EQ(body.count(), 3u);
    EXPECT_EQ(body[std::size_t{2}].objectAs<RUDResource>()->identifier(), core::Value(3));

    // No element at all is an item: the array stays as it came.
    Decoded raw = decodeEnvelope<BCReadDecoderWorker>(R"({"errno_tab": {"sess": {"errno": 1}}, "root_tab": {"article":
        {"model": "article", "id_type": 12, "tab_format": {"data": [1, "two"]}, "tab_data": [],
         "other": {"dropped": true}, "list": [{"model": "p", "id_type": 1}]}}})");
    core::Dictionary fields = raw.at(0)->fields();
    // The "data" array of non-items replaces its wrapper as tab_format's value, and an empty
    // tab_data stays an empty array.
    EXPECT_EQ(fields.get("tab_format"), core::Value(core::Array{1, "two"}));
    EXPECT_EQ(fields.get("tab_data"), core::Value(core::Array{}));
    // Nested values the read decoder does not name are dropped.
    EXPECT_FALSE(fields.contains("other"));
    EXPECT_FALSE(fields.contains("list"));
}

TEST(NewsDecoders, EachDecoderKeepsTheNestedValuesOfItsOwnRules) {
    Decoded list = decodeEnvelope<BCListDecoderWorker>(R"({"errno_tab": {"sess": {"errno": 1}}, "root_tab": {"worlds": [
        {"model": "world", "id_type": 5, "name": "own", "world_index": {"a": 1, "name": "lent?", "deep": {"x": 2}},
         "tab_type": {"modules": {"article": {"css_url": "u"}}}, "items": [{"model": "thema", "id_type": 1}],
         "other": {"dropped": true}}]}})");
    // For the list decoder, world_index's inner values are lifted into the item's own fields, but
    // its "name" does not replace the item's own. tab_type contributes its "modules", nested items
    // become resources, and the wrapper keys themselves are not kept.
    core::Dictionary fields = list.at(0)->fields();
    EXPECT_EQ(fields.get("a"), core::Value(1));
    EXPECT_EQ(fields.get("name"), core::Value("own"));
    EXPECT_TRUE(fields.get("deep").isDictionary());
    EXPECT_TRUE(fields.get("modules").isDictionary());
    EXPECT_EQ(fields.get("items")[std::size_t{0}].objectAs<RUDResource>()->modelName(), core::Value("thema"));
    EXPECT_FALSE(fields.contains("other"));
    EXPECT_FALSE(fields.contains("world_index"));

    Decoded articles =
        decodeEnvelope<BCListArticleDecoderWorker>(R"({"errno_tab": {"sess": {"errno": 1}}, "root_tab": {"a":
        {"data": [{"model": "article", "id_type": 1, "nbr_reactions": {"total": 3, "like": 1}, "media": {"x": 1}}]}}})");
    // The article list decoder flattens nbr_reactions into fields prefixed "nbr_reactions_", so
    // total 3 gives nbr_reactions_total 3, and it drops media.
    fields = articles.at(0)->fields();
    EXPECT_EQ(fields.get("nbr_reactions_total"), core::Value(3));
    EXPECT_EQ(fields.get("nbr_reactions_like"), core::Value(1));
    EXPECT_FALSE(fields.contains("nbr_reactions"));
    EXPECT_FALSE(fields.contains("media"));

    Decoded user = decodeEnvelope<BCReadUserDecoderWorker>(R"({"errno_tab": {"sess": {"errno": 1}}, "root_tab": {"info":
        {"model": "membre", "id_type": 42, "prefs": {"a": 1}, "worlds": [{"model": "world", "id_type": 7}]}}})");
    // The user read decoder keeps prefs as a dictionary and turns worlds into resources.
    fields = user.at(0)->fields();
    EXPECT_EQ(fields.get("prefs"), core::Value(core::Dictionary{{"a", 1}}));
    EXPECT_EQ(fields.get("worlds")[std::size_t{0}].objectAs<RUDResource>()->identifier(), core::Value(7));
}

struct PathCase {
    const char* path;
    const char* decoder;
};

class NewsDecoderPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(NewsDecoderPaths, TheRequestPathChoosesTheDecoder) {
    // Only the document URL's path chooses the decoder: the content is an empty dictionary, and
    // the result is compared by class name.
    auto document = RUDParsedDocument::documentWithContent(core::Value(core::Dictionary{}), "application/json");
    document->setDocumentURL(core::URL::parse(std::string("http://www.brivo.test") + GetParam().path));
    auto worker = RUDDecoderWorker::decoderWorkerForParsedDocument(document);
    ASSERT_TRUE(worker);
    EXPECT_EQ(worker->className(), GetParam().decoder);
}

// A get_fil path with dossier identifiers appended still picks the article list decoder, and
// "/sess" picks the user read decoder.
INSTANTIATE_TEST_SUITE_P(
    Paths, NewsDecoderPaths,
    ::testing::Values(PathCase{"/actu/mobile/arbo/", "BCListDecoderWorker"},
                      PathCase{"/like/api/get_membre_world.json", "BCListDecoderWorker"},
                      PathCase{"/world/api/search_and_sort_by_interest.json/", "BCListDecoderWorker"},
                      PathCase{"/actu/mobile/get_article/", "BCReadDecoderWorker"},
                      PathCase{"/world/api/get_info", "BCReadDecoderWorker"},
                      PathCase{"/actu/mobile/get_fil.json/argv/id_world_index/3,7", "BCListArticleDecoderWorker"},
                      PathCase{"/actu/mobile/search/", "BCListArticleDecoderWorker"},
                      PathCase{"/diz/api/get", "BCListArticleDecoderWorker"},
                      PathCase{"/sess", "BCReadUserDecoderWorker"}));

}  // namespace
