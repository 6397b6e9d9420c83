/*
 * Checks the mappers that turn one decoded server item into a store record. The decoder's
 * resourcesForElement wraps the parsed JSON, the mapper registry picks the worker from the item's
 * model, and mappedResource returns a dictionary of entity, lookup keys, cleaned fields and
 * relations, or sets an error. One table compares selected fields with their types and checks that
 * raw server names do not leak. A second table checks items that fail validation. The last tests
 * cover relations to podcasts, media and radios, including items dropped from them.
 */
#include <gtest/gtest.h>

#include "platform/core/formats/JSON.h"
#include "radio/core/service/KRBaseDecoderWorker.h"
#include "radio/core/service/KRMapperWorker.h"
#include "tests/support/LogCapture.h"

namespace {

struct Mapped {
    core::Value record;
    core::ErrorPtr error;
    // Both accessors return references into record, so a Mapped must outlive what they return.
    const core::Value& fields() const { return record["fields"]; }
    const core::Value& relations() const { return record["relations"]; }
};

// Decodes one item as the radio decoder does and maps it with the worker
// registered for its model.
Mapped map(const std::string& json) {
    auto resource = KRBaseDecoderWorker::resourcesForElement(core::JSON::parse(json));
    EXPECT_TRUE(resource);
    auto worker = RUDMapperWorker::mapperWorkerForResource(resource);
    EXPECT_TRUE(std::dynamic_pointer_cast<KRMapperWorker>(worker)) << json;
    Mapped mapped;
    // mappedResource reports failure through the out pointer; a record can come back with an error
    // set, as in the show test below.
    mapped.record = worker->mappedResource(&mapped.error);
    return mapped;
}

// One table row: the JSON item, the entity it must map to, the fields to compare, and the names
// that must be absent.
struct MapperCase {
    const char* name;
    const char* item;
    const char* entity;
    core::Dictionary fields;  // expected (null marker: cleared); other cleaned fields are not checked
    // Raw or nested server names that must be gone from the cleaned fields.
    std::vector<const char*> absent;
};

class RadioMappers : public ::testing::TestWithParam<MapperCase> {};

TEST_P(RadioMappers, MapTheirFieldsToTheEntitysAttributes) {
    const MapperCase& c = GetParam();
    Mapped mapped = map(c.item);
    ASSERT_FALSE(mapped.error) << mapped.error->description();
    EXPECT_TRUE(mapped.record["entity"].isEqual(core::Value(c.entity)));
    // The cleaned identifier, for instance 3 for the text "3", must also be the record's only
    // lookup key.
    const core::Value& identifier = mapped.fields()["identifier"];
    EXPECT_TRUE(mapped.record["keys"].isEqual(core::Value(core::Dictionary{{"identifier", identifier}})))
        << "the record is found by the cleaned identifier";
    for (const auto& [key, value] : c.fields) {
        const core::Value& got = mapped.fields()[key.string()];
        // Types are compared too, so the text "215" would not pass as the number 215.
        EXPECT_TRUE(got.isEqual(value) && got.type() == value.type())
            << key.string() << ": " << got.description() << " (" << got.typeName() << ")";
    }
    for (const char* key : c.absent) EXPECT_FALSE(mapped.fields().dictionary().contains(key)) << key;
}

// Each row traces a rename or a cleaning. source becomes sourceURL, and a radio without source
// still gets sourceURL cleared to null. The text "3" becomes the number 3. The nested
// date.published "2014-05-01T12:00:00.250Z" becomes 1398945600.25: 1388534400 for 2014-01-01, plus
// 120 days of 86400 s, plus 12 hours of 3600 s, plus the fraction. The same date written with a
// space and no zone is cleared to null.
INSTANTIATE_TEST_SUITE_P(
    Radio, RadioMappers,
    ::testing::Values(
        MapperCase{"Radio",
                   R"({"model":"radio","id_type":3,"title":"Kestrel","source":"http://s/live.mp3",
                       "fetchProgram":"/radio/api/show/3","fetchTrack":"/radio/api/track/3","media":"http://m/3.png"})",
                   "Radio",
                   {{"identifier", 3},
                    {"title", "Kestrel"},
                    {"sourceURL", "http://s/live.mp3"},
                    {"currentShowURL", "/radio/api/show/3"},
                    {"currentTrackURL", "/radio/api/track/3"},
                    {"media", "http://m/3.png"},
                    {"enabled", true}},
                   {"source", "fetchTrack"}},
        MapperCase{"RadioIdentifierAsTextAndNoTrackPath",
                   R"({"model":"radio","id_type":"3","title":"Kestrel","fetchTrack":null})",
                   "Radio",
                   {{"identifier", 3}, {"currentTrackURL", core::Value::null()}, {"sourceURL", core::Value::null()}},
                   {}},
        MapperCase{"Show",
                   R"({"model":"emission","id_type":10,"name":"Early Flight","resum":"Mornings"})",
                   "Show",
                   {{"identifier", 10}, {"name", "Early Flight"}, {"showDescription", "Mornings"}},
                   {"resum", "enabled"}},
        MapperCase{"Podcast",
                   R"({"model":"podcast","id_type":7,"name":"Ep","description":"D","type":"audio",
                       "date":{"create_at":"0","last_update":86400},"url":"http://s/ep.mp3"})",
                   "Podcast",
                   {{"identifier", 7},
                    {"name", "Ep"},
                    {"podcastDescription", "D"},
                    {"url", "http://s/ep.mp3"},
                    {"creationDate", core::Date{0}},
                    {"updateDate", core::Date{86400}}},
                   {"type", "description"}},
        MapperCase{"Media",
                   R"({"model":"media","id_type":5,"id_galerie_media":5,"type":"emission","fingerprint":2,
                       "format":"jpg"})",
                   "Media",
                   {{"identifier", 5}, {"type", "emission"}, {"fingerprint", 2}},
                   {"id_galerie_media", "format"}},
        MapperCase{"Video",
                   R"({"model":"youtube_video","id_type":"v1","title":"T","author":"A","description":"S",
                       "thumbnail":{"hq2":"http://t"},"url":{"embed":"http://e"},
                       "date":{"published":"2014-05-01T12:00:00.250Z"}})",
                   "Video",
                   {{"identifier", "v1"},
                    {"title", "T"},
                    {"author", "A"},
                    {"summary", "S"},
                    {"thumbnailURLString", "http://t"},
                    {"videoURLString", "http://e"},
                    {"publishedDate", core::Date{1398945600.25}}},
                   {"hq2", "embed", "published"}},
        MapperCase{"VideoDateInAnotherForm",
                   R"({"model":"youtube_video","id_type":"v1","published":"2014-05-01 12:00:00"})",
                   "Video",
                   {{"publishedDate", core::Value::null()}},
                   {}},
        MapperCase{"Track",
                   R"({"model":"radio_event","id_type":50,"title":"Song","artist":"Band","album":"LP",
                       "cover":"http://c","duration":"215","date_created":1400000000,"date_end":1400000215,
                       "c_origine":"playlist","id_radio_event":50,"id_media":7})",
                   "Track",
                   {{"identifier", 50},
                    {"title", "Song"},
                    {"artist", "Band"},
                    {"album", "LP"},
                    {"coverURLString", "http://c"},
                    {"duration", 215},
                    {"dateCreated", core::Date{1400000000}},
                    {"dateEnd", core::Date{1400000215}}},
                   {"c_origine", "id_radio_event", "id_media", "cover"}}),
    [](const ::testing::TestParamInfo<MapperCase>& param) { return param.param.name; });

