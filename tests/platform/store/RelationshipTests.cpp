// Relationships: both sides kept in step, lazy loading from the file,
// many-to-many and ordered relationships, delete rules, entity inheritance.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/store/SQLiteDatabase.h"
#include "platform/store/StoreError.h"
#include "platform/store/StoreSchema.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace {

using store::ManagedObject;

// Fixture for every test below: each test starts with an opened store, and the later calls to
// open() in a test are followed by fetches that read back what save() wrote to the file.
class RelationshipTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        open();
    }

    // Compares references with std::find, so it asks whether this very object instance is a
    // member; checks across both sides therefore rely on the context handing out one object per
    // ID.
    static bool holds(const core::Ref<ManagedObject>& owner, const char* key, const core::Ref<ManagedObject>& member) {
        auto members = owner->relatedObjects(key);
        return std::find(members.begin(), members.end(), member) != members.end();
    }
};

// Track.radio and Radio.trackSet are inverses: changing either side must update the other.
TEST_F(RelationshipTest, ToOneAndToManySidesMoveTogether) {
    auto one = insert("Radio", {{"identifier", 1}});
    auto two = insert("Radio", {{"identifier", 2}});
    auto a = insert("Track", {{"identifier", 1}, {"radio", one}});
    auto b = insert("Track", {{"identifier", 2}});
    // Adding b through the to-many side must set b's to-one; the count of 2 also includes a, which
    // joined through its to-one when inserted.
    one->addRelatedObject("trackSet", b);
    EXPECT_EQ(b->valueForKey("radio").objectAs<ManagedObject>(), one);
    EXPECT_EQ(one->valueForKey("trackSet").count(), 2u);

    a->setValueForKey(core::Value(two), "radio");  // moves a from one to two
    EXPECT_FALSE(holds(one, "trackSet", a));
    EXPECT_TRUE(holds(two, "trackSet", a));

    // a was in two's set and is dropped from it, so a's radio becomes nil; b moves from one to
    // two, so one also loses it.
    two->setValueForKey(core::Value(core::Set{core::Value(b)}), "trackSet");  // replaces two's members
    EXPECT_TRUE(a->valueForKey("radio").isNil());
    EXPECT_EQ(b->valueForKey("radio").objectAs<ManagedObject>(), two);
    EXPECT_FALSE(holds(one, "trackSet", b));

    one->removeRelatedObject("trackSet", a);  // not a member: nothing happens
    // Removing a real member clears the member's to-one as well.
    two->removeRelatedObject("trackSet", b);
    EXPECT_TRUE(b->valueForKey("radio").isNil());
}

TEST_F(RelationshipTest, ALargeToManyKnowsItsMembersThroughRemovalsAndAddsAgain) {
    // Past a few members the relationship finds them through an index: a
    // member added twice must not stand twice, a removed one must be added again.
    auto radio = insert("Radio", {{"identifier", 1}});
    std::vector<core::Ref<ManagedObject>> tracks;
    for (int i = 0; i < 300; ++i) {
        tracks.push_back(insert("Track", {{"identifier", i}}));
        radio->addRelatedObject("trackSet", tracks.back());
    }
    // Removing the even ones leaves the 150 odd identifiers.
    for (int i = 0; i < 300; i += 2) radio->removeRelatedObject("trackSet", tracks[i]);
    for (const auto& track : tracks) radio->addRelatedObject("trackSet", track);  // the odd ones are members
    // i = 0, 3, ..., 297 is 100 tracks, all members after the re-add (150 odd kept, not doubled,
    // plus 150 even back gives 300), so 200 must remain.
    for (int i = 0; i < 300; i += 3) radio->removeRelatedObject("trackSet", tracks[i]);
    EXPECT_EQ(radio->relatedObjects("trackSet").size(), 200u);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(holds(radio, "trackSet", tracks[i]), i % 3 != 0) << i;
        // A nonzero i % 3 means still a member, so the to-one must point back at radio; for
        // multiples of 3 it must be nil.
        EXPECT_EQ(tracks[i]->valueForKey("radio").objectAs<ManagedObject>(), i % 3 ? radio : nullptr) << i;
    }
}

// Show.radio and Radio.currentShow form a one-to-one pair: giving show to two must clear one's
// side.
TEST_F(RelationshipTest, OneToOneTakesTheObjectAwayFromItsFormerPartner) {
    auto one = insert("Radio", {{"identifier", 1}});
    auto two = insert("Radio", {{"identifier", 2}});
    auto show = insert("Show", {{"identifier", 1}});
    one->setValueForKey(core::Value(show), "currentShow");
    EXPECT_EQ(show->valueForKey("radio").objectAs<ManagedObject>(), one);
    show->setValueForKey(core::Value(two), "radio");
    EXPECT_TRUE(one->valueForKey("currentShow").isNil());
    EXPECT_EQ(two->valueForKey("currentShow").objectAs<ManagedObject>(), show);
}

