// SortDescriptor::sortValues against a stable sort that compares by looking
// the keys up each time: the same order for every arrangement the array
// controllers hand it (shuffled, already in order, in order but for one
// object moved anywhere, in order but for two), with ties, missing keys and
// nulls, by one key path or two of different directions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/store/SortDescriptor.h"

namespace {

// Dictionaries {"n": position, "a": few distinct texts or absent or null,
// "b": {"c": a small number}} so that ties are common.
std::vector<core::Value> makeObjects(std::size_t count, std::mt19937& random) {
    std::vector<core::Value> objects;
    for (std::size_t i = 0; i < count; ++i) {
        core::Dictionary object;
        object.set("n", core::Value(static_cast<std::int64_t>(i)));
        switch (random() % 6) {
            case 0:
                break;  // no "a"
            case 1:
                object.set("a", core::Value::null());
                break;
            default:
                object.set("a", core::Value(std::string(1, static_cast<char>('a' + random() % 4))));
        }
        core::Dictionary inner;
        inner.set("c", core::Value(static_cast<std::int64_t>(random() % 3)));
        object.set("b", core::Value(inner));
        objects.emplace_back(object);
    }
    return objects;
}

std::vector<core::Value> referenceSort(std::vector<core::Value> objects,
                                       const std::vector<store::SortDescriptor>& sorts) {
    std::stable_sort(objects.begin(), objects.end(), [&](const core::Value& x, const core::Value& y) {
        return store::SortDescriptor::compareObjects(sorts, x, y) < 0;
    });
    return objects;
}

std::vector<std::int64_t> positions(const std::vector<core::Value>& objects) {
    std::vector<std::int64_t> out;
    for (const auto& o : objects) out.push_back(o.dictionary().get("n").integerValue());
    return out;
}

struct SortValuesCase {
    const char* name;
    std::vector<store::SortDescriptor> sorts;
};

class SortValues : public ::testing::TestWithParam<SortValuesCase> {};

TEST_P(SortValues, GivesTheStableOrderForEveryArrangement) {
    const auto& sorts = GetParam().sorts;
    std::mt19937 random(28);
    for (std::size_t count : {0u, 1u, 2u, 3u, 17u, 200u}) {
        for (int round = 0; round < 20; ++round) {
            auto objects = makeObjects(count, random);
            std::shuffle(objects.begin(), objects.end(), random);
            auto sorted = referenceSort(objects, sorts);
            std::vector<std::vector<core::Value>> arrangements = {objects, sorted};
            for (int moves = 1; moves <= 2 && count > 1; ++moves) {
                auto arrangement = sorted;
                for (int m = 0; m < moves; ++m) {
                    std::size_t from = random() % count, to = random() % count;
                    core::Value moved = arrangement[from];
                    arrangement.erase(arrangement.begin() + static_cast<long>(from));
                    arrangement.insert(arrangement.begin() + static_cast<long>(to), moved);
                }
                arrangements.push_back(arrangement);
            }
            for (const auto& arrangement : arrangements) {
                auto ours = arrangement;
                store::SortDescriptor::sortValues(ours, sorts);
                ASSERT_EQ(positions(ours), positions(referenceSort(arrangement, sorts)))
                    << count << " objects, round " << round;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SortValues,
                         ::testing::Values(SortValuesCase{"OneKey", {{"a"}}},
                                           SortValuesCase{"OneKeyDescending", {{"a", false}}},
                                           SortValuesCase{"KeyPathThenKey", {{"b.c"}, {"a", false}}},
                                           SortValuesCase{"MissingKeyPath", {{"b.missing"}, {"a"}}}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
