// The article page's HTML, checked as text: escaping of the server's text,
// no placeholder left, the body
// in position order without titles and related blocks, the dossier block and
// its follow text, related articles in the server's order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "news/screens/article/BCArticleHTML.h"
#include "news/screens/article/BCHTMLTemplate.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCHtmlComponent.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/files/Paths.h"
#include "platform/core/formats/Base64.h"
#include "tests/news/services/NewsTestSupport.h"

namespace {

core::Ref<store::ManagedObject> insert(const std::string& entity, const core::Dictionary& values) {
    // Inserts into the shared test store context, then sets each dictionary entry as a key-value
    // pair on the new object.
    auto object = newstest::newsContext()->insertNewObject(entity);
    for (const auto& [key, value] : values) object->setValueForKey(value, key.string());
    return object;
}

core::Ref<BCArticle> article(const core::Dictionary& values) {
    // dynamic_pointer_cast gives null if the "Article" entity does not produce a BCArticle.
    return std::dynamic_pointer_cast<BCArticle>(insert("Article", values));
}

template <class T>
core::Value obj(const core::Ref<T>& object) {
    // Wraps a managed object as a Value so that it can be set as a relation or placed in an Array.
    return core::Value(std::static_pointer_cast<store::ManagedObject>(object));
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // Searching resumes after each match, so matches never overlap. For example, "aa" is found
    // once in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Any text that still looks like one of the templates' placeholders.
std::string leftoverPlaceholder(const std::string& page) {
    // Matches '#', a capital letter, then at least two capitals or underscores. "#DATA" and
    // "#ID_ARTICLE" match, but "#AB" does not. The function returns an empty string when nothing
    // matches.
    static const std::regex placeholder("#[A-Z][A-Z_]{2,}");
    std::smatch match;
    return std::regex_search(page, match, placeholder) ? match.str() : "";
}

class BCArticleHTMLTest : public ::testing::Test {
protected:
    // A member, so the "Production" environment is in place for the whole life of each test,
    // including its fixture setup.
    newstest::ScopedEnvironment environment{"Production"};
};

// Server text that must reach the page as text: each case sets one field to
// a hostile value and names what the page must hold.
struct EscapeCase {
    // Also used as the gtest case name through the last argument of INSTANTIATE_TEST_SUITE_P, so
    // each name must be a valid identifier.
    const char* name;
    const char* field;  // of the article, or "dossier.name", "related.title"
    const char* value;
    const char* expected;   // in the page
    const char* forbidden;  // never in the page
};

class BCArticleHTMLEscapeTest : public BCArticleHTMLTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(BCArticleHTMLEscapeTest, ServerTextIsEscaped) {
    const auto& c = GetParam();
    auto page = article({{"identifier", 1}, {"title", "Titre"}});
    std::string field = c.field;
    // dossier.name reaches the page through a Dossier relation, and related.title through a
    // RelatedArticlesParagraph at position 1. Any other field is set directly on the article.
    if (field == "dossier.name") {
        page->setValueForKey(obj(insert("Dossier", {{"identifier", "d1"}, {"name", c.value}})), "dossier");
    } else if (field == "related.title") {
        auto related = insert("Article", {{"identifier", 2}, {"title", c.value}});
        insert("RelatedArticlesParagraph", {{"identifier", "r"},
                                            {"contentType", "particlerelative"},
                                            {"position", 1},
                                            {"article", obj(page)},
                                            {"relatedArticleSet", core::Value(core::Array{obj(related)})}});
    } else {
        page->setValueForKey(core::Value(c.value), field);
    }
    auto html = toHTML(*page);
    ASSERT_TRUE(html);
    EXPECT_NE(html->find(c.expected), std::string::npos) << *html;
    EXPECT_EQ(html->find(c.forbidden), std::string::npos) << *html;
    // A value that names a placeholder is written as it is; nothing else is left.
    std::string rest = *html;
    for (std::size_t at = rest.find(c.expected); at != std::string::npos; at = rest.find(c.expected))
        rest.erase(at, std::string(c.expected).size());
    EXPECT_EQ(leftoverPlaceholder(rest), "");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BCArticleHTMLEscapeTest,
    ::testing::Values(EscapeCase{"TitleMarkup", "title", "<script>alert(1)</script>",
                                 "&lt;script&gt;alert(1)&lt;/script&gt;", "<script>alert"},
                      EscapeCase{"TitleDollarAndBackslash", "title", "Prix: $0 \\1", "Prix: $0 \\1", "Prix: #TITLE"},
                      EscapeCase{"AbstractNamesAPlaceholder", "abstract", "voir #DATA et #TITLE",
                                 "voir #DATA et #TITLE", "voir <"},
                      EscapeCase{"AuthorQuote", "publishedBy", "A \"B\" & C", "A &quot;B&quot; &amp; C", "A \"B\""},
                      EscapeCase{"DossierName", "dossier.name", "<img src=x onerror=alert(1)>",
                                 "&lt;img src=x onerror=alert(1)&gt;", "<img src=x"},
                      EscapeCase{"RelatedTitle", "related.title", "<b>gras</b> #ID_ARTICLE",
                                 "&lt;b&gt;gras&lt;/b&gt; #ID_ARTICLE", "<b>gras"}),
    [](const ::testing::TestParamInfo<EscapeCase>& param) { return std::string(param.param.name); });

TEST_F(BCArticleHTMLTest, TheBodyIsInPositionOrderAndParagraphsStayHTML) {
    auto page = article({{"identifier", 10}, {"title", "Concert"}, {"abstract", "Résumé"}, {"publishedBy", "Léa"}});
    // p3 is inserted before p1, so the checks below show the order comes from position and not
    // from insertion.
    insert("HTMLParagraph", {{"identifier", "p3"},
                             {"contentType", "p"},
                             {"position", 3},
                             {"content", "<b>trois</b>"},
                             {"article", obj(page)}});
    insert("HTMLParagraph", {{"identifier", "p1"},
                             {"contentType", "p"},
                             {"position", 1},
                             {"content", "<i>un</i>"},
                             {"article", obj(page)}});
    insert("TitleParagraph", {{"identifier", "t2"},
                              {"contentType", "ptitre"},
                              {"position", 2},
                              {"content", "Au programme & <après>"},
                              {"article", obj(page)}});
    auto html = toHTML(*page);
    ASSERT_TRUE(html);
    std::size_t one = html->find("<p><i>un</i></p>");
    // Unlike the paragraphs, the heading's content is escaped, and it sits in the body between
    // positions 1 and 3.
    std::size_t heading = html->find("<h2>Au programme &amp; &lt;après&gt;</h2>");
    std::size_t three = html->find("<p><b>trois</b></p>");
    ASSERT_NE(one, std::string::npos) << *html;
    ASSERT_NE(heading, std::string::npos) << "the heading stands in the body, as text";
    ASSERT_NE(three, std::string::npos);
    EXPECT_LT(one, heading);
    EXPECT_LT(heading, three);
    EXPECT_NE(html->find("<h1>Concert</h1>"), std::string::npos);
    EXPECT_NE(html->find("Résumé"), std::string::npos);
    // Nothing about a dossier or related articles, and nothing left over.
    EXPECT_EQ(html->find("Dossier associé"), std::string::npos);
    EXPECT_EQ(html->find("Articles relatifs"), std::string::npos);
    EXPECT_EQ(html->find("class=\"dossier\""), std::string::npos);
    EXPECT_EQ(leftoverPlaceholder(*html), "");
    EXPECT_NE(html->find("href=\"about:blank\""), std::string::npos) << "no style sheet: a link that loads nothing";
    EXPECT_EQ(html->find("<script"), std::string::npos) << "the engine never runs a page's own scripts";
    // The page kept beside the screens' pictures, for a person to open.
    if (const char* folder = std::getenv("UI_TEST_SNAPSHOT_DIR")) {
        std::ofstream(std::string(folder) + "/BCArticleHTML.body.html") << *html;
    }
}

TEST_F(BCArticleHTMLTest, AnArticleWithOnlyAnEmptyHeadingHasItsTitleAndNoBody) {
    auto page = article({{"identifier", 11}, {"title", "Seul"}});
    // The heading has no content, and the body must still come out as an empty div rather than
    // being dropped.
    insert("TitleParagraph", {{"identifier", "t"}, {"contentType", "ptitre"}, {"position", 0}, {"article", obj(page)}});
    auto html = toHTML(*page);
    ASSERT_TRUE(html);
    EXPECT_NE(html->find("<h1>Seul</h1>"), std::string::npos);
    EXPECT_NE(html->find("<div class=\"body\"></div>"), std::string::npos);
}

TEST_F(BCArticleHTMLTest, RelatedArticlesKeepTheServersOrderAndLinkToTheirNumbers) {
    auto page = article({{"identifier", 20}, {"title", "Page"}});
    core::Array related;
    // The identifiers are inserted as 300, 100, 200 so that a sort by identifier would break the
    // order check.
    for (int id : {300, 100, 200})
        related.push_back(obj(insert("Article", {{"identifier", id}, {"title", "Article " + std::to_string(id)}})));
    insert("RelatedArticlesParagraph", {{"identifier", "r"},
                                        {"contentType", "particlerelative"},
                                        {"position", 5},
                                        {"article", obj(page)},
                                        {"relatedArticleSet", core::Value(related)}});
    auto check = [](const std::string& html) {
        std::size_t a = html.find("Article 300"), b = html.find("Article 100"), c = html.find("Article 200");
        ASSERT_NE(a, std::string::npos) << html;
        ASSERT_NE(b, std::string::npos);
        ASSERT_NE(c, std::string::npos);
        EXPECT_LT(a, b);
        EXPECT_LT(b, c);
        EXPECT_NE(html.find("href=\"local://300\""), std::string::npos);
        EXPECT_EQ(count(html, "Articles relatifs"), 1u);
        // Three entries, one per related article.
        EXPECT_EQ(count(html, "class=\"related\""), 3u) << "the block is not also placed in the body";
    };
    auto html = toHTML(*page);
    ASSERT_TRUE(html);
    check(*html);
    // The same after the store wrote the page and read it back.
    auto context = newstest::newsContext();
    core::ErrorPtr error;
    // Saving, resetting and fetching again makes the second check run on objects read back from
    // the store rather than on the ones still held in memory.
    ASSERT_TRUE(context->save(&error)) << (error ? error->localizedDescription() : "");
    context->reset();
    auto again = BCArticle::articleWithIdentifier(core::Value(20), context);
    ASSERT_TRUE(again);
    auto reread = toHTML(*again);
    ASSERT_TRUE(reread);
    check(*reread);
}

// A related article without a picture shows the lists' placeholder (the
// bundle's own picture, in the page), one with a picture its own.
TEST_F(BCArticleHTMLTest, ARelatedArticleWithoutAPictureShowsTheListsPlaceholder) {
    auto page = article({{"identifier", 22}, {"title", "Page"}});
    auto bare = insert("Article", {{"identifier", 301}, {"title", "Sans image"}});
    auto pictured = article({{"identifier", 302}, {"title", "Avec image"}, {"mediaIdentifier", 9002}});
    insert("RelatedArticlesParagraph", {{"identifier", "r"},
                                        {"contentType", "particlerelative"},
                                        {"position", 1},
                                        {"article", obj(page)},
                                        {"relatedArticleSet", core::Value(core::Array{obj(bare), obj(pictured)})}});
    auto html = toHTML(*page);
    ASSERT_TRUE(html);
    // The expected image is rebuilt from the bundle file as a base64 data URI, so the check
    // follows that file's bytes.
    auto path = core::Bundle::mainBundle()->pathForResource("placeholder-152x152@2x", "png");
    ASSERT_TRUE(path);
    auto bytes = core::Paths::readFile(*path);
    ASSERT_TRUE(bytes);
    std::string placeholder =
        "<img src=\"data:image/png;base64," + core::base64Encode(core::Data(bytes->begin(), bytes->end())) + "\"";
    EXPECT_EQ(count(*html, placeholder), 1u);
    ASSERT_TRUE(pictured->mediaURL());
    EXPECT_EQ(count(*html, "<img src=\"" + pictured->mediaURL()->absoluteString() + "\""), 1u);
    EXPECT_EQ(count(*html, "<img src=\"\""), 0u) << "no empty picture";
}

TEST_F(BCArticleHTMLTest, ARelatedParagraphWithoutArticlesShowsOnlyItsTitle) {
    auto page = article({{"identifier", 21}, {"title", "Page"}});
    // No relatedArticleSet is given, so only the title is written, with no entries.
    insert("RelatedArticlesParagraph",
           {{"identifier", "r"}, {"contentType", "particlerelative"}, {"position", 1}, {"article", obj(page)}});
    auto html = toHTML(*page);
    ASSERT_TRUE(html);
    EXPECT_EQ(count(*html, "Articles relatifs"), 1u);
    EXPECT_EQ(count(*html, "class=\"related\""), 0u);
}

TEST_F(BCArticleHTMLTest, TheDossierBlockFollowsTheFollowStateAndItsIdentifierIsInert) {
    auto page = article({{"identifier", 30}, {"title", "Page"}});
    auto dossier = std::dynamic_pointer_cast<BCDossier>(
        insert("Dossier", {{"identifier", "d\");alert(1);//"}, {"name", "Festival"}}));
    page->setValueForKey(obj(dossier), "dossier");
    auto html = toHTML(*page);
    ASSERT_TRUE(html);
    EXPECT_NE(html->find("Dossier associé"), std::string::npos);
    EXPECT_NE(html->find(">Festival<"), std::string::npos);
    // Escaped the same way the page escapes text, so the apostrophe matches whatever form the page
    // holds.
    EXPECT_NE(html->find(BCEscapeHTML("S'abonner")), std::string::npos);
    EXPECT_EQ(html->find("alert(1)"), std::string::npos) << "the identifier never reaches the page as written";
    EXPECT_NE(html->find("local://open?dossier=d%22%29%3Balert%281%29%3B%2F%2F"), std::string::npos);
    EXPECT_NE(html->find("local://subscribe?dossier=d%22%29%3Balert%281%29%3B%2F%2F"), std::string::npos);

    // Once the dossier has a user, the block shows SUPPRIMER instead of the subscribe text.
    dossier->setValueForKey(obj(insert("User", {{"identifier", 7}})), "user");
    html = toHTML(*page);
    ASSERT_TRUE(html);
    EXPECT_NE(html->find("SUPPRIMER"), std::string::npos);
    EXPECT_EQ(html->find(BCEscapeHTML("S'abonner")), std::string::npos);
}

TEST_F(BCArticleHTMLTest, ADossierWithoutNameShowsNoBlock) {
    auto page = article({{"identifier", 31}, {"title", "Page"}});
    auto dossier = std::dynamic_pointer_cast<BCDossier>(insert("Dossier", {{"identifier", "d2"}}));
    page->setValueForKey(obj(dossier), "dossier");
    // A dossier with no name renders as an empty string, which is why the article page gets no
    // dossier block.
    EXPECT_EQ(toHTML(*dossier), "");
    auto html = toHTML(*page);
    ASSERT_TRUE(html);
    EXPECT_EQ(html->find("Dossier associé"), std::string::npos);
    EXPECT_EQ(html->find("data-dossier=\""), std::string::npos);
}

TEST_F(BCArticleHTMLTest, DatesAndImages) {
    core::Date published{1425564420.0};
    auto page = article(
        {{"identifier", 40}, {"title", "Page"}, {"publishedDate", core::Value(published)}, {"mediaIdentifier", 9001}});
    auto html = toHTML(*page);
    ASSERT_TRUE(html);
    // The expected text is built with a separate formatter using the same pattern, not as a fixed
    // string.
    EXPECT_NE(html->find(core::DateFormatter("dd-MM-yyyy HH:mm").string(published)), std::string::npos);
    ASSERT_TRUE(page->mediaURL());
    EXPECT_NE(html->find("src=\"" + page->mediaURL()->absoluteString() + "\""), std::string::npos) << *html;
    // The same address on both calls shows that rendererDateFormatter returns one shared instance.
    EXPECT_EQ(&rendererDateFormatter(), &rendererDateFormatter());
    EXPECT_EQ(rendererDateFormatter().dateFormat(), "dd-MM-yyyy HH:mm");
}

}  // namespace
