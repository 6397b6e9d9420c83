// The news mapper workers: the mapping tables, the references and nested
// records they build, the paragraphs of an article's body, and what they do
// with items the server got wrong.
#include <gtest/gtest.h>

#include "libs/pipeline/map/RUDMapperWorker.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCDossier.h"
#include "platform/core/formats/DateFormatter.h"
#include "tests/news/services/NewsTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"

namespace {

// Builds a raw item as it would arrive from the server: a model name, an identifier and unmapped
// fields.
core::Ref<RUDResource> resource(const char* model, core::Value identifier, core::Dictionary fields = {}) {
    auto r = std::make_shared<RUDResource>();
    r->setModelName(core::Value(model));
    r->setIdentifier(std::move(identifier));
    r->setFields(std::move(fields));
    return r;
}

// Holds what the mapper gives back: a record with "entity", "keys", "fields" and "relations", and
// the error the worker set. The record is nil when the item was dropped.
struct Mapped {
    core::Value record;
    core::ErrorPtr error;
    const core::Value& fields() const { return record["fields"]; }
    const core::Value& relations() const { return record["relations"]; }
};

// Asks for the worker that fits the resource and maps the resource once, passing the error slot
// in.
Mapped map(const core::Ref<RUDResource>& r) {
    Mapped mapped;
    auto worker = RUDMapperWorker::mapperWorkerForResource(r);
    mapped.record = worker->mappedResource(&mapped.error);
    return mapped;
}

// Parses a date text with the same pattern as the fixture dates, so the expected value can be
// compared with the mapped publishedDate.
core::Date localDate(const char* text) { return *core::DateFormatter("yyyy-MM-dd HH:mm:ss").date(text); }

TEST(NewsMappers, ArticleTableWithItsFallbacksAndReferences) {
    // published_date is null, so pub_date supplies publishedDate. No id_galerie_media is given, so
    // id_galerie supplies mediaIdentifier.
    Mapped mapped = map(resource("article", core::Value("12"),
                                 {{"titre", "A"},
                                  {"published_date", core::Value::null()},
                                  {"pub_date", "2015-03-02 10:00:00"},
                                  {"id_galerie", 12},
                                  {"resum", "R"},
                                  {"nbr_reactions_total", 4},
                                  {"id_thema", 3},
                                  {"id_world_index", 8},
                                  {"description", "short"}}));
    ASSERT_FALSE(mapped.error);
    EXPECT_EQ(mapped.record["entity"], core::Value("Article"));
    // The key is the cleaned identifier: "12" and 12 find one article.
    EXPECT_EQ(mapped.record["keys"]["identifier"], core::Value(12));
    EXPECT_EQ(mapped.fields()["title"], core::Value("A"));
    EXPECT_EQ(mapped.fields()["publishedDate"], core::Value(localDate("2015-03-02 10:00:00")));
    EXPECT_EQ(mapped.fields()["mediaIdentifier"], core::Value(12));
    EXPECT_EQ(mapped.fields()["abstract"], core::Value("R"));
    EXPECT_EQ(mapped.fields()["shareCount"], core::Value(4));
    EXPECT_EQ(mapped.fields()["shortDescription"], core::Value("short"));
    EXPECT_TRUE(mapped.fields()["tinyURLString"].isNull());
    // The server sends id_thema as the number 3, and it becomes a Thema reference whose key and
    // only field are the text "3".
    EXPECT_EQ(mapped.relations()["thema"],
              core::Value(core::Dictionary{{"entity", "Thema"},
                                           {"keys", core::Dictionary{{"identifier", "3"}}},
                                           {"fields", core::Dictionary{{"identifier", "3"}}}}));
    // id_world_index 8 becomes a dossier reference that carries one field, its identifier.
    EXPECT_EQ(mapped.relations()["dossier"]["keys"]["identifier"], core::Value("8"));
    EXPECT_EQ(mapped.relations()["dossier"]["fields"].count(), 1u);
    // Without "tab_format" the stored body stays as it is.
    EXPECT_FALSE(mapped.relations().dictionary().contains("paragraphSet"));

    // When both gallery ids are present, id_galerie_media wins, so the result is 5 and not 12.
    // With no date field, publishedDate stays null.
    Mapped preferred = map(resource("article", core::Value(12), {{"id_galerie_media", 5}, {"id_galerie", 12}}));
    EXPECT_EQ(preferred.fields()["mediaIdentifier"], core::Value(5));
    EXPECT_TRUE(preferred.fields()["publishedDate"].isNull());
}

TEST(NewsMappers, TheLocalReadFlagsAreNeverWritten) {
    // A server "read" value is dropped for articles and for dossiers alike, so the local flag is
    // never overwritten.
    Mapped article = map(resource("article", core::Value(1), {{"titre", "T"}, {"read", 0}}));
    EXPECT_FALSE(article.fields().dictionary().contains("read"));
    EXPECT_FALSE(article.fields().dictionary().contains("notificationCount"));
    // The server model "world" is mapped as a dossier. Its notification_count is still written as
    // notificationCount.
    Mapped dossier = map(resource("world", core::Value(2), {{"nom", "D"}, {"read", 0}, {"notification_count", 3}}));
    EXPECT_FALSE(dossier.fields().dictionary().contains("read"));
    EXPECT_EQ(dossier.fields()["notificationCount"], core::Value(3));
}

TEST(NewsMappers, TheBodyGetsPositionsOverTheParagraphsThatMap) {
    testsupport::LogCapture log;
    // The body holds five entries: p, pvideo (unsupported and logged), a bare string, pmedia and
    // ptop. Three of them map, and positions 0, 1 and 2 count only those, so pmedia gets 1 rather
    // than 3.
    auto body = core::Array{core::Value(resource("p", core::Value(1), {{"data", "<b>one</b>"}})),
                            core::Value(resource("pvideo", core::Value(9), {{"data", "?"}})), core::Value("stray"),
                            core::Value(resource("pmedia", core::Value(2), {{"data", "img"}, {"media", 990}})),
                            core::Value(resource("ptop", core::Value(4), {{"data", "a__EOL__b"}}))};
    Mapped mapped = map(resource("article", core::Value("12"), {{"tab_format", core::Value(body)}}));
    ASSERT_FALSE(mapped.error);
    const core::Value& paragraphs = mapped.relations()["paragraphSet"];
    ASSERT_EQ(paragraphs.count(), 3u);
    EXPECT_EQ(log.count("Unsupported paragraph pvideo"), 1u) << log.text();

    const core::Value& html = paragraphs[std::size_t{0}];
    EXPECT_EQ(html["entity"], core::Value("HTMLParagraph"));
    // The key joins the entity name, the article identifier 12 (cleaned from the text "12") and
    // the paragraph identifier 1.
    EXPECT_EQ(html["keys"]["identifier"], core::Value("HTMLParagraph_12_1"));
    EXPECT_EQ(html["fields"]["content"], core::Value("<b>one</b>"));
    EXPECT_EQ(html["fields"]["position"], core::Value(0));
    EXPECT_EQ(html["fields"]["contentType"], core::Value("p"));
    const core::Value& image = paragraphs[std::size_t{1}];
    // A media paragraph's key also ends with its media number: MediaParagraph_12_2_990.
    EXPECT_EQ(image["keys"]["identifier"], core::Value("MediaParagraph_12_2_990"));
    EXPECT_EQ(image["fields"]["mediaIdentifier"], core::Value(990));
    EXPECT_EQ(image["fields"]["position"], core::Value(1));
    const core::Value& list = paragraphs[std::size_t{2}];
    EXPECT_EQ(list["entity"], core::Value("ListParagraph"));
    // A ptop entry becomes a list paragraph and keeps "ptop" as its content type.
    EXPECT_EQ(list["fields"]["contentType"], core::Value("ptop"));
    EXPECT_EQ(list["fields"]["position"], core::Value(2));

    // An empty body empties the stored one.
    Mapped empty = map(resource("article", core::Value(12), {{"tab_format", core::Value(core::Array{})}}));
    EXPECT_EQ(empty.relations()["paragraphSet"], core::Value(core::Array{}));
}

TEST(NewsMappers, RelatedArticlesThemasAndReferences) {
    // The paragraph identifier "12_5" is prefixed with its entity name. The articles in tab_data
    // become relatedArticleSet, kept in order.
    auto related = resource(
        "particlerelative", core::Value("12_5"),
        {{"tab_data", core::Value(core::Array{core::Value(resource("article", core::Value(1), {{"titre", "a"}})),
                                              core::Value(resource("article", core::Value(2), {{"titre", "b"}}))})}});
    Mapped mapped = map(related);
    EXPECT_EQ(mapped.record["keys"]["identifier"], core::Value("RelatedArticlesParagraph_12_5"));
    ASSERT_EQ(mapped.relations()["relatedArticleSet"].count(), 2u);
    EXPECT_EQ(mapped.relations()["relatedArticleSet"][std::size_t{1}]["fields"]["title"], core::Value("b"));
    // Without tab_data the relations come out as an empty dictionary, not as nil.
    Mapped bare = map(resource("particlerelative", core::Value("12_5")));
    EXPECT_TRUE(bare.relations().isDictionary());
    EXPECT_EQ(bare.relations().count(), 0u);

    // The instance's items become its themaSet. Because its modules have no "article" entry, no
    // cssURLString is written.
    Mapped instance =
        map(resource("instance", core::Value(1),
                     {{"name", "I"},
                      {"modules", core::Dictionary{{"other", 1}}},
                      {"items", core::Array{core::Value(resource("thema", core::Value(1), {{"name", "a"}})),
                                            core::Value(resource("thema", core::Value(2), {{"name", "b"}}))}}}));
    EXPECT_EQ(instance.relations()["themaSet"].count(), 2u);
    EXPECT_TRUE(instance.fields()["cssURLString"].isNull());
    // The style sheet is read from modules, under "article", then "css_url".
    Mapped css =
        map(resource("instance", core::Value(1),
                     {{"modules", core::Dictionary{{"article", core::Dictionary{{"css_url", "http://s/a.css"}}}}}}));
    EXPECT_EQ(css.fields()["cssURLString"], core::Value("http://s/a.css"));

    // A bare reference writes its identifier and nothing else.
    Mapped reference = map(resource("world", core::Value("8")));
    EXPECT_EQ(reference.fields(), core::Value(core::Dictionary{{"identifier", "8"}}));
    // A thema reference works the same way: the numeric id 3 is written as the text "3".
    Mapped thema = map(resource("thema", core::Value(3)));
    EXPECT_EQ(thema.fields(), core::Value(core::Dictionary{{"identifier", "3"}}));
}

TEST(NewsMappers, AnUnreadableDateFailsTheItemWithTheFormsError) {
    testsupport::LogCapture log;
    // A date in the day/month/year form fails the whole item: the record is nil, the error has
    // code 5, and a "failed to validate" line is logged. The bad values in the cases below only
    // leave something out.
    Mapped mapped = map(resource("diz", core::Value(7), {{"texte", "hi"}, {"date", "01/06/2015"}}));
    EXPECT_TRUE(mapped.record.isNil());
    ASSERT_TRUE(mapped.error);
    EXPECT_EQ(mapped.error->code(), 5);
    EXPECT_TRUE(log.contains("failed to validate")) << log.text();
}

// One malformed item, and the attribute the mapper is expected to drop.
struct BadInputCase {
    const char* name;
    const char* model;
    core::Value identifier;
    core::Dictionary fields;
    const char* leftOut;  // the attribute left out of the record; null when the item is skipped
};

class NewsMapperBadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(NewsMapperBadInput, TheItemOrTheValueIsLeftOutWithALogLineAndNoError) {
    const BadInputCase& c = GetParam();
    testsupport::LogCapture log;
    Mapped mapped = map(resource(c.model, c.identifier, c.fields));
    // description() is only evaluated when the expectation fails, which is when an error is
    // present.
    EXPECT_FALSE(mapped.error) << mapped.error->description();
    // Every case must leave at least one log line, so nothing is dropped silently.
    EXPECT_FALSE(log.lines().empty());
    if (!c.leftOut) {
        EXPECT_TRUE(mapped.record.isNil());
        return;
    }
    ASSERT_TRUE(mapped.record.isDictionary()) << log.text();
    EXPECT_FALSE(mapped.fields().dictionary().contains(c.leftOut));
    // The other values are still written.
    EXPECT_GE(mapped.fields().count(), 2u);
}

// Three bad identifiers drop the whole item: one missing, one empty text, and one text that cannot
// become the numeric key. Three values of the wrong kind drop only that attribute. Each case's
// name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Items, NewsMapperBadInput,
    ::testing::Values(
        BadInputCase{"NoIdentifier", "article", core::Value(), {{"titre", "T"}}, nullptr},
        BadInputCase{"EmptyIdentifier", "diz", core::Value(""), {{"texte", "T"}}, nullptr},
        BadInputCase{"IdentifierOfTheWrongKind", "article", core::Value("twelve"), {{"titre", "T"}}, nullptr},
        BadInputCase{"TextForANumber",
                     "article",
                     core::Value(1),
                     {{"titre", "T"}, {"nbr_reactions_total", "many"}},
                     "shareCount"},
        BadInputCase{"ObjectForAText",
                     "article",
                     core::Value(1),
                     {{"titre", core::Dictionary{{"x", 1}}}, {"login", "a"}},
                     "title"},
        BadInputCase{"ArrayForAText", "membre", core::Value(3), {{"login", "l"}, {"email", core::Array{1}}}, "email"}),
    [](const ::testing::TestParamInfo<BadInputCase>& param) { return std::string(param.param.name); });

