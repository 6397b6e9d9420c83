// The model reader: what a model file declares, how the store will keep it,
// and the files it refuses.

#include <gtest/gtest.h>

#include "platform/store/ManagedObjectModel.h"
#include "platform/store/StoreError.h"
#include "tests/platform/store/StoreTestSupport.h"

using store::AttributeType;
using store::DeleteRule;
using store::RelationshipStorage;

// Each looked-up pointer is checked with ASSERT_TRUE before it is used, so a missing entity or
// property stops the test instead of being dereferenced by the expectations after it.
TEST(ManagedObjectModel, ReadsEntitiesAttributesAndRelationshipsFromAModelFolder) {
    auto model = loadModel("Library.momd");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name(), "Library");
    const store::EntityDescription* radio = model->entityNamed("Radio");
    ASSERT_TRUE(radio);
    EXPECT_EQ(radio->managedObjectClassName(), "TestRadio");
    EXPECT_FALSE(radio->isAbstract());

    const store::AttributeDescription* identifier = radio->attributeNamed("identifier");
    ASSERT_TRUE(identifier);
    EXPECT_EQ(identifier->attributeType(), AttributeType::Integer64);
    EXPECT_FALSE(identifier->isOptional());
    EXPECT_TRUE(identifier->isIndexed());  // key attributes are always indexed
    // Defaults are read from the model file and typed by their attribute, so the boolean default
    // of "enabled" compares equal to core::Value(false), and the text default of Show's "name"
    // compares equal to core::Value("untitled").
    EXPECT_EQ(radio->attributeNamed("enabled")->defaultValue(), core::Value(false));
    EXPECT_EQ(radio->attributeNamed("listeners")->attributeType(), AttributeType::Integer32);
    EXPECT_TRUE(radio->attributeNamed("title")->isOptional());

    // trackSet is to-many and has an inverse, "radio" on Track, and is expected to be stored as
    // InverseForeignKey; currentTrack has no inverse and is expected to be stored as ForeignKey.
    const store::RelationshipDescription* tracks = radio->relationshipNamed("trackSet");
    ASSERT_TRUE(tracks);
    EXPECT_TRUE(tracks->isToMany());
    EXPECT_EQ(tracks->deleteRule(), DeleteRule::Cascade);
    // destinationEntity returns a reference, and its address must equal the pointer entityNamed
    // gives, so the relationship points at the model's own description of Track rather than at a
    // copy of it.
    EXPECT_EQ(&tracks->destinationEntity(), model->entityNamed("Track"));
    EXPECT_EQ(tracks->inverseRelationship(), model->entityNamed("Track")->relationshipNamed("radio"));
    EXPECT_EQ(tracks->storage(), RelationshipStorage::InverseForeignKey);
    EXPECT_EQ(radio->relationshipNamed("currentTrack")->inverseRelationship(), nullptr);
    EXPECT_EQ(radio->relationshipNamed("currentTrack")->storage(), RelationshipStorage::ForeignKey);
    EXPECT_EQ(model->entityNamed("User")->relationshipNamed("subscribedDossierSet")->deleteRule(), DeleteRule::Deny);
    EXPECT_EQ(model->entityNamed("Show")->attributeNamed("name")->defaultValue(), core::Value("untitled"));
}

// One Track attribute for each type code, with whether it is stored; SCOPED_TRACE names the
// attribute in any failure. "scratch" reads as Undefined and is the only case expected to be not
// stored.
TEST(ManagedObjectModel, EveryTypeCodeReadsAsItsKind) {
    auto model = loadModel("Library.momd");
    const store::EntityDescription* track = model->entityNamed("Track");
    struct Case {
        const char* name;
        AttributeType type;
        bool stored;
    } cases[] = {{"small", AttributeType::Integer16, true},      {"duration", AttributeType::Integer32, true},
                 {"identifier", AttributeType::Integer64, true}, {"price", AttributeType::Decimal, true},
                 {"rating", AttributeType::Double, true},        {"weight", AttributeType::Float, true},
                 {"title", AttributeType::String, true},         {"dateCreated", AttributeType::Date, true},
                 {"artwork", AttributeType::BinaryData, true},   {"scratch", AttributeType::Undefined, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const store::AttributeDescription* a = track->attributeNamed(c.name);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->attributeType(), c.type);
        EXPECT_EQ(a->isStored(), c.stored);
    }
    // Boolean is checked on Radio's "enabled" rather than in the table above.
    EXPECT_EQ(model->entityNamed("Radio")->attributeNamed("enabled")->attributeType(), AttributeType::Boolean);
}

