#pragma once
// KRScreenDependencies: what a radio screen works with, handed to it where
// it is made (the application, a screen opening another, a scenario, a
// test): the radio player controller it shows and drives, the client its
// lists are read through, and for the podcast player the podcasts' player
// and the audio controller under both. A screen passes its own on to the
// screens it opens; no screen reaches for the shared controllers itself.
//
//   auto panel = KRSideViewPanelController::create(dependencies);      // the application's
//   auto list = KRShowsListViewController::create(dependencies_);      // from a screen
//
// An empty client stands for the environment's host. Every screen needs the
// radio player controller (the footer player plays through it).

#include "platform/core/objects/Object.h"

class KRAudioController;
class KRClient;
class KRPodcastPlayerController;
class KRRadioPlayerController;

struct KRScreenDependencies {
    core::Ref<KRRadioPlayerController> radioPlayerController{};
    core::Ref<KRClient> client{};
    // The podcasts' player and the one audio player under both (the
    // podcast player's screen).
    core::Ref<KRPodcastPlayerController> podcastPlayerController{};
    core::Ref<KRAudioController> audioController{};

    // These, once checked to hold the radio player controller (a screen
    // made without one is a programming error, stopped here with a message).
    const KRScreenDependencies& checked() const;
};
