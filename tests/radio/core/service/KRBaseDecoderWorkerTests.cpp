/*
 * Tests the radio decoder worker on the service's JSON envelope, where errno_tab.sess.errno must
 * be 1 for success and root_tab holds one list of items. Each item becomes a resource with a model
 * name, an identifier from id_type and its other keys as fields. The decode helper wraps JSON in a
 * parsed document with a URL, lets the decoder registry pick a worker by that URL, runs it and
 * drives the run loop until its completion fires. Other tests call the static steps directly to
 * check lifted groups, nested media, maps of sub-items turned into lists, and when the parsed tree
 * is taken apart instead of copied.
 */
#include <gtest/gtest.h>

#include "platform/core/formats/JSON.h"
#include "radio/core/service/KRBaseDecoderWorker.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

// Nil resources and a null error until the completion fills them.
struct Decoded {
    core::Value resources;
    core::ErrorPtr error;
};

// Runs the decoder that the registry picks for a radio path, as the decode stage does.
Decoded decode(const std::string& json, const std::string& url = "http://radio.test/radio/api/get_radio.json/") {
    // The content is tagged as JSON and given the URL, which is what the registry picks the worker
    // by.
    auto document = RUDParsedDocument::documentWithContent(core::JSON::parse(json), std::string("application/json"));
    document->setDocumentURL(core::URL::parse(url));
    auto worker = RUDDecoderWorker::decoderWorkerForParsedDocument(document);
    EXPECT_TRUE(std::dynamic_pointer_cast<KRBaseDecoderWorker>(worker)) << url;
    Decoded decoded;
    bool done = false;
    // With no worker nothing runs and an empty result comes back, the failed expectation above
    // naming the URL.
    if (!worker) return decoded;
    worker->decodeWithCompletionBlock([&](const core::Value& resources, core::ErrorPtr error) {
        decoded = {resources, error};
        done = true;
    });
    // The completion may come later on the run loop, so the loop is driven until done is set.
    EXPECT_TRUE(testsupport::runUntil([&] { return done; }));
    return decoded;
}

core::Ref<RUDResource> element(const std::string& json) {
    // Turns one item into a resource, null when the item is not an object.
    return KRBaseDecoderWorker::resourcesForElement(core::JSON::parse(json));
}

TEST(RadioDecoder, ServesEveryPathOfTheRadioService) {
    // Each path of the radio host, with its query, must map to this worker; a status of 1 with an
    // empty list gives no resources and no error.
    for (const char* path : {"/programme/main/get.json/?de=0&a=30", "/podcast/main/get.json/?id_world_index=12&",
                             "/radio/api/get_all_events/?id_radio=3&start=x",
                             "/social/api/get_youtube_video.json/argv/id_youtube_user/kestrelradio?a=30"}) {
        Decoded decoded = decode(R"({"errno_tab":{"sess":{"errno":1}},"root_tab":{"x":[]}})",
                                 std::string("http://radio.test") + path);
        EXPECT_EQ(decoded.resources.count(), 0u) << path;
        EXPECT_FALSE(decoded.error) << path;
    }
}

TEST(RadioDecoder, ASuccessfulEnvelopeGivesOneResourcePerItem) {
    Decoded decoded = decode(R"({"errno_tab":{"sess":{"errno":1,"msg":""}},
        "root_tab":{"radios":[{"model":"radio","id_type":3,"title":"Three"},7,{"model":"radio","id_type":"4"}]}})");
    ASSERT_FALSE(decoded.error);
    ASSERT_EQ(decoded.resources.count(), 2u);
    auto first = decoded.resources[0].objectAs<RUDResource>();
    auto second = decoded.resources[1].objectAs<RUDResource>();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->modelName().isEqual(core::Value("radio")));
    EXPECT_TRUE(first->identifier().isEqual(core::Value(3)));
    // model and id_type are taken out of the fields, leaving only title.
    EXPECT_TRUE(first->fields() == (core::Dictionary{{"title", "Three"}}));
    EXPECT_TRUE(second->identifier().isEqual(core::Value("4")));
}

