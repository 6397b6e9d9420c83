#pragma once
// For tests only: the shared radio player (KRRadioPlayerController::
// sharedInstance()) stops and is let go of; the next sharedInstance() makes
// a fresh one over the same audio controller and podcast player, so that no
// test reads through another test's store.

void KRRadioPlayerControllerResetSharedInstanceForTesting();