TEST_F(RelationshipTest, RelationshipsLoadLazilyFromTheFile) {
    auto radio = insert("Radio", {{"identifier", 1}});
    auto current = insert("Track", {{"identifier", 10}, {"radio", radio}});
    for (int i = 11; i <= 12; ++i) insert("Track", {{"identifier", i}, {"radio", radio}});
    radio->setValueForKey(core::Value(current), "currentTrack");
    // Four objects are saved: the radio and tracks 10, 11 and 12, with track 10 also the current
    // track.
    save();

    open();
    auto radios = fetch("Radio");
    ASSERT_EQ(radios.size(), 1u);
    auto fresh = radios[0];
    EXPECT_EQ(context->registeredObjects().size(), 2u);  // the radio, and the fault of its current track
    auto currentTrack = fresh->valueForKey("currentTrack").objectAs<ManagedObject>();
    ASSERT_TRUE(currentTrack);
    EXPECT_TRUE(currentTrack->isFault());
    // Reading an attribute fills the fault in from the file; 10 is the identifier of the track set
    // as current before the save.
    EXPECT_EQ(currentTrack->valueForKey("identifier"), core::Value(10));
    auto members = fresh->relatedObjects("trackSet");
    // The to-many is read from the file only now, and holds tracks 10 to 12.
    EXPECT_EQ(members.size(), 3u);
    EXPECT_TRUE(std::find(members.begin(), members.end(), currentTrack) != members.end());  // one object per ID
    for (const auto& t : members) EXPECT_EQ(t->valueForKey("radio").objectAs<ManagedObject>(), fresh);
    // A track added after loading joins the loaded set, and is stored.
    auto added = insert("Track", {{"identifier", 13}, {"radio", fresh}});
    // The insert set the track's to-one to fresh, which adds it to the set already loaded: 3 plus
    // 1 gives 4.
    EXPECT_EQ(fresh->relatedObjects("trackSet").size(), 4u);
    save();
    open();
    // Rereading after a second save shows the added track reached the file.
    EXPECT_EQ(fetch("Radio").at(0)->relatedObjects("trackSet").size(), 4u);
}

TEST_F(RelationshipTest, ManyToManyIsStoredOnceAndReadFromBothSides) {
    auto first = insert("Article", {{"identifier", 1}});
    auto second = insert("Article", {{"identifier", 2}});
    auto block = insert("RelatedArticlesParagraph", {{"identifier", "p1"}});
    auto other = insert("RelatedArticlesParagraph", {{"identifier", "p2"}});
    // The paragraph's side is set as a whole; the other direction is then used to link other to
    // first.
    block->setValueForKey(core::Value(core::Array{core::Value(first), core::Value(second)}), "relatedArticleSet");
    first->addRelatedObject("relatedArticlesParagraphSet", other);
    // Each change shows up at once on the opposite side, before any save.
    EXPECT_TRUE(holds(first, "relatedArticlesParagraphSet", block));
    EXPECT_TRUE(holds(other, "relatedArticleSet", first));
    save();

    open();
    // Sorted by identifier, articles[0] is article 1, linked to p1 and p2, and articles[1] is
    // article 2, linked only to p1.
    auto articles = fetch("Article", "", {}, {{"identifier"}});
    ASSERT_EQ(articles.size(), 2u);
    EXPECT_EQ(articles[0]->relatedObjects("relatedArticlesParagraphSet").size(), 2u);
    EXPECT_EQ(articles[1]->relatedObjects("relatedArticlesParagraphSet").size(), 1u);
    auto blocks = fetch("RelatedArticlesParagraph", "identifier == 'p1'");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->relatedObjects("relatedArticleSet").size(), 2u);
    // Removing from one side removes from the other, in memory and in the file.
    blocks[0]->removeRelatedObject("relatedArticleSet", articles[1]);
    // Article 2 had only p1, so its side is now empty.
    EXPECT_TRUE(articles[1]->relatedObjects("relatedArticlesParagraphSet").empty());
    save();
    open();
    EXPECT_EQ(fetch("Article", "identifier == 2").at(0)->relatedObjects("relatedArticlesParagraphSet").size(), 0u);
}