// The decode stage hands the parsed tree over and the decoder takes it
// apart item by item: an item's own dictionary becomes its fields, not a
// copy of it. Content that a caller keeps is left whole. Either way the
// resources are the same, fields in the item's order.
TEST(RadioDecoder, TakesTheTreeApartOnlyWhenHandedOver) {
    const std::string json = R"({"errno_tab":{"sess":{"errno":1}},"root_tab":{"radios":[
        {"model":"radio","title":"Three","id_type":3,"source":"/streams/three.mp3","enabled":null},
        {"model":"show","id_type":4,"date":{"start":"10:00"},"name":"Four"}]}})";
    core::Value kept = core::JSON::parse(json);
    // A second handle to the caller's content is passed as an lvalue, and kept must still equal a
    // fresh parse afterwards.
    core::Value shared = kept;
    core::Value fromShared = KRBaseDecoderWorker::resourcesOfContent(shared, nullptr);
    EXPECT_TRUE(kept.isEqual(core::JSON::parse(json))) << "the caller's content is left as it was";
    core::Value handedOver = core::JSON::parse(json);
    // Remembers where the first item's entries are stored, to see whether the decoder reuses that
    // storage.
    const void* firstItemsEntries = handedOver["root_tab"]["radios"][0].dictionary().entries().data();
    core::Value fromTaken = KRBaseDecoderWorker::resourcesOfContent(std::move(handedOver), nullptr);
    ASSERT_EQ(fromTaken.count(), 2u);
    EXPECT_EQ(fromTaken[0].objectAs<RUDResource>()->fields().entries().data(), firstItemsEntries)
        << "the first item's dictionary became its fields";
    ASSERT_EQ(fromShared.count(), 2u);
    ASSERT_EQ(fromTaken.count(), 2u);
    // Expected field names in order: model and id_type are gone, the null enabled stays, and the
    // second item's date group is lifted as start.
    const std::vector<std::vector<std::string>> keys{{"title", "source", "enabled"}, {"start", "name"}};
    for (std::size_t i = 0; i < 2; ++i) {
        auto a = fromShared[i].objectAs<RUDResource>();
        auto b = fromTaken[i].objectAs<RUDResource>();
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(a->modelName().isEqual(b->modelName()));
        EXPECT_TRUE(a->identifier().isEqual(b->identifier()));
        std::vector<std::string> names;
        for (const auto& [key, value] : b->fields()) names.push_back(key.string());
        EXPECT_EQ(names, keys[i]);
        EXPECT_TRUE(a->fields() == b->fields());
    }
}

struct EnvelopeCase {
    const char* name;
    const char* json;
    long code;  // -100: success without resources
};

class RadioEnvelope : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(RadioEnvelope, StatusAndPayloadRules) {
    Decoded decoded = decode(GetParam().json);
    // -100 marks a case where neither an error nor resources are expected.
    if (GetParam().code == -100) {
        EXPECT_FALSE(decoded.error);
        EXPECT_TRUE(decoded.resources.isNil());
        return;
    }
    ASSERT_TRUE(decoded.error);
    EXPECT_EQ(decoded.error->domain(), KRDecoderErrorDomain);
    // A status other than 1 becomes the error code, text read as a number; a missing or malformed
    // status, or content that is no object, gives 0, and a payload that is no list gives 1000.
    EXPECT_EQ(decoded.error->code(), GetParam().code);
    // These errors carry no user info.
    EXPECT_TRUE(decoded.error->userInfo().empty());
    EXPECT_TRUE(decoded.resources.isNil());
}

INSTANTIATE_TEST_SUITE_P(
    Radio, RadioEnvelope,
    ::testing::Values(EnvelopeCase{"StatusZero", R"({"errno_tab":{"sess":{"errno":0}},"root_tab":{"r":[]}})", 0},
                      EnvelopeCase{"StatusTwo", R"({"errno_tab":{"sess":{"errno":2}},"root_tab":{"r":[]}})", 2},
                      EnvelopeCase{"StatusMinusOne", R"({"errno_tab":{"sess":{"errno":-1}},"root_tab":{"r":[]}})", -1},
                      EnvelopeCase{"StatusAsText", R"({"errno_tab":{"sess":{"errno":"2"}},"root_tab":{"r":[]}})", 2},
                      EnvelopeCase{"NoStatusTable", R"({"root_tab":{"r":[]}})", 0},
                      EnvelopeCase{"NoSession", R"({"errno_tab":{"login":{"errno":1}},"root_tab":{"r":[]}})", 0},
                      EnvelopeCase{"SessionNotAnObject", R"({"errno_tab":{"sess":[1]},"root_tab":{"r":[]}})", 0},
                      EnvelopeCase{"StatusNull", R"({"errno_tab":{"sess":{"errno":null}},"root_tab":{"r":[]}})", 0},
                      EnvelopeCase{"ContentNotAnObject", R"([1, 2])", 0},
                      EnvelopeCase{"PayloadAnObject", R"({"errno_tab":{"sess":{"errno":1}},"root_tab":{"r":{"a":1}}})",
                                   1000},
                      EnvelopeCase{"PayloadMissing", R"({"errno_tab":{"sess":{"errno":1}},"root_tab":{}})", 1000},
                      EnvelopeCase{"RootNotAnObject", R"({"errno_tab":{"sess":{"errno":1}},"root_tab":"x"})", 1000},
                      EnvelopeCase{"NoRootTab", R"({"errno_tab":{"sess":{"errno":"1"}}})", -100}),
    [](const ::testing::TestParamInfo<EnvelopeCase>& param) { return param.param.name; });

