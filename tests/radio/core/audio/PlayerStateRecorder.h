#pragma once
// Records the values that a player controller's observable "state" takes, in
// order, through key-value observation. A value set again without a change
// is recorded once, so a test reads the course the screens would show.
//
//   auto states = PlayerStateRecorder::observing(*player);
//   ...
//   EXPECT_EQ(states->states, (std::vector<std::int64_t>{3, 0, 1, 2}));

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/objects/Object.h"

class PlayerStateRecorder : public core::Object {
public:
    static core::Ref<PlayerStateRecorder> observing(core::Object& player) {
        auto recorder = std::make_shared<PlayerStateRecorder>();
        player.addObserver(*recorder, "state", core::ObservingOptionNew);
        return recorder;
    }

    void observeValueForKeyPath(std::string_view, core::Object&, const core::Change& change,
                                core::ObservationContext) override {
        std::int64_t state = change.newValue.integerValue();
        if (states.empty() || states.back() != state) states.push_back(state);
    }

    std::vector<std::int64_t> states;
};