// Every statement of a save is checked: a join row that cannot be removed
// fails the whole save, and nothing of it reaches the file.
TEST_F(RelationshipTest, AJoinRowThatCannotBeRemovedFailsTheSaveAndWritesNothing) {
    auto article = insert("Article", {{"identifier", 1}, {"title", "kept"}});
    auto block = insert("RelatedArticlesParagraph", {{"identifier", "p1"}});
    block->setValueForKey(core::Value(core::Array{core::Value(article)}), "relatedArticleSet");
    save();
    {
        // Another connection to the file forbids removing join rows.
        store::SQLiteDatabase db;
        core::ErrorPtr error;
        ASSERT_TRUE(db.open(storePath, &error));
        std::vector<std::string> tables;
        // Finds the join tables by their six-character name prefix; the many-to-many saved above
        // must have created at least one.
        store::SQLiteStatement* s = db.statement(
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND substr(name, 1, 6) = '_join_'", &error);
        ASSERT_TRUE(s);
        while (s->step()) tables.push_back(s->columnText(0));
        s->reset();
        ASSERT_FALSE(tables.empty());
        // A trigger on each join table aborts any DELETE, so a save that must remove a join row
        // hits an error inside its statements.
        for (const std::string& table : tables)
            ASSERT_TRUE(db.execute("CREATE TRIGGER " + store::StoreSchema::quote(table + "_kept") +
                                       " BEFORE DELETE ON " + store::StoreSchema::quote(table) +
                                       " BEGIN SELECT RAISE(ABORT, 'join rows are kept'); END",
                                   &error));
    }
    // The title change goes into the same failing save, so it too must stay out of the file.
    article->setValueForKey(core::Value("changed"), "title");
    // Emptying the set requires deleting the one join row, which the trigger refuses.
    block->setValueForKey(core::Value(core::Array{}), "relatedArticleSet");
    core::ErrorPtr error;
    EXPECT_FALSE(context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), store::StoreIOError);

    // After reopening, both the old title and the join row must still be there.
    open();
    auto articles = fetch("Article");
    ASSERT_EQ(articles.size(), 1u);
    EXPECT_EQ(articles[0]->valueForKey("title"), core::Value("kept"));
    EXPECT_EQ(articles[0]->relatedObjects("relatedArticlesParagraphSet").size(), 1u);
}

TEST_F(RelationshipTest, OrderedToManyKeepsItsOrder) {
    auto article = insert("Article", {{"identifier", 1}});
    core::Array tags;
    // Inserted as c, a, b, not alphabetically, so an order lost to sorting by identifier would
    // show as "abc".
    for (const char* name : {"c", "a", "b"}) tags.push_back(core::Value(insert("Tag", {{"identifier", name}})));
    article->setValueForKey(core::Value(tags), "tagList");
    save();
    open();
    // An ordered to-many comes back as an array, not a set.
    core::Value list = fetch("Article").at(0)->valueForKey("tagList");
    ASSERT_TRUE(list.isArray());
    std::string order;
    for (const auto& t : list.array()) order += t.objectAs<ManagedObject>()->valueForKey("identifier").string();
    EXPECT_EQ(order, "cab");
}

TEST_F(RelationshipTest, DeleteRulesCascadeNullifyAndDeny) {
    auto radio = insert("Radio", {{"identifier", 1}});
    auto track = insert("Track", {{"identifier", 1}, {"radio", radio}});
    auto show = insert("Show", {{"identifier", 1}, {"radio", radio}});
    auto user = insert("User", {{"identifier", 1}});
    auto dossier = insert("Dossier", {{"identifier", "d"}, {"user", user}});
    auto article = insert("Article", {{"identifier", 1}, {"dossier", dossier}});
    auto paragraph = insert("HTMLParagraph", {{"identifier", "p"}, {"article", article}});
    // Saving first makes every deletion below apply to stored objects.
    save();

    // From the checks below, Radio's tracks cascade and its shows are nullified.
    context->deleteObject(radio);
    EXPECT_TRUE(track->isDeleted());  // cascade
    EXPECT_FALSE(show->isDeleted());  // nullify
    EXPECT_TRUE(show->valueForKey("radio").isNil());
    // The paragraph is an HTMLParagraph, a sub-entity of Paragraph, and is still reached by the
    // cascade.
    context->deleteObject(article);
    EXPECT_TRUE(paragraph->isDeleted());                  // cascade through an entity tree
    EXPECT_FALSE(holds(dossier, "articleSet", article));  // nullify on the other side
    context->deleteObject(user);                          // deny: refused at save
    core::ErrorPtr error;
    EXPECT_FALSE(context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(store::ErrorDomain, store::ValidationRelationshipDeniedDeleteError)) << error->description();

    // Discarding the user's changes undoes only its pending delete; the cascades and
    // nullifications stay pending.
    context->refreshObject(user, false);  // undo that delete; keep the others
    // Without the denied delete the save now succeeds.
    save();
    open();
    EXPECT_EQ(fetch("Track").size(), 0u);
    // Fetching the parent entity also counts its sub-entities, so 0 means the HTMLParagraph row is
    // gone.
    EXPECT_EQ(fetch("Paragraph").size(), 0u);
    auto shows = fetch("Show");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_TRUE(shows[0]->valueForKey("radio").isNil());
    EXPECT_EQ(fetch("Dossier").at(0)->relatedObjects("articleSet").size(), 0u);
}

