// The Atom client over the fixture web server: a real Atom document becomes
// one feed resource holding its entries; documents that are not usable
// feeds end the run with an error, never the program.
#include <gtest/gtest.h>

#include "libs/pipeline/atom/RUDAtomClient.h"
#include "libs/pipeline/core/RUDNetworkActivityIndicator.h"
#include "libs/pipeline/decode/RUDDecoderWorker.h"
#include "platform/core/formats/XMLDocument.h"
#include "platform/net/HTTPFetcher.h"
#include "tests/libs/pipeline/PipelineTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"

using core::Value;
using testsupport::FixtureServer;

namespace {

using pipelinetest::Outcome;

// Each test gets its own fixture server and a fresh Atom client.
class AtomClient : public testing::Test {
protected:
    FixtureServer server;
    core::Ref<RUDAtomClient> client = std::make_shared<RUDAtomClient>();

    // Routes connections for feeds.test to the fixture server during the test, and clears the
    // routing afterwards so later tests connect as usual.
    void SetUp() override { net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("feeds.test")}); }
    void TearDown() override { net::HTTPFetcher::setConnectToForTesting({}); }

    // Runs one GET through the client to completion and returns its error and result.
    Outcome get(const std::string& path) { return pipelinetest::process(*client, "http://feeds.test" + path); }
};

// Expects a run without error whose result holds a single RUDResource, and returns that resource,
// or null when the element is not one.
core::Ref<RUDResource> onlyFeed(const Outcome& outcome) {
    EXPECT_FALSE(outcome.error) << outcome.error->description();
    EXPECT_EQ(outcome.result.count(), 1u) << "the decoder's result is the feed alone";
    auto feed = outcome.result[0].objectAs<RUDResource>();
    EXPECT_TRUE(feed);
    return feed;
}

// The feed becomes an atom.feed resource identified by its id, and each entry becomes a nested
// atom.entry resource in the entries field.
TEST_F(AtomClient, RealFeedBecomesOneFeedResourceHoldingItsEntries) {
    // Served from tests/fixtures as "application/atom+xml".
    auto feed = onlyFeed(get("/pipeline/kestrel-news.atom"));
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->modelName(), Value("atom.feed"));
    EXPECT_EQ(feed->identifier(), Value("urn:uuid:4b1c7b2e-0c5e-4d8e-9a57-1f3f6f0a2a11"));
    core::Dictionary fields = feed->fields();
    EXPECT_EQ(fields["title"], Value("Kestrel Radio – Actualités"));
    EXPECT_EQ(fields["subtitle"], Value("Ce qui se passe à l'antenne"));
    EXPECT_EQ(fields["updated"], Value("2014-06-02T09:15:00Z"));
    EXPECT_EQ(fields["rights"], Value("© 2014 Kestrel Radio"));
    EXPECT_EQ(fields["authorname"], Value("La rédaction"));
    EXPECT_EQ(fields["linkhref"], Value("http://kestrel.test/news/")) << "of two links, the last one read wins";
    EXPECT_FALSE(fields.contains("generator"));

    const Value& entries = fields["entries"];
    ASSERT_EQ(entries.count(), 2u) << "the entry without id is left out";
    auto first = entries[0].objectAs<RUDResource>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->modelName(), Value("atom.entry"));
    EXPECT_EQ(first->identifier(), Value("tag:kestrel.test,2014-06-01:/news/17"));
    core::Dictionary entry = first->fields();
    EXPECT_EQ(entry["title"], Value("Nouvelle grille d'été"));
    EXPECT_EQ(entry["summary"], Value("<p>Les matinales changent de voix.</p>"));
    EXPECT_EQ(entry["summarytype"], Value("html"));
    EXPECT_EQ(entry["updated"], Value("2014-06-01T18:30:00Z"));
    EXPECT_EQ(entry["linkalternate"], Value("http://kestrel.test/news/grille-ete"));
    EXPECT_EQ(entry["linkenclosure"], Value("http://media.kestrel.test/grille-ete.mp3"));
    EXPECT_EQ(entry["linkhref"], Value("http://kestrel.test/n/17"));
    EXPECT_EQ(entry["categories"], Value(core::Array{core::Dictionary{{"term", "programmes"},
                                                                      {"scheme", "http://kestrel.test/categories"},
                                                                      {"label", "Programmes"}},
                                                     core::Dictionary{{"term", "ete"}}}))
        << "a category with only empty attributes gives nothing";
    // The decoder produces no content, published or author-name key for an entry.
    for (const char* unread : {"content", "published", "authorname"}) EXPECT_FALSE(entry.contains(unread)) << unread;

    auto second = entries[1].objectAs<RUDResource>();
    ASSERT_TRUE(second);
    core::Dictionary quiet = second->fields();
    EXPECT_EQ(quiet["title"], Value("Concert au parc"));
    EXPECT_FALSE(quiet.contains("summarytype"));
    EXPECT_FALSE(quiet.contains("categories")) << "no category gave a dictionary";
    // rfind with start position 0 matches only a prefix, so this finds any field name beginning
    // with link.
    for (const auto& [key, value] : quiet)
        EXPECT_NE(key.string().rfind("link", 0), 0u)
            << "an empty rel or a missing href gives no field: " << key.string();
}

