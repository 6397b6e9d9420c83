// The HTML of each paragraph kind: text that the server sends as text is
// escaped; the kinds whose content is HTML by design stay HTML.
#include <gtest/gtest.h>

#include "news/services/model/BCArticle.h"
#include "news/services/model/BCExternalParagraph.h"
#include "news/services/model/BCHTMLParagraph.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCListParagraph.h"
#include "news/services/model/BCMediaParagraph.h"
#include "news/services/model/BCMediaURL.h"
#include "news/services/model/BCRelatedArticlesParagraph.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCTitleParagraph.h"
#include "tests/news/services/NewsTestSupport.h"

namespace {

// Creates an object of the named entity in the shared news test context and sets each dictionary
// entry on it by key, so a test can build any model object in one call.
core::Ref<store::ManagedObject> insert(const std::string& entity, const core::Dictionary& values) {
    auto object = newstest::newsContext()->insertNewObject(entity);
    for (const auto& [key, value] : values) object->setValueForKey(value, key.string());
    return object;
}

// Builds a paragraph of the given entity with identifier "x" and the given content, then asks it
// for its HTML. If the object is not a BCHtmlComponent, the cast yields null and the text "(no
// component)" is returned, so a wrong entity name shows up as a failed comparison rather than a
// crash.
std::string html(const std::string& entity, const core::Value& content) {
    auto component =
        std::dynamic_pointer_cast<BCHtmlComponent>(insert(entity, {{"identifier", "x"}, {"content", content}}));
    return component ? component->htmlComponent() : "(no component)";
}

// One row of the table below: the entity to insert, the content value it gets, and the exact HTML
// expected back.
struct HtmlCase {
    const char* entity;
    core::Value content;
    const char* expected;
};

class ParagraphHtml : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(ParagraphHtml, GivesItsPieceOfHtml) {
    EXPECT_EQ(html(GetParam().entity, GetParam().content), GetParam().expected);
}

// HTML and external paragraphs wrap their content in <p> unchanged, while title and list
// paragraphs escape it. A list splits on "__EOL__": "one__EOL__" gives a second, empty <li>, and
// an empty string gives no list at all. A null content yields "".
INSTANTIATE_TEST_SUITE_P(
    Kinds, ParagraphHtml,
    ::testing::Values(
        HtmlCase{"HTMLParagraph", core::Value("a <b>bold</b> word"), "<p>a <b>bold</b> word</p>"},
        HtmlCase{"HTMLParagraph", core::Value(), ""},
        HtmlCase{"ExternalParagraph", core::Value("<iframe src=\"x\"></iframe>"), "<p><iframe src=\"x\"></iframe></p>"},
        HtmlCase{"ListParagraph", core::Value("one__EOL__two"), "<p><ul><li>one</li><li>two</li></ul></p>"},
        HtmlCase{"ListParagraph", core::Value("one__EOL__"), "<p><ul><li>one</li><li></li></ul></p>"},
        HtmlCase{"ListParagraph", core::Value(""), ""},
        HtmlCase{"TitleParagraph", core::Value("Au programme"), "<h2>Au programme</h2>"},
        HtmlCase{"TitleParagraph", core::Value("<i>Tom</i> & Jerry"), "<h2>&lt;i&gt;Tom&lt;/i&gt; &amp; Jerry</h2>"},
        HtmlCase{
            "ListParagraph", core::Value("<script>alert(1)</script>__EOL__Tom & \"Jerry\""),
            "<p><ul><li>&lt;script&gt;alert(1)&lt;/script&gt;</li><li>Tom &amp; &quot;Jerry&quot;</li></ul></p>"}));

// The image path is built from the chain paragraph → article → thema → instance. mediaSubDomain
// "m" and mediaDomain "example" give the host "m.example", and screen scale 2.0 shows up as the
// "ratio2" segment before the 640 width.
TEST(ParagraphHtml, TheImageOfAMediaParagraphIsOnItsInstancesMediaHostAt640Pixels) {
    BCMediaURL::setScreenScale(2.0);
    auto instance = insert("Instance", {{"identifier", 1}, {"mediaSubDomain", "m"}, {"mediaDomain", "example"}});
    auto thema = insert("Thema", {{"identifier", "t"}, {"instance", core::Value(instance)}});
    auto article = insert("Article", {{"identifier", 1}, {"thema", core::Value(thema)}});
    auto image = std::dynamic_pointer_cast<BCMediaParagraph>(
        insert("MediaParagraph", {{"identifier", "m"}, {"mediaIdentifier", 77}, {"article", core::Value(article)}}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->htmlComponent(), "<p><img src=\"http://m.example/pmedia-77-ratio2_640/media.jpg\"></p>");
    // Its own text is the caption under it, as text.
    image->setValueForKey(core::Value("La grande scène <de nuit>"), "content");
    EXPECT_EQ(image->htmlComponent(),
              "<p><img src=\"http://m.example/pmedia-77-ratio2_640/media.jpg\"></p>"
              "<p class=\"caption\">La grande scène &lt;de nuit&gt;</p>");
    // Puts the scale back to 1.0 so the remaining checks, and tests run after this one, see the
    // default ratio.
    BCMediaURL::setScreenScale(1.0);

    // No media host (no fallback to the setting) or no image: nothing.
    auto orphan = std::dynamic_pointer_cast<BCMediaParagraph>(
        insert("MediaParagraph", {{"identifier", "o"}, {"mediaIdentifier", 77}}));
    EXPECT_EQ(orphan->htmlComponent(), "");
    auto empty = std::dynamic_pointer_cast<BCMediaParagraph>(
        insert("MediaParagraph", {{"identifier", "e"}, {"article", core::Value(article)}}));
    EXPECT_EQ(empty->htmlComponent(), "");
}

TEST(ParagraphHtml, AnImageSourceIsEscapedForItsAttribute) {
    // A quote cannot end the attribute, whatever the host the URL holds.
    auto instance = std::dynamic_pointer_cast<BCInstance>(insert("Instance", {{"identifier", 1}}));
    // The host URL set here holds both a single and a double quote. The domain parts are set
    // afterwards, so the check below holds whichever of the two ends up in the source.
    instance->setMediaHostURL(core::URL::parse("http://m.example/a'b\"c/"));
    auto thema = insert("Thema", {{"identifier", "t"}, {"instance", core::Value(instance)}});
    auto article = insert("Article", {{"identifier", 1}, {"thema", core::Value(thema)}});
    instance->setValueForKey(core::Value("m"), "mediaSubDomain");
    instance->setValueForKey(core::Value("example"), "mediaDomain");
    auto image = std::dynamic_pointer_cast<BCMediaParagraph>(
        insert("MediaParagraph", {{"identifier", "m"}, {"mediaIdentifier", 7}, {"article", core::Value(article)}}));
    std::string component = image->htmlComponent();
    ASSERT_FALSE(component.empty());
    // Cuts the fixed "<p><img src=\"" prefix and "\"></p>" suffix to leave the attribute value
    // alone. This relies on no caption being present, since no content is set on this paragraph.
    std::string source = component.substr(std::string("<p><img src=\"").size());
    source = source.substr(0, source.size() - std::string("\"></p>").size());
    // Neither raw quote may survive, and at least one double quote must appear in its &quot; form.
    EXPECT_EQ(source.find('"'), std::string::npos) << component;
    EXPECT_EQ(source.find('\''), std::string::npos) << component;
    EXPECT_NE(source.find("&quot;"), std::string::npos) << component;
}

TEST(ParagraphHtml, HeadingsStandInTheBodyAndRelatedArticlesAreNotPlacedByThemselves) {
    // A title paragraph takes part in the generated body, but with no content it contributes
    // nothing.
    auto heading = std::dynamic_pointer_cast<BCHtmlComponent>(insert("TitleParagraph", {{"identifier", "t"}}));
    ASSERT_TRUE(heading);
    EXPECT_TRUE(heading->supportAutoGeneration());
    EXPECT_EQ(heading->htmlComponent(), "") << "no heading without text";
    auto related = std::dynamic_pointer_cast<BCRelatedArticlesParagraph>(
        insert("RelatedArticlesParagraph", {{"identifier", "r"}}));
    // Even with one related article set, this paragraph is left out of generation and gives no
    // HTML by itself.
    related->setValueForKey(core::Value(core::Array{core::Value(insert("Article", {{"identifier", 5}}))}),
                            "relatedArticleSet");
    EXPECT_FALSE(related->supportAutoGeneration());
    EXPECT_EQ(related->htmlComponent(), "");
    EXPECT_TRUE(std::dynamic_pointer_cast<BCHTMLParagraph>(insert("HTMLParagraph", {{"identifier", "h"}}))
                    ->supportAutoGeneration());

    // The article page's order: by position, auto-generated components only.
    auto article = std::dynamic_pointer_cast<BCArticle>(insert("Article", {{"identifier", 9}}));
    insert("ListParagraph",
           {{"identifier", "l"}, {"position", 2}, {"content", "x"}, {"article", core::Value(article)}});
    insert("TitleParagraph",
           {{"identifier", "t2"}, {"position", 0}, {"content", "T"}, {"article", core::Value(article)}});
    insert("HTMLParagraph",
           {{"identifier", "h2"}, {"position", 1}, {"content", "y"}, {"article", core::Value(article)}});
    std::string page;
    for (const auto& paragraph : article->orderedParagraphs()) {
        auto component = std::dynamic_pointer_cast<BCHtmlComponent>(paragraph);
        if (component && component->supportAutoGeneration()) page += component->htmlComponent();
    }
    EXPECT_EQ(page, "<h2>T</h2><p>y</p><p><ul><li>x</li></ul></p>");
}

}  // namespace
