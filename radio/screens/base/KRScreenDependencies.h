#pragma once
// KRScreenDependencies: what a radio screen works with, handed to it where
// it is made (the shell, a screen opening another, a scenario): the radio
// player controller it shows and drives, and the client its lists are read
// through. A screen passes its own on to the screens it opens.
//
//   auto home = KRHomeViewController::create(KRScreenDependencies::shared());
//   auto list = KRShowsListViewController::create(dependencies());   // from a screen
//
// An empty member stands for the program's own: the shared controllers,
// the environment's host.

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

    // The program's own: the shared controllers, the environment's host (no
    // client of its own).
    static KRScreenDependencies shared();
    // These, the shared controllers in place of empty ones.
    KRScreenDependencies resolved() const;
};
