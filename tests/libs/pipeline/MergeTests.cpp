// The merge stage alone: mapped resources, as a mapper would give them, are
// merged into a real SQLite-backed store.
#include <gtest/gtest.h>

#include "libs/pipeline/core/RUDPipeline.h"
#include "libs/pipeline/merge/RUDManagedObjectCache.h"
#include "libs/pipeline/merge/RUDMerger.h"
#include "libs/pipeline/merge/RUDUnchangedRecords.h"
#include "platform/store/Predicate.h"
#include "platform/store/StoreError.h"
#include "tests/libs/pipeline/PipelineTestSupport.h"

using core::Value;
using pipelinetest::Outcome;

namespace {

// {"entity": entity, "keys": {"identifier": id}, "fields": {"identifier": id}},
// the record of the applications' mappers, with optional relations.
Value record(const char* entity, int identifier, core::Dictionary relations = {}) {
    core::Dictionary result{{"entity", entity},
                            {"keys", core::Dictionary{{"identifier", identifier}}},
                            {"fields", core::Dictionary{{"identifier", identifier}}}};
    if (!relations.empty()) result.set("relations", std::move(relations));
    return Value(std::move(result));
}

class Merge : public testing::Test {
protected:
    pipelinetest::TestStore store = pipelinetest::openStore("Pipeline.mom", "merge.sqlite");
    core::Ref<store::ManagedObjectContext> context = store.context;

    Outcome merge(core::Array records) {
        auto pipeline = std::make_shared<RUDPipeline>();
        pipeline->setComponents(std::vector<core::Ref<RUDPipelineStage>>{std::make_shared<RUDMerger>(context)});
        return pipelinetest::runToEnd(
            [&](RUDPipeline::CompletionBlock done) { pipeline->process(Value(std::move(records)), std::move(done)); });
    }

    // Stores objects with these identifiers and saves.
    void storeObjects(const char* entity, std::initializer_list<int> identifiers) {
        for (int identifier : identifiers) {
            core::ErrorPtr error;
            auto object = context->insertNewObject(entity, &error);
            ASSERT_TRUE(object) << error->description();
            object->setValueForKey(Value(identifier), "identifier");
        }
        save();
    }

    void save() {
        core::ErrorPtr error;
        ASSERT_TRUE(context->save(&error)) << error->description();
    }

