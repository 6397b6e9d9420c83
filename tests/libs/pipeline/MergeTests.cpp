// The merge stage alone: mapped resources, as a mapper would give them, are
// merged into a real SQLite-backed store.
#include <gtest/gtest.h>

#include "libs/pipeline/core/RUDPipeline.h"
#include "libs/pipeline/merge/RUDMerger.h"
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
        return pipelinetest::runToEnd([&](RUDPipeline::CompletionBlock done) {
            pipeline->process(Value(std::move(records)), std::move(done));
        });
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
    const char* entity;      // the entity of the stored objects
    core::Array answer;      // the stored object 2 is reached only through a nested record
    std::size_t expected;    // objects of the entity after the merge
};

void PrintTo(const NestedCase& c, std::ostream* out) { *out << c.name; }

class MergeNested : public Merge, public testing::WithParamInterface<NestedCase> {};

TEST_P(MergeNested, FindsTheStoredObjectAndASecondMergeLeavesNothingToSave) {
    const NestedCase& c = GetParam();
    storeObjects(c.entity, {1, 2});

    Outcome first = merge(c.answer);
    ASSERT_FALSE(first.error) << first.error->description();
    EXPECT_EQ(count(c.entity), c.expected) << "the stored object is found, not inserted again";
    save();

    Outcome again = merge(c.answer);
    ASSERT_FALSE(again.error) << again.error->description();
    EXPECT_EQ(count(c.entity), c.expected);
    EXPECT_FALSE(context->hasChanges()) << "an unchanged answer leaves nothing to save";
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, MergeNested,
    testing::Values(
        // Episode 1 at the top, Episode 2 as a to-many item of a show.
        NestedCase{"ToManyItem", "Episode",
                   core::Array{record("Episode", 1),
                               record("Show", 5, {{"episodes", core::Array{record("Episode", 2)}}})},
                   2},
        // Show 1 at the top, Show 2 as the to-one owner of an episode.
        NestedCase{"ToOneOwner", "Show",
                   core::Array{record("Show", 1), record("Episode", 9, {{"show", record("Show", 2)}})}, 2},
        // Deeper: the host of a show that an episode belongs to; Host 3 is new.
        NestedCase{"TwoLevelsDown", "Host",
                   core::Array{record("Host", 3),
                               record("Episode", 9, {{"show", record("Show", 4, {{"host", record("Host", 2)}})}})},
                   3}),
    [](const testing::TestParamInfo<NestedCase>& param) { return std::string(param.param.name); });

}  // namespace
