// The development server's sample news answers (tools/devserver/data), served
// as the development server serves them and read through the pipeline into a
// news store file on disk: every item kind, their relations and order.
#include <gtest/gtest.h>

#include <set>

#include "news/services/model/BCArticle.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/model/BCComment.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCMediaParagraph.h"
#include "news/services/model/BCParagraph.h"
#include "news/services/model/BCRelatedArticlesParagraph.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "platform/store/FetchRequest.h"
#include "tests/news/services/NewsTestSupport.h"

namespace {

// A fixture whose server is built on KESTREL_DEVSERVER_DATA. Each test reads several of its paths
// into the default news store one after another, so objects stored by an earlier read in the same
// test are still there for the later reads to link to or update.
class NewsDevServerSamples : public ::testing::Test {
protected:
    // Reads the paths in the order given. A failed ASSERT here only returns from this helper and
    // skips the remaining paths. The failure is still recorded, but the calling test carries on.
    void readAll(std::initializer_list<const char*> paths) {
        for (const char* path : paths) {
            auto result = newstest::read(server, path);
            // The streamed message is evaluated only when the assertion fails, that is when the
            // error is set, so the dereference of the error happens only when it is non-null.
            ASSERT_FALSE(result.error) << path << ": " << result.error->description();
            ASSERT_TRUE(result.objects.isArray()) << path;
        }
    }
    // Keeps the orderedParagraphs order, so comparing the result with a vector checks both which
    // paragraphs are attached and their order.
    std::vector<std::string> paragraphIdentifiers(const core::Ref<BCArticle>& article) {
        std::vector<std::string> identifiers;
        for (const auto& paragraph : article->orderedParagraphs()) identifiers.push_back(paragraph->identifier());
        return identifiers;
    }

    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
};

// Reading the instance list alone yields both instances and all their themas. Fetching sorted by
// identifier puts "Brivo Actu" first.
TEST_F(NewsDevServerSamples, InstancesAndTheirThemas) {
    readAll({"/actu/mobile/arbo/"});
    auto instances = newstest::fetch("Instance", {}, "identifier");
    ASSERT_EQ(instances.size(), 2u);
    // dynamic_pointer_cast gives null for an object that is not a BCInstance, and the ASSERT stops
    // the test before that null is used.
    auto actu = std::dynamic_pointer_cast<BCInstance>(instances[0]);
    ASSERT_TRUE(actu);
    EXPECT_EQ(actu->name(), "Brivo Actu");
    EXPECT_EQ(actu->themaSet().size(), 3u);
    EXPECT_EQ(actu->activeThema()->name(), "À la une");
    // The style sheet came through the "tab_type" object of the instance.
    EXPECT_EQ(actu->cssURLString(), "http://127.0.0.1:8642/css/article.css");
    // hostURL is checked before it is dereferenced on the next line.
    ASSERT_TRUE(actu->hostURL());
    EXPECT_EQ(actu->hostURL()->host(), "127.0.0.1");
    auto sport = std::dynamic_pointer_cast<BCInstance>(instances[1]);
    EXPECT_EQ(sport->themaSet().size(), 2u);
    // The instances hold 3 + 2 = 5 themas and five are stored, so no thema is shared between the
    // instances or left without one.
    EXPECT_EQ(newstest::fetch("Thema").size(), 5u);
}

TEST_F(NewsDevServerSamples, APageOfArticlesWithEveryParagraphKindThenOneArticleRead) {
    // The instance list is read first so that article 101's thema 10 is the stored thema that
    // already carries its instance, as the check on the instance name below shows.
    readAll({"/actu/mobile/arbo/", "/actu/mobile/get_fil.json?id_thema=10&v=2&de=0&a=15"});

    // "103" and 103 (from the related articles) are one article.
    auto articles = newstest::fetch("Article", {}, "identifier");
    // Sorted by identifier, the three articles are 101 and 102 from the page and 103, which is
    // known only as a related article.
    ASSERT_EQ(articles.size(), 3u);
    // The lookup is by the number 101, while the lookup below uses the string "102". Both forms
    // find the article.
    auto article = BCArticle::articleWithIdentifier(core::Value(101), newstest::newsContext());
    ASSERT_TRUE(article);
    EXPECT_EQ(article->title(), "Le festival d'été ouvre ses portes");
    EXPECT_EQ(article->thema()->identifier(), "10");
    EXPECT_EQ(article->thema()->instance()->name(), "Brivo Actu");
    EXPECT_EQ(article->dossier()->identifier(), "501");
    EXPECT_EQ(article->shareCountDescription(), "12");
    // The identifiers read as kind, article, then position plus one; the media paragraph adds its
    // media identifier. For example, position 2 gives "MediaParagraph_101_3_9002".
    EXPECT_EQ(paragraphIdentifiers(article),
              (std::vector<std::string>{"TitleParagraph_101_1", "HTMLParagraph_101_2", "MediaParagraph_101_3_9002",
                                        "ListParagraph_101_4", "ListParagraph_101_5", "ListParagraph_101_6",
                                        "ExternalParagraph_101_7", "RelatedArticlesParagraph_101_8"}));
    std::vector<std::int64_t> positions;
    std::vector<std::string> kinds;
    for (const auto& paragraph : article->orderedParagraphs()) {
        positions.push_back(paragraph->position());
        kinds.push_back(paragraph->contentType());
    }
    // Positions run from 0 with no gaps, while the identifier suffixes above start at 1.
    EXPECT_EQ(positions, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // "pliste", "ptop" and "pflop" all become ListParagraphs, as identifiers 4 to 6 show.
    EXPECT_EQ(kinds, (std::vector<std::string>{"ptitre", "p", "pmedia", "pliste", "ptop", "pflop", "pexterne",
                                               "particlerelative"}));
    // back() is the "particlerelative" paragraph at position 7.
    auto related = std::dynamic_pointer_cast<BCRelatedArticlesParagraph>(article->orderedParagraphs().back());
    ASSERT_TRUE(related);
    // A std::set makes the comparison independent of the order in which relatedArticleSet yields
    // its articles.
    std::set<std::int64_t> relatedIdentifiers;
    for (const auto& other : related->relatedArticleSet())
        relatedIdentifiers.insert(other->identifier().integerValue());
    EXPECT_EQ(relatedIdentifiers, (std::set<std::int64_t>{102, 103}));
    // Index 2 is the "pmedia" paragraph; its caption comes out as a second HTML paragraph after
    // the image.
    auto image = std::dynamic_pointer_cast<BCMediaParagraph>(article->orderedParagraphs()[2]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->htmlComponent(),
              "<p><img src=\"http://127.0.0.1/pmedia-9002-ratio2_640/media.jpg\"></p>"
              "<p class=\"caption\">La grande scène</p>");

    auto second = BCArticle::articleWithIdentifier(core::Value("102"), newstest::newsContext());
    ASSERT_TRUE(second);
    // The full item came after the related-articles reference: its values stand.
    EXPECT_EQ(second->abstract(), "Les places sont en vente.");
    // The media identifier is compared as a number value.
    EXPECT_EQ(second->mediaIdentifier(), core::Value(9003));
    // Article 103 appears only as a related reference, so it has no body.
    EXPECT_TRUE(
        BCArticle::articleWithIdentifier(core::Value(103), newstest::newsContext())->orderedParagraphs().empty());

    // Reading the article alone replaces its body with the four paragraphs of
    // that answer; the others lose their article but stay stored.
    article->setRead(true);
    readAll({"/actu/mobile/get_article/?id_article=101"});
    // The first four identifiers are unchanged, so the existing paragraph objects are matched by
    // identifier and kept rather than recreated.
    EXPECT_EQ(paragraphIdentifiers(article),
              (std::vector<std::string>{"TitleParagraph_101_1", "HTMLParagraph_101_2", "MediaParagraph_101_3_9002",
                                        "ListParagraph_101_4"}));
    // 9 = the 8 paragraphs first stored for article 101 plus article 102's one; the update removes
    // none of them from the store.
    EXPECT_EQ(newstest::fetch("Paragraph").size(), 9u);  // with article 102's one
    // 8 − 4 = 4 paragraphs are cut loose: _5, _6, the external paragraph and the related-articles
    // paragraph.
    EXPECT_EQ(newstest::fetch("Paragraph", "article == nil").size(), 4u);
    EXPECT_TRUE(article->read());
    // The share count comes from the newer answer: 12 becomes 13.
    EXPECT_EQ(article->shareCountDescription(), "13");
}

TEST_F(NewsDevServerSamples, DossiersCommentsAndTheSessionUserReachTheStoreFile) {
    // The instance list comes first so that the dossiers' themas and the session user's links
    // resolve to stored objects.
    readAll({"/actu/mobile/arbo/", "/world/api/get_info?id_world_index=501",
             "/like/api/get_membre_world.json?id_membre=42", "/diz/api/get?type=article&id_type=101&v=2", "/sess"});

    // Dossiers are looked up by the string identifier "501".
    auto dossier = BCDossier::dossierWithIdentifier(core::Value("501"), newstest::newsContext());
    ASSERT_TRUE(dossier);
    EXPECT_EQ(dossier->name(), "Festivals");
    EXPECT_EQ(dossier->thema()->name(), "À la une");
    EXPECT_TRUE(dossier->hasMediaURL());
    auto second = BCDossier::dossierWithIdentifier(core::Value("502"), newstest::newsContext());
    ASSERT_TRUE(second);
    // The entries of "world_index" were lent to the item, its "name" was not.
    EXPECT_EQ(second->mediaIdentifier(), core::Value(9101));
    EXPECT_EQ(second->thema()->name(), "Concerts");

    // Sorted by identifier, so index 0 is the comment with the lowest identifier.
    auto comments = newstest::fetch("Comment", {}, "identifier");
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<BCComment>(comments[0])->content(), "Vivement vendredi !");
    // The session answer is the only source of users here, so exactly one user is stored.
    auto users = newstest::fetch("User");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<BCUser>(users[0])->nameDescription(), "Lea Martin");