    std::size_t count(const char* entity) {
        core::ErrorPtr error;
        auto n = context->countForFetchRequest(store::FetchRequest(entity), &error);
        EXPECT_TRUE(n) << (error ? error->description() : "");
        return n.value_or(0);
    }
};

// ---- stored objects reached only through nested records ----------------------

struct NestedCase {
    const char* name;
    const char* entity;    // the entity of the stored objects
    core::Array answer;    // the stored object 2 is reached only through a nested record
    std::size_t expected;  // objects of the entity after the merge
    int unrelated = 0;     // more stored objects that the answer does not name
};

void PrintTo(const NestedCase& c, std::ostream* out) { *out << c.name; }

class MergeNested : public Merge, public testing::WithParamInterface<NestedCase> {};

TEST_P(MergeNested, FindsTheStoredObjectAndASecondMergeLeavesNothingToSave) {
    const NestedCase& c = GetParam();
    storeObjects(c.entity, {1, 2});
    for (int i = 0; i < c.unrelated; ++i) storeObjects(c.entity, {100 + i});

    Outcome first = merge(c.answer);
    ASSERT_FALSE(first.error) << first.error->description();
    EXPECT_EQ(count(c.entity), c.expected + c.unrelated) << "the stored object is found, not inserted again";
    save();

    Outcome again = merge(c.answer);
    ASSERT_FALSE(again.error) << again.error->description();
    EXPECT_EQ(count(c.entity), c.expected + c.unrelated);
    EXPECT_FALSE(context->hasChanges()) << "an unchanged answer leaves nothing to save";
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, MergeNested,
    testing::Values(
        // Episode 1 at the top, Episode 2 as a to-many item of a show.
        NestedCase{
            "ToManyItem", "Episode",
            core::Array{record("Episode", 1), record("Show", 5, {{"episodes", core::Array{record("Episode", 2)}}})}, 2},
        // Show 1 at the top, Show 2 as the to-one owner of an episode.
        NestedCase{"ToOneOwner", "Show",
                   core::Array{record("Show", 1), record("Episode", 9, {{"show", record("Show", 2)}})}, 2},
        // The same among many stored objects that the answer does not name,
        // so that only the answer's objects are read ahead.
        NestedCase{"ToOneOwnerAmongMany", "Show",
                   core::Array{record("Show", 1), record("Episode", 9, {{"show", record("Show", 2)}})}, 2, 8},
        // Deeper: the host of a show that an episode belongs to; Host 3 is new.
        NestedCase{"TwoLevelsDown", "Host",
                   core::Array{record("Host", 3),
                               record("Episode", 9, {{"show", record("Show", 4, {{"host", record("Host", 2)}})}})},
                   3}),
    [](const testing::TestParamInfo<NestedCase>& param) { return std::string(param.param.name); });

// ---- server values under a relationship's name --------------------------------

struct WrongKindCase {
    const char* name;
    Value answer;
};

void PrintTo(const WrongKindCase& c, std::ostream* out) { *out << c.name; }

class MergeWrongKind : public Merge, public testing::WithParamInterface<WrongKindCase> {};

Value withFields(const char* entity, int identifier, core::Dictionary fields) {
    fields.set("identifier", identifier);
    return Value(core::Dictionary{
        {"entity", entity}, {"keys", core::Dictionary{{"identifier", identifier}}}, {"fields", std::move(fields)}});
}

TEST_P(MergeWrongKind, EndsTheRunWithAValidationErrorAndLeavesTheCallersContextAlone) {
    storeObjects("Show", {1});
    Outcome outcome = merge(core::Array{record("Show", 2), GetParam().answer});
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->is(store::ErrorDomain, store::ValidationError)) << outcome.error->description();
    EXPECT_TRUE(outcome.result.isNil());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(count("Show"), 1u);
    EXPECT_EQ(count("Episode"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, MergeWrongKind,
    testing::Values(
        WrongKindCase{"TextForAToOne", withFields("Episode", 3, {{"show", "s1"}})},
        WrongKindCase{"NumberForAToOne", withFields("Episode", 3, {{"show", 1}})},
        WrongKindCase{"ItemsForAToMany",
                      withFields("Show", 4, {{"episodes", core::Array{core::Dictionary{{"identifier", 5}}}}})},
        WrongKindCase{"RecordForAToOne", withFields("Episode", 3, {{"show", core::Dictionary{{"identifier", 1}}}})}),
    [](const testing::TestParamInfo<WrongKindCase>& param) { return std::string(param.param.name); });

// ---- a second answer over objects that the caller's context holds ------------

// An episode with a title, linked to a show with a title.
Value episodeOfShow(int episode, const char* episodeTitle, int show, const char* showTitle) {
    Value owner = withFields("Show", show, {{"title", showTitle}});
    Value result = withFields("Episode", episode, {{"title", episodeTitle}});
    result.mutableDictionary().set("relations", core::Dictionary{{"show", owner}});
    return result;
}

struct SecondAnswerCase {
    const char* name;
    core::Array answer;  // merged over episodes 8 and 9, both of show 2 "Soir"
    // What the caller's context holds afterwards.
    const char* episode9Title;
    int showOfEpisode9;
    const char* titleOfShow2;
};

void PrintTo(const SecondAnswerCase& c, std::ostream* out) { *out << c.name; }

class MergeSecondAnswer : public Merge, public testing::WithParamInterface<SecondAnswerCase> {
protected:
    core::Ref<store::ManagedObject> fetchOne(const char* entity, int identifier) {
        store::FetchRequest request(entity);
        request.setPredicate(store::Predicate::withFormat("identifier == %@", {Value(identifier)}));
        core::ErrorPtr error;
        auto found = context->executeFetchRequest(request, &error);
        EXPECT_TRUE(found && found->size() == 1) << entity << " " << identifier;
        return found && found->size() == 1 ? found->front() : nullptr;
    }
};

TEST_P(MergeSecondAnswer, WritesWhatDiffersFromTheLoadedObjects) {
    const SecondAnswerCase& c = GetParam();
    Outcome first = merge(core::Array{episodeOfShow(8, "Un", 2, "Soir"), episodeOfShow(9, "Deux", 2, "Soir")});
    ASSERT_FALSE(first.error) << first.error->description();
    save();

    Outcome second = merge(c.answer);
    ASSERT_FALSE(second.error) << second.error->description();
    ASSERT_EQ(second.result.count(), c.answer.size());
    auto episode = fetchOne("Episode", 9);
    auto show = fetchOne("Show", 2);
    ASSERT_TRUE(episode && show);
    EXPECT_EQ(second.result[c.answer.size() - 1].objectAs<store::ManagedObject>(), episode);
    EXPECT_EQ(episode->valueForKey("title"), Value(c.episode9Title));
    auto linked = episode->valueForKey("show").objectAs<store::ManagedObject>();
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->valueForKey("identifier"), Value(c.showOfEpisode9));
    EXPECT_EQ(show->valueForKey("title"), Value(c.titleOfShow2));
    save();
    EXPECT_EQ(count("Show"), c.showOfEpisode9 == 2 ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, MergeSecondAnswer,
    testing::Values(
        SecondAnswerCase{"Unchanged", core::Array{episodeOfShow(9, "Deux", 2, "Soir")}, "Deux", 2, "Soir"},
        SecondAnswerCase{"OwnTitle", core::Array{episodeOfShow(9, "Neuf", 2, "Soir")}, "Neuf", 2, "Soir"},
        SecondAnswerCase{"NestedTitle", core::Array{episodeOfShow(9, "Deux", 2, "Nuit")}, "Deux", 2, "Nuit"},
        SecondAnswerCase{"OtherOwner", core::Array{episodeOfShow(9, "Deux", 3, "Matin")}, "Deux", 3, "Soir"},
        // An earlier record renames the show; the later, otherwise unchanged
        // record names it as stored, and its value is the one that stays.
        SecondAnswerCase{"RenamedThenRestored",
                         core::Array{episodeOfShow(8, "Un", 2, "Nuit"), episodeOfShow(9, "Deux", 2, "Soir")}, "Deux", 2,
                         "Soir"}),
    [](const testing::TestParamInfo<SecondAnswerCase>& param) { return std::string(param.param.name); });

// Enough records for several blocks of the comparison with the caller's
// objects, and more keys than the first size of its index: every seventh
// episode comes back with a new title, from the eighth record on after one
// that was merged.
TEST_F(Merge, ALargeSecondAnswerWritesOnlyWhatChangedAndHandsBackTheCallersObjects) {
    constexpr int kEpisodes = 3000, kShows = 40, kChangedEvery = 7;
    auto answer = [&](bool changes) {
        core::Array records;
        for (int i = 1; i <= kEpisodes; ++i) {
            const char* title = changes && i % kChangedEvery == 0 ? "Nouveau" : "Titre";
            records.push_back(episodeOfShow(i, title, 1 + i % kShows, "Soir"));
        }
        return records;
    };
    Outcome first = merge(answer(false));
    ASSERT_FALSE(first.error) << first.error->description();
    save();

    Outcome second = merge(answer(true));
    ASSERT_FALSE(second.error) << second.error->description();
    ASSERT_EQ(second.result.count(), std::size_t{kEpisodes});
    for (int i = 1; i <= kEpisodes; ++i) {
        auto episode = second.result[static_cast<std::size_t>(i - 1)].objectAs<store::ManagedObject>();
        ASSERT_TRUE(episode) << i;
        EXPECT_EQ(episode, first.result[static_cast<std::size_t>(i - 1)].objectAs<store::ManagedObject>()) << i;
        EXPECT_EQ(episode->valueForKey("title"), Value(i % kChangedEvery == 0 ? "Nouveau" : "Titre")) << i;
    }
    auto updated = context->updatedObjects();
    EXPECT_EQ(updated.size(), std::size_t{kEpisodes / kChangedEvery});
    for (const auto& object : updated) EXPECT_EQ(object->valueForKey("title"), Value("Nouveau"));
    save();
    EXPECT_EQ(count("Episode"), std::size_t{kEpisodes});
    EXPECT_EQ(count("Show"), std::size_t{kShows});
}

// The index of the caller's objects is built a share per visit: an answer
// naming more stored objects than one share is still found unchanged whole,
// not merged again from the second share on.
TEST_F(Merge, AnUnchangedAnswerLargerThanOneShareOfTheIndexIsFoundUnchangedWhole) {
    constexpr int kShows = 40000;
    core::Array records;
    for (int i = 1; i <= kShows; ++i) {
        core::ErrorPtr error;
        auto show = context->insertNewObject("Show", &error);
        ASSERT_TRUE(show) << error->description();
        show->setValueForKey(Value(i), "identifier");
        records.push_back(record("Show", i));
    }
    save();
    RUDUnchangedRecords unchanged;
    RUDManagedObjectCache cache;
    unchanged.find(records, {{"Show", "identifier"}}, *context, cache);
    EXPECT_EQ(unchanged.count(), records.size());
}

TEST_F(Merge, TheNullMarkerUnderARelationshipsNameClearsIt) {
    Outcome linked = merge(core::Array{record("Episode", 3, {{"show", record("Show", 1)}})});
    ASSERT_FALSE(linked.error);
    auto episode = linked.result[0].objectAs<store::ManagedObject>();
    ASSERT_TRUE(episode->valueForKey("show").objectAs<store::ManagedObject>());
    Outcome cleared = merge(core::Array{withFields("Episode", 3, {{"show", Value::null()}})});
    ASSERT_FALSE(cleared.error);
    EXPECT_TRUE(episode->valueForKey("show").isNil());
}

}  // namespace
