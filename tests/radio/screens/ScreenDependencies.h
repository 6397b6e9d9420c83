#pragma once
// The program's shared players as what a radio screen is handed, for a
// test that makes a screen itself and drives the shared players (the
// scenarios hand the same unless a test gives its own parts).

#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/screens/base/KRScreenDependencies.h"

namespace radiotest {

inline KRScreenDependencies sharedPlayers() {
    return {.radioPlayerController = KRRadioPlayerController::sharedInstance(),
            .podcastPlayerController = KRPodcastPlayerController::sharedInstance(),
            .audioController = KRAudioController::sharedInstance()};
}

}  // namespace radiotest