    // What was read is in the store file: a second coordinator reads it there.
    auto context = newstest::newsContext();
    core::ErrorPtr error;
    // Saving writes the context's changes to the file; the second coordinator sees only what was
    // saved.
    ASSERT_TRUE(context->save(&error));
    auto document = BCBrivoServicesDocumentController::defaultDocument();
    std::string path = document->persistentStoreCoordinator()->storePath();
    // The file name check ties the path to the default document's store.
    EXPECT_NE(path.find("BrivoCore-default.Production.sqlite"), std::string::npos) << path;
    // A separate coordinator and context on the same model and file, so the counts below come from
    // disk and not from objects in memory.
    auto reader = std::make_shared<store::PersistentStoreCoordinator>(document->managedObjectModel());
    ASSERT_TRUE(reader->addSQLiteStore(path, {}, &error)) << path;
    auto fresh = store::ManagedObjectContext::create();
    fresh->setPersistentStoreCoordinator(reader);
    // value_or(0) turns a failed count into 0, which fails the expectation instead of throwing.
    EXPECT_EQ(fresh->countForFetchRequest(store::FetchRequest("Instance"), &error).value_or(0), 2u);
    EXPECT_EQ(fresh->countForFetchRequest(store::FetchRequest("Dossier"), &error).value_or(0), 2u);
    EXPECT_EQ(fresh->countForFetchRequest(store::FetchRequest("Comment"), &error).value_or(0), 2u);
    store::FetchRequest byThema("Dossier");
    // The predicate follows dossier → thema → instance, so both dossiers, with themas "À la une"
    // and "Concerts", must reach "Brivo Actu" through stored relations.
    byThema.setPredicate(store::Predicate::withFormat("thema.instance.name == %@", {core::Value("Brivo Actu")}));
    EXPECT_EQ(fresh->countForFetchRequest(byThema, &error).value_or(0), 2u);
}

}  // namespace