// Through the pipeline into the store: a value of the wrong kind neither
// fails the read nor clears what the store holds, and a refresh keeps the
// user's read flags.
TEST(NewsMappers, ARefreshKeepsLocalFlagsAndValuesItCouldNotRead) {
    // The fixture server answers the feed path, so the read goes through the whole pipeline into
    // the store.
    testsupport::FixtureServer server;
    // The share count sits nested under nbr_reactions.total. id_type gives the article identifier
    // 12, and id_world_index 8 gives its dossier.
    auto article = [](core::Value shareCount) {
        return core::Value(core::Dictionary{{"model", "article"},
                                            {"id_type", 12},
                                            {"titre", "T"},
                                            {"nbr_reactions", core::Dictionary{{"total", shareCount}}},
                                            {"id_world_index", 8}});
    };
    server.answer(
        "/actu/mobile/get_fil.json",
        {.body = newstest::envelope(core::Dictionary{{"data", core::Array{article(core::Value(5))}}}, 1, "a")});
    ASSERT_FALSE(newstest::read(server, "/actu/mobile/get_fil.json").error);
    auto stored = BCArticle::articleWithIdentifier(core::Value(12), newstest::newsContext());
    ASSERT_TRUE(stored);
    // The article and its dossier are marked read and saved, so the second read has to merge into
    // stored objects.
    stored->setRead(true);
    stored->dossier()->setRead(true);
    core::ErrorPtr error;
    ASSERT_TRUE(newstest::newsContext()->save(&error));

    server.answer(
        "/actu/mobile/get_fil.json",
        {.body = newstest::envelope(core::Dictionary{{"data", core::Array{article(core::Value("many"))}}}, 1, "a")});
    auto again = newstest::read(server, "/actu/mobile/get_fil.json");
    ASSERT_FALSE(again.error) << again.error->description();
    // After the refresh both read flags are still true, the count keeps its old value of 5, and
    // there is still one article.
    EXPECT_TRUE(stored->read());
    EXPECT_TRUE(stored->dossier()->read());
    EXPECT_EQ(stored->shareCount(), core::Value(5));
    EXPECT_EQ(newstest::fetch("Article").size(), 1u);
}

}  // namespace