// A feed with an id but no entries still gets an entries key holding an empty array. The text/xml
// type with a charset is decoded as Atom too.
TEST_F(AtomClient, FeedWithoutEntriesHasAnEmptyEntryArray) {
    server.answer("/empty", {.contentType = "text/xml; charset=utf-8",
                             .body = R"(<feed xmlns="http://www.w3.org/2005/Atom"><id>urn:x:1</id><title/></feed>)"});
    auto feed = onlyFeed(get("/empty"));
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->fields()["entries"], Value(core::Array{}));
    EXPECT_EQ(feed->fields()["title"], Value("")) << "an element without text gives the empty text";
}

// One rejected document: the name of its test case, the body served, and the error domain the run
// must end with.
struct RejectedDocument {
    const char* name;
    const char* body;
    const char* domain;
};

class AtomRejectedDocument : public AtomClient, public testing::WithParamInterface<RejectedDocument> {};

TEST_P(AtomRejectedDocument, EndsTheRunWithAnError) {
    // Served with the Atom content type, so any rejection comes from the body itself.
    server.answer("/feed", {.contentType = "application/atom+xml", .body = GetParam().body});
    Outcome outcome = get("/feed");
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), GetParam().domain) << outcome.error->description();
    // No feed resource comes back alongside the error.
    EXPECT_EQ(outcome.result.objectAs<RUDResource>(), nullptr);
}

// A missing or blank feed id, or a root element other than feed, gives a decoder error. Malformed
// XML fails earlier, in the XML document's own error domain.
INSTANTIATE_TEST_SUITE_P(
    Documents, AtomRejectedDocument,
    testing::Values(RejectedDocument{"FeedWithoutId", R"(<feed xmlns="http://www.w3.org/2005/Atom"><title>t</title>
            <entry><id>urn:e:1</id></entry></feed>)",
                                     RUDDecoderErrorDomain},
                    RejectedDocument{"FeedWithBlankId",
                                     R"(<feed xmlns="http://www.w3.org/2005/Atom"><id>  </id></feed>)",
                                     RUDDecoderErrorDomain},
                    RejectedDocument{"NotAFeed",
                                     R"(<rss version="2.0"><channel><title>t</title><id>x</id></channel></rss>)",
                                     RUDDecoderErrorDomain},
                    RejectedDocument{"BrokenXML", R"(<feed xmlns="http://www.w3.org/2005/Atom"><id>urn:x</feed>)",
                                     core::XMLDocument::ErrorDomain}),
    [](const testing::TestParamInfo<RejectedDocument>& param) { return std::string(param.param.name); });

}  // namespace