struct BadCase {
    const char* name;
    const char* item;
};

class RadioMappersRefuse : public ::testing::TestWithParam<BadCase> {};

// Each row must fail validation, leave a log line and produce no record.
TEST_P(RadioMappersRefuse, ItemsThatDoNotValidate) {
    testsupport::LogCapture log;
    Mapped mapped = map(GetParam().item);
    // A refused item yields no record at all, unlike a show whose podcast fails.
    EXPECT_TRUE(mapped.record.isNil());
    ASSERT_TRUE(mapped.error);
    // Every refusal carries the same validation error domain.
    EXPECT_EQ(mapped.error->domain(), "rez.azivizivuvuzav.HSFieldValidationError");
    EXPECT_TRUE(log.contains("failed to validate")) << log.text();
}

// The last identifier has 23 digits, about 1e23, past the 64-bit integer limit near 9.22e18, so it
// cannot be read as a number.
INSTANTIATE_TEST_SUITE_P(
    Radio, RadioMappersRefuse,
    ::testing::Values(BadCase{"RadioWithoutIdentifier", R"({"model":"radio","title":"x"})"},
                      BadCase{"RadioIdentifierNotANumber", R"({"model":"radio","id_type":"three"})"},
                      BadCase{"TrackDurationNotANumber", R"({"model":"radio_event","id_type":1,"duration":"long"})"},
                      BadCase{"TrackUnreadableDate", R"({"model":"radio_event","id_type":1,"date_created":"soon"})"},
                      BadCase{"PodcastIdentifierTooBig", R"({"model":"podcast","id_type":"99999999999999999999999"})"}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return param.param.name; });

