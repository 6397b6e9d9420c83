/*
 * Checks the element tree that XMLDocument::parse builds from text: elements found by name under a
 * default namespace, attributes and text with entities and CDATA resolved, and source encodings
 * honoured. It also checks that malformed or entity-laden input fails with an error in
 * XMLDocument::ErrorDomain. XMLElement handles keep their document alive, so an element stays
 * readable after the last shared_ptr to the document goes away, even once it has been removed from
 * the tree. setAttribute and removeChild change the shared tree in place, and later lookups
 * through the document see the change.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/core/formats/XMLDocument.h"
#include "tests/support/TemporaryHome.h"

namespace {

using core::XMLDocument;
using core::XMLElement;

// The root element sits in a default namespace and also declares a prefixed one; names are still
// looked up as written, either bare ("title") or with the prefix ("media:content"); the first
// summary holds markup inside CDATA, and the second entry has an empty title and no summary.
const char* const kFeed = R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom" xmlns:media="http://search.yahoo.com/mrss/">
  <title>Kestrel &amp; friends</title>
  <id>urn:feed</id>
  <link href="http://a.example/1"/>
  <link rel="alternate" href="http://a.example/2"/>
  <entry><id>e1</id><summary type="html"><![CDATA[<b>bold</b>]]></summary><media:content url="m.mp3"/></entry>
  <entry><id>e2</id><title/></entry>
</feed>)";

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function that
// returns a value; each caller asserts on the returned pointer itself.
std::shared_ptr<XMLDocument> parseFeed() {
    core::ErrorPtr error;
    auto doc = XMLDocument::parse(kFeed, &error);
    // Shows the parser's error description in the failure message, or nothing if parse left no
    // error.
    EXPECT_TRUE(doc) << (error ? error->description() : "");
    return doc;
}

TEST(XMLTest, ReadsElementsByNameInsideADefaultNamespace) {
    auto doc = parseFeed();
    ASSERT_TRUE(doc);
    auto feed = doc->root();
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->name(), "feed");
    // The &amp; entity in the source comes back as a plain ampersand.
    EXPECT_EQ(feed->firstElementForName("title")->text(), "Kestrel & friends");
    auto links = feed->elementsForName("link");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[1].attribute("href"), "http://a.example/2");
    // An absent attribute gives std::nullopt, not an empty string.
    EXPECT_EQ(links[0].attribute("rel"), std::nullopt);
    // Six children: title, id, both links and both entries.
    EXPECT_EQ(feed->children().size(), 6u);  // text between the elements is skipped

    auto entries = feed->elementsForName("entry");
    ASSERT_EQ(entries.size(), 2u);
    // CDATA content is returned verbatim as text; it is not parsed as child elements.
    EXPECT_EQ(entries[0].firstElementForName("summary")->text(), "<b>bold</b>");
    EXPECT_EQ(entries[0].firstElementForName("summary")->attribute("type"), "html");
    auto media = entries[0].firstElementForName("media:content");
    ASSERT_TRUE(media);
    EXPECT_EQ(media->name(), "media:content");
    // The prefix must match the one in the source: the same local name under another prefix is not
    // found.
    EXPECT_FALSE(entries[0].firstElementForName("other:content"));
    // A self-closing element gives an empty string for its text.
    EXPECT_EQ(entries[1].firstElementForName("title")->text(), "");
    EXPECT_FALSE(entries[1].firstElementForName("summary"));
    // Handles for the same node compare equal, whichever lookup produced them.
    EXPECT_EQ(entries[1].parent(), feed);
    // The root has no parent.
    EXPECT_FALSE(feed->parent());
}

TEST(XMLTest, HonoursTheDeclaredOrGivenEncoding) {
    // Byte 0xE9 is é in ISO-8859-1; the declared encoding decides how it is read, and text() gives
    // it back as UTF-8.
    std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xe9</r>";
    EXPECT_EQ(XMLDocument::parse(latin1)->root()->text(), "café");
    std::string undeclared = "<r>caf\xe9</r>";
    // With no declaration in the document, the third argument supplies the encoding.
    EXPECT_EQ(XMLDocument::parse(undeclared, nullptr, "ISO-8859-1")->root()->text(), "café");
}

TEST(XMLTest, MalformedDocumentsGiveAnError) {
    // The inputs are empty input, a mismatched closing tag, text with no markup and a reference to
    // an undeclared entity.
    for (const char* text : {"", "<a><b></a>", "not xml", "<a>&undefined;</a>"}) {
        core::ErrorPtr error;
        EXPECT_FALSE(XMLDocument::parse(text, &error)) << text;
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->domain(), XMLDocument::ErrorDomain);
        // A person reads a French sentence; libxml2's text is for the log.
        EXPECT_EQ(error->localizedDescription(), "Les données reçues sont illisibles.");
        // The parser's own message is kept under DebugDescriptionKey as a non-empty string.
        const core::Value& detail = error->userInfo().get(core::Error::DebugDescriptionKey);
        ASSERT_TRUE(detail.isString()) << text;
        EXPECT_FALSE(detail.string().empty()) << text;
        // description() must contain that debug text, so logs show what went wrong.
        EXPECT_NE(error->description().find(detail.string()), std::string::npos) << text;
    }
}

// Documents from the network that try to read local files, reach other hosts
// or expand into gigabytes are refused.
TEST(XMLTest, RefusesEntityTricks) {
    std::string secretPath = testsupport::TemporaryHome::path() + "/secret.txt";
    // Writes a marker file that the external-entity cases point at; its text must never appear in
    // any result.
    std::ofstream(secretPath) << "TOPSECRET";

    // Nine levels of entities, each referencing the previous one ten times; &lol9; would expand to
    // 10^9 copies of "lol", about 3 GB.
    std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">)";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) laughs += i == 1 ? "&lol;" : "&lol" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><lolz>&lol9;</lolz>";

    // A single 100000-byte entity referenced 20000 times would expand to about 2×10^9 bytes from
    // an input of roughly 200 KB.
    std::string quadratic = "<!DOCTYPE r [<!ENTITY big \"" + std::string(100000, 'x') + "\">]><r>";
    for (int i = 0; i < 20000; ++i) quadratic += "&big;";
    quadratic += "</r>";

    // The last case declares only a harmless internal entity and is refused all the same, so any
    // entity declaration in an internal DTD makes parse fail.
    const std::string hostile[] = {
        laughs,
        quadratic,
        "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file://" + secretPath + "\">]><r>&xxe;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + secretPath + "\"> %p;]><r/>",
        "<!DOCTYPE r [<!ENTITY plain \"harmless\">]><r>&plain;</r>",
    };
    for (const std::string& text : hostile) {
        core::ErrorPtr error;
        EXPECT_FALSE(XMLDocument::parse(text, &error)) << text.substr(0, 80);
        EXPECT_TRUE(error);
    }

    // An external DTD is never fetched, and undeclared entities stay empty.
    std::string external = "<!DOCTYPE r SYSTEM \"file://" + secretPath + "\"><r>&secret;</r>";
    // Parsing may succeed or fail here; either result is accepted, as long as the file's text
    // never reaches the element.
    if (auto doc = XMLDocument::parse(external)) {
        EXPECT_EQ(doc->root()->text().find("TOPSECRET"), std::string::npos);
    }
}

TEST(XMLTest, AnElementKeepsItsDocumentAlive) {
    // A default-constructed element is declared outside the scope so it can outlive the document
    // pointer.
    XMLElement title;
    {
        auto doc = parseFeed();
        ASSERT_TRUE(doc);
        // Copying the element handle is the only thing that keeps the document alive after this
        // block ends.
        title = *doc->root()->firstElementForName("title");
    }
    EXPECT_EQ(title.text(), "Kestrel & friends");
    // Navigating to the parent and a sibling still works, so the whole tree is kept, not just this
    // node.
    EXPECT_EQ(title.parent()->firstElementForName("id")->text(), "urn:feed");
}

TEST(XMLTest, SetAttributeCreatesOrReplaces) {
    auto doc = parseFeed();
    ASSERT_TRUE(doc);
    XMLElement id = *doc->root()->firstElementForName("id");
    // Arguments are (value, name); the first call creates the "kind" attribute.
    id.setAttribute("one", "kind");
    // The second call replaces the value, and characters special in XML come back unescaped.
    id.setAttribute("two & <three>", "kind");
    EXPECT_EQ(id.attribute("kind"), "two & <three>");
    auto link = doc->root()->firstElementForName("link");
    // Replaces an attribute that already exists; looking the element up again through the document
    // shows the edited tree.
    link->setAttribute("http://b.example/", "href");
    EXPECT_EQ(doc->root()->firstElementForName("link")->attribute("href"), "http://b.example/");
}

// Relies on the removed nodes being freed exactly once: when their last handle goes, not with the
// document and not twice.
TEST(XMLTest, RemovedChildStaysReadableAndIsFreedOnce) {
    XMLElement removed;
    XMLElement nested;
    {
        auto doc = parseFeed();
        ASSERT_TRUE(doc);
        auto feed = *doc->root();
        auto entries = feed.elementsForName("entry");
        removed = entries[0];
        // The receiver need not be the parent: the node leaves its own parent.
        entries[1].removeChild(removed);
        EXPECT_EQ(feed.elementsForName("entry").size(), 1u);
        EXPECT_FALSE(removed.parent());
        // The node already has no parent, so removing it again leaves the tree as it is.
        feed.removeChild(removed);  // a second removal changes nothing

        // A child of a detached element can be detached in turn.
        nested = *removed.firstElementForName("id");
        // Detaching inside an already detached subtree removes the child from that subtree.
        removed.removeChild(nested);
        EXPECT_FALSE(removed.firstElementForName("id"));

        // Even the root can go.
        feed.removeChild(feed);
        // Once the root element is detached, root() gives nothing.
        EXPECT_FALSE(doc->root());
    }
    // Every other reference to the document is gone.
    EXPECT_EQ(removed.firstElementForName("summary")->text(), "<b>bold</b>");
    EXPECT_EQ(nested.text(), "e1");
}

TEST(XMLDeathTest, RemovingAnEmptyElementAsserts) {
    auto doc = parseFeed();
    ASSERT_TRUE(doc);
    // Passing an empty handle to removeChild is a precondition failure that aborts with this
    // assertion message.
    EXPECT_DEATH(doc->root()->removeChild(XMLElement()), "_node should not be null");
}

}  // namespace