// currentTrack has no inverse, so only the deletion of its target can clear it.
TEST_F(RelationshipTest, DeletingTheTargetOfARelationshipWithoutInverseClearsIt) {
    auto radio = insert("Radio", {{"identifier", 1}});
    auto track = insert("Track", {{"identifier", 1}});
    radio->setValueForKey(core::Value(track), "currentTrack");
    save();
    context->deleteObject(track);
    save();
    EXPECT_TRUE(radio->valueForKey("currentTrack").isNil());
    open();
    EXPECT_TRUE(fetch("Radio").at(0)->valueForKey("currentTrack").isNil());
}

TEST_F(RelationshipTest, FetchingAParentEntityGivesTheSubEntitiesObjects) {
    auto article = insert("Article", {{"identifier", 1}});
    insert("HTMLParagraph", {{"identifier", "a"}, {"position", 2}, {"article", article}});
    insert("MediaParagraph", {{"identifier", "b"}, {"position", 1}, {"mediaIdentifier", 77}, {"article", article}});
    insert("RelatedArticlesParagraph", {{"identifier", "c"}, {"position", 0}});
    save();
    open();
    // Sorted by position, the order is c (0), b (1), a (2), one object of each sub-entity.
    auto all = fetch("Paragraph", "", {}, {{"position"}});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->entity().name(), "RelatedArticlesParagraph");
    EXPECT_EQ(all[1]->entity().name(), "MediaParagraph");
    EXPECT_EQ(all[1]->valueForKey("mediaIdentifier"), core::Value(77));
    // Each object keeps its sub-entity's registered class.
    EXPECT_TRUE(std::dynamic_pointer_cast<TestHTMLParagraph>(all[2]));
    EXPECT_TRUE(std::dynamic_pointer_cast<TestParagraph>(all[1]));  // the parent's class for a sub-entity without one
    EXPECT_EQ(fetch("MediaParagraph").size(), 1u);
    // c has no article, so only two paragraphs match.
    EXPECT_EQ(fetch("Paragraph", "article != nil").size(), 2u);
    auto fromArticle = fetch("Article").at(0)->relatedObjects("paragraphSet");
    EXPECT_EQ(fromArticle.size(), 2u);
    // The to-one towards an entity tree comes back with the exact sub-entity.
    auto media = fetch("MediaParagraph").at(0);
    // A fresh root context resolves the ID to MediaParagraph itself, not to the parent Paragraph.
    auto again = newRootContext()->existingObjectWithID(media->objectID(), nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->entity().name(), "MediaParagraph");
}

TEST_F(RelationshipTest, RelationshipChangesAreObservableOnBothSidesAndThroughKeyPaths) {
    class Observer : public core::Object {
    public:
        void observeValueForKeyPath(std::string_view keyPath, core::Object&, const core::Change& change,
                                    core::ObservationContext) override {
            // Records each notification as its key path and its change kind as a number.
            seen.push_back(std::string(keyPath) + ":" + std::to_string(static_cast<int>(change.kind)));
        }
        std::vector<std::string> seen;
    };
    auto observer = std::make_shared<Observer>();
    auto radio = insert("Radio", {{"identifier", 1}});
    auto track = insert("Track", {{"identifier", 1}, {"title", "a"}});
    radio->addObserver(*observer, "trackSet");
    radio->addObserver(*observer, "currentTrack.title");
    track->setValueForKey(core::Value(radio), "radio");         // the inverse side changes: an insertion
    radio->setValueForKey(core::Value(track), "currentTrack");  // the key path's middle object changes
    track->setValueForKey(core::Value("b"), "title");           // the key path's end changes
    radio->removeRelatedObject("trackSet", track);              // a removal
    // Four notifications in call order: the insertion through the inverse reports kind 2 on
    // trackSet, both key-path changes report kind 1, and the removal reports kind 3.
    EXPECT_EQ(observer->seen,
              (std::vector<std::string>{"trackSet:2", "currentTrack.title:1", "currentTrack.title:1", "trackSet:3"}));
    // Both observations are removed while the observer is still alive.
    radio->removeObserver(*observer, "trackSet");
    radio->removeObserver(*observer, "currentTrack.title");
}

TEST_F(RelationshipTest, RelationshipsAcrossContextsAreRefused) {
    auto radio = insert("Radio", {{"identifier", 1}});
    // The track belongs to a second root context, not to the test's own context.
    auto elsewhere = insert("Track", {{"identifier", 1}}, newRootContext());
    // With the threadsafe style, Google Test reruns the test binary in the child process before
    // running the death statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Linking objects from two contexts must end the process with a message containing "different
    // contexts".
    EXPECT_DEATH(elsewhere->setValueForKey(core::Value(radio), "radio"), "different contexts");
}

}  // namespace
