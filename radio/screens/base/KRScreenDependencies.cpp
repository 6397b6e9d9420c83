#include "radio/screens/base/KRScreenDependencies.h"

#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"

KRScreenDependencies KRScreenDependencies::shared() { return KRScreenDependencies{}.resolved(); }

KRScreenDependencies KRScreenDependencies::resolved() const {
    KRScreenDependencies full = *this;
    if (!full.radioPlayerController) full.radioPlayerController = KRRadioPlayerController::sharedInstance();
    if (!full.podcastPlayerController) full.podcastPlayerController = KRPodcastPlayerController::sharedInstance();
    if (!full.audioController) full.audioController = KRAudioController::sharedInstance();
    return full;
}
