// The JSON reader's rules for one place of its objects: when it stops
// remembering a text that keeps changing and when it takes texts again, and
// when it stops looking small objects up and when it looks again.
#include <gtest/gtest.h>

#include "platform/core/formats/JSONPlacePolicy.h"

namespace {

using core::JSON::PlacePolicy;

// The items (1 for the first) at which a place whose text changes at every
// item takes the new text, over `items` items.
std::vector<std::uint32_t> textsTaken(PlacePolicy& policy, std::uint32_t items) {
    std::vector<std::uint32_t> taken;
    for (std::uint32_t item = 1; item <= items; ++item)
        if (policy.shouldRememberChangedText()) taken.push_back(item);
    return taken;
}

TEST(JSONPlacePolicy, AChangingTextIsTakenEightTimesThenAtOneItemIn256UntilItRepeats) {
    PlacePolicy policy;
    EXPECT_EQ(textsTaken(policy, 600), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 256, 512}));
    policy.textRepeated();
    EXPECT_EQ(textsTaken(policy, 9), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}))
        << "a repeat takes texts again at once";
}

// Small objects: looked up for the first 32, then only while one in eight
// is found; else at one item in 256, where a find starts the trial again.
TEST(JSONPlacePolicy, ObjectsAreLookedUpWhileOneInEightIsFound) {
    PlacePolicy found;  // one in eight found: always looked up
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(found.shouldLookUpObject()) << i;
        found.objectLookedUp(i % PlacePolicy::FoundOneIn == 0);
    }

    PlacePolicy unique;  // never found
    std::vector<int> looked;
    for (int i = 0; i < 600; ++i) {
        if (!unique.shouldLookUpObject()) continue;
        looked.push_back(i);
        unique.objectLookedUp(false);
    }
    ASSERT_EQ(looked.size(), PlacePolicy::ObjectTrial + 2);
    EXPECT_EQ(looked[PlacePolicy::ObjectTrial - 1], 31);
    EXPECT_EQ(looked[PlacePolicy::ObjectTrial], 32 + 255) << "the 256th object built without a lookup";
    EXPECT_EQ(looked[PlacePolicy::ObjectTrial + 1], 32 + 511);

    // A find at such a look starts the trial again.
    while (!unique.shouldLookUpObject()) {}
    unique.objectLookedUp(true);
    for (std::uint32_t i = 0; i < PlacePolicy::ObjectTrial; ++i) {
        ASSERT_TRUE(unique.shouldLookUpObject()) << i;
        unique.objectLookedUp(false);
    }
    EXPECT_FALSE(unique.shouldLookUpObject());
}

}  // namespace