// Paragraph is abstract and is the root of its sub-entities. selfAndDescendants counts Paragraph
// itself, so a size of 4 means three descendants. isKindOfEntity holds only from child to parent.
TEST(ManagedObjectModel, SubEntitiesInheritPropertiesAtTheParentsSlotsAndShareItsTable) {
    auto model = loadModel("Library.momd");
    const store::EntityDescription* paragraph = model->entityNamed("Paragraph");
    const store::EntityDescription* media = model->entityNamed("MediaParagraph");
    const store::EntityDescription* related = model->entityNamed("RelatedArticlesParagraph");
    ASSERT_TRUE(paragraph && media && related);
    EXPECT_TRUE(paragraph->isAbstract());
    EXPECT_EQ(media->superentity(), paragraph);
    EXPECT_EQ(&media->rootEntity(), paragraph);
    EXPECT_TRUE(media->isKindOfEntity(*paragraph));
    EXPECT_FALSE(paragraph->isKindOfEntity(*media));
    EXPECT_EQ(paragraph->selfAndDescendants().size(), 4u);
    // Inherited attributes keep their slot, so a paragraph's code reads any kind alike.
    for (const char* name : {"identifier", "contentType", "content", "position"})
        EXPECT_EQ(media->attributeNamed(name)->slot(), paragraph->attributeNamed(name)->slot()) << name;
    // A sub-entity's own attributes are numbered after the inherited ones: if Paragraph had 4
    // attributes in slots 0 to 3, mediaIdentifier would take slot 4.
    EXPECT_EQ(media->attributeNamed("mediaIdentifier")->slot(), paragraph->attributes().size());
    // Inherited relationships keep the parent's slot in the same way as attributes do.
    EXPECT_EQ(related->relationshipNamed("article")->slot(), paragraph->relationshipNamed("article")->slot());
}

// The two sides of a many-to-many relationship both use JoinTable storage and name the same table.
// EXPECT_NE on the two ownsJoinTable flags means exactly one side owns that table. An ordered
// to-many (tagList) is expected to use a join table as well.
TEST(ManagedObjectModel, ManyToManyAndOrderedRelationshipsUseJoinTables) {
    auto model = loadModel("Library.momd");
    const auto* fromArticle = model->entityNamed("Article")->relationshipNamed("relatedArticlesParagraphSet");
    const auto* fromParagraph = model->entityNamed("RelatedArticlesParagraph")->relationshipNamed("relatedArticleSet");
    EXPECT_EQ(fromArticle->storage(), RelationshipStorage::JoinTable);
    EXPECT_EQ(fromParagraph->storage(), RelationshipStorage::JoinTable);
    EXPECT_EQ(fromArticle->joinTableName(), fromParagraph->joinTableName());
    EXPECT_NE(fromArticle->ownsJoinTable(), fromParagraph->ownsJoinTable());
    const auto* tags = model->entityNamed("Article")->relationshipNamed("tagList");
    EXPECT_TRUE(tags->isOrdered());
    EXPECT_EQ(tags->storage(), RelationshipStorage::JoinTable);
}