TEST(RadioMapperRelations, AShowKeepsThePodcastsThatMapAndItsMedia) {
    testsupport::LogCapture log;
    Mapped show = map(R"({"model":"emission","id_type":10,"name":"S",
        "media":{"id_galerie_media":"5","type":"emission"},
        "podcasts":{"1":{"model":"podcast","id_type":1},"2":{"model":"podcast","id_type":"bad"},
                    "3":{"model":"podcast","id_type":3}}})");
    ASSERT_TRUE(show.record.isDictionary());
    EXPECT_TRUE(show.error) << "the failed podcast's error is left set, and ignored";
    // Podcasts arrive as an object keyed "1" to "3"; the one whose identifier is "bad" is dropped,
    // and the others keep their order.
    const core::Value& podcasts = show.relations()["podcastSet"];
    ASSERT_EQ(podcasts.count(), 2u);
    EXPECT_TRUE(podcasts[0]["keys"]["identifier"].isEqual(core::Value(1)));
    EXPECT_TRUE(podcasts[1]["keys"]["identifier"].isEqual(core::Value(3)));
    // The media relation takes its key from id_galerie_media, with the text "5" becoming 5.
    EXPECT_TRUE(show.relations()["media"]["keys"].isEqual(core::Value(core::Dictionary{{"identifier", 5}})));
    EXPECT_TRUE(log.contains("failed to map resource")) << log.text();
}

TEST(RadioMapperRelations, AShowWithoutPodcastItemsLeavesItsPodcastsAlone) {
    Mapped show = map(R"({"model":"emission","id_type":10,"podcasts":{"a":1},"media":"text"})");
    ASSERT_TRUE(show.record.isDictionary());
    // A podcasts object holding no items and a media given as text add no relation, not even an
    // empty one.
    EXPECT_TRUE(show.relations().isDictionary());
    EXPECT_EQ(show.relations().count(), 0u);
}

TEST(RadioMapperRelations, ATrackRefersToItsRadioByANormalisedIdentifier) {
    core::Value expected(core::Dictionary{{"entity", "Radio"},
                                          {"keys", core::Dictionary{{"identifier", 3}}},
                                          {"fields", core::Dictionary{{"identifier", 3}}},
                                          {"existing", true}});
    // The number 3 and the text "3" give the same relation: an integer key, the same identifier in
    // its fields, and a lookup marked existing.
    for (const char* radio : {"3", "\"3\""}) {
        Mapped track = map(std::string(R"({"model":"radio_event","id_type":1,"id_radio":)") + radio + "}");
        EXPECT_TRUE(track.relations()["radio"].isEqual(expected)) << track.relations().description();
        EXPECT_TRUE(track.relations()["radio"]["keys"]["identifier"].isInteger());
    }
    testsupport::LogCapture log;
    // An unreadable radio reference only loses the relation; the track still maps, unlike a track
    // with an unreadable identifier of its own.
    Mapped odd = map(R"({"model":"radio_event","id_type":1,"id_radio":"three"})");
    ASSERT_TRUE(odd.record.isDictionary());
    EXPECT_FALSE(odd.relations().dictionary().contains("radio"));
    // A null reference adds no relation either.
    Mapped none = map(R"({"model":"radio_event","id_type":1,"id_radio":null})");
    EXPECT_EQ(none.relations().count(), 0u);
}

}  // namespace