TEST(RadioDecoder, GroupsAreLiftedIntoTheItemsFields) {
    auto video = element(R"({"model":"youtube_video","id_type":"v1","title":"T",
        "thumbnail":{"hq2":"http://t"},"url":{"embed":"http://e"},"date":{"published":"P"}})");
    ASSERT_TRUE(video);
    // The thumbnail, url and date groups are merged into the item's fields under their inner keys,
    // after title.
    EXPECT_TRUE(video->fields() ==
                (core::Dictionary{{"title", "T"}, {"hq2", "http://t"}, {"embed", "http://e"}, {"published", "P"}}));
}

TEST(RadioDecoder, AShowsMediaBecomesANestedMediaResource) {
    auto show = element(R"({"model":"emission","id_type":9,
        "media":{"id_galerie_media":5,"type":"emission","fingerprint":2}})");
    ASSERT_TRUE(show);
    // A media dictionary with id_galerie_media becomes a nested resource of model media identified
    // by that id, which also stays among its fields.
    auto media = show->fields().get("media").objectAs<RUDResource>();
    ASSERT_TRUE(media);
    EXPECT_TRUE(media->modelName().isEqual(core::Value("media")));
    EXPECT_TRUE(media->identifier().isEqual(core::Value(5)));
    EXPECT_TRUE(media->fields() ==
                (core::Dictionary{{"id_galerie_media", 5}, {"type", "emission"}, {"fingerprint", 2}}));

    auto withoutId = element(R"({"model":"emission","id_type":9,"media":{"type":"emission"}})");
    // Without id_galerie_media the media is left out of the fields altogether.
    EXPECT_FALSE(withoutId->fields().contains("media"));
}

TEST(RadioDecoder, MapsOfSubItemsBecomeListsOfResources) {
    auto show = element(R"({"model":"emission","id_type":9,
        "podcasts":{"11":{"model":"podcast","id_type":11},"12":{"model":"podcast","id_type":12}},
        "odd":{"a":1},"list":[{"model":"podcast","id_type":13}]})");
    ASSERT_TRUE(show);
    const core::Dictionary fields = show->fields();
    const core::Value& podcasts = fields.get("podcasts");
    // A map whose values are items becomes a list of resources in the order given, 11 then 12.
    ASSERT_EQ(podcasts.count(), 2u);
    EXPECT_TRUE(podcasts[1].objectAs<RUDResource>()->identifier().isEqual(core::Value(12)));
    // A map whose value is not an item stays as it was, and so does an array, even one of items.
    EXPECT_TRUE(show->fields().get("odd").isEqual(core::Value(core::Dictionary{{"a", 1}})));
    EXPECT_TRUE(show->fields().get("list").isArray());
    EXPECT_FALSE(show->fields().get("list")[0].isObject()) << "an array of items stays raw";
}

TEST(RadioDecoder, ASubItemThatIsNoObjectIsSkippedAndTheWalkGoesOn) {
    auto show = element(R"({"model":"emission","id_type":9,
        "podcasts":{"11":{"model":"podcast","id_type":11},"x":5,"12":{"model":"podcast","id_type":12}}})");
    const core::Dictionary fields = show->fields();
    const core::Value& podcasts = fields.get("podcasts");
    // The non-object entry x is dropped, and the items on both sides of it are still made into
    // resources.
    ASSERT_EQ(podcasts.count(), 2u);
    EXPECT_TRUE(podcasts[0].objectAs<RUDResource>()->identifier().isEqual(core::Value(11)));
    EXPECT_TRUE(podcasts[1].objectAs<RUDResource>()->identifier().isEqual(core::Value(12)));
}

TEST(RadioDecoder, AnItemWithoutModelStillGivesAResource) {
    auto item = element(R"({"id_type":4,"title":"x"})");
    ASSERT_TRUE(item);
    // An item without model still becomes a resource with a nil model name; a bare number does
    // not.
    EXPECT_TRUE(item->modelName().isNil());
    EXPECT_FALSE(element("12"));
}

}  // namespace