// A path with no file behind it gives no model and an error in store::ErrorDomain with
// ModelReadError, the same code that the malformed XML cases below expect.
TEST(ManagedObjectModel, AMissingFileIsAnError) {
    core::ErrorPtr error;
    EXPECT_FALSE(store::ManagedObjectModel::modelAtPath(fixturePath("Nothing.mom"), &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(store::ErrorDomain, store::ModelReadError));
}

// One refused model: name becomes the suffix of the test's name, and xml is the whole model text
// given to modelFromXML.
struct BadModel {
    const char* name;
    const char* xml;
};

class BadModelTest : public ::testing::TestWithParam<BadModel> {};

// Each malformed model must give no model and a ModelReadError. The error's description is
// streamed so a failure shows why the reader refused it, or what it refused it for.
TEST_P(BadModelTest, IsRefusedWithAModelError) {
    core::ErrorPtr error;
    EXPECT_FALSE(store::ManagedObjectModel::modelFromXML(GetParam().xml, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(store::ErrorDomain, store::ModelReadError)) << error->description();
}

// Each case breaks one rule: cut-off XML, a wrong root element, a type code that is unknown or not
// a number, names that are no identifiers (a space, or quotes and SQL text) or that start with an
// underscore, duplicate entities or properties, a sub-entity redeclaring an inherited attribute,
// an unknown parent, a parent cycle, an unknown destination or inverse, an inverse whose own
// destination is not the declaring entity (B.c leads to C, not A), an unknown delete rule, a flag
// that is no boolean, a default of the wrong kind and an unknown element.
INSTANTIATE_TEST_SUITE_P(
    ModelFiles, BadModelTest,
    ::testing::Values(
        BadModel{"NotXML", "<model><entity name='A'>"}, BadModel{"WrongRoot", "<entities/>"},
        BadModel{"UnknownTypeCode", "<model><entity name='A'><attribute name='a' type='150'/></entity></model>"},
        BadModel{"TypeCodeNotANumber", "<model><entity name='A'><attribute name='a' type='int'/></entity></model>"},
        BadModel{"EntityNameThatIsNoIdentifier", "<model><entity name='A\"; DROP TABLE x; --'/></model>"},
        BadModel{"AttributeNameThatIsNoIdentifier",
                 "<model><entity name='A'><attribute name='a b' type='700'/></entity></model>"},
        BadModel{"ReservedLeadingUnderscore",
                 "<model><entity name='A'><attribute name='_pk' type='300'/></entity></model>"},
        BadModel{"DuplicateEntity", "<model><entity name='A'/><entity name='A'/></model>"},
        BadModel{"DuplicateProperty",
                 "<model><entity name='A'><attribute name='a' type='700'/><attribute name='a' "
                 "type='300'/></entity></model>"},
        BadModel{"PropertyHidingAnInheritedOne",
                 "<model><entity name='A'><attribute name='a' type='700'/></entity><entity name='B' "
                 "parent='A'><attribute name='a' type='700'/></entity></model>"},
        BadModel{"UnknownParent", "<model><entity name='A' parent='Z'/></model>"},
        BadModel{"InheritanceLoop", "<model><entity name='A' parent='B'/><entity name='B' parent='A'/></model>"},
        BadModel{"UnknownDestination",
                 "<model><entity name='A'><relationship name='r' destination='Z'/></entity></model>"},
        BadModel{"UnknownInverse",
                 "<model><entity name='A'><relationship name='r' destination='A' inverse='q'/></entity></model>"},
        BadModel{"InverseLeadingElsewhere",
                 "<model><entity name='A'><relationship name='b' destination='B' inverse='c'/></entity><entity "
                 "name='B'><relationship name='c' destination='C'/></entity><entity name='C'/></model>"},
        BadModel{
            "UnknownDeleteRule",
            "<model><entity name='A'><relationship name='r' destination='A' deleteRule='explode'/></entity></model>"},
        BadModel{"BadFlag",
                 "<model><entity name='A'><attribute name='a' type='700' optional='maybe'/></entity></model>"},
        BadModel{"DefaultOfTheWrongKind",
                 "<model><entity name='A'><attribute name='a' type='300' default='twelve'/></entity></model>"},
        BadModel{"UnknownElement", "<model><entity name='A'><index name='x'/></entity></model>"}),
    [](const auto& p) { return std::string(p.param.name); });
