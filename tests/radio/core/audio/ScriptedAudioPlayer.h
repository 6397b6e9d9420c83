#pragma once
// A media::AudioPlayer that a test drives by hand: it reports ready, failed,
// a wait for data or the end of its item when told to, and counts the play
// and pause calls it gets. Give it to a KRAudioController through setPlayerFactory.

#include <optional>
#include <utility>
#include <vector>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/media/AudioPlayer.h"
#include "radio/core/audio/KRAudioController.h"

class ScriptedAudioPlayer : public media::AudioPlayer {
public:
    explicit ScriptedAudioPlayer(core::URL url) : AudioPlayer(std::move(url)) {}

    void play() override { ++plays; }
    void pause() override { ++pauses; }
    double currentTime() const override { return 0; }
    std::optional<double> duration() const override { return length; }
    void seekToTime(double, std::function<void(bool)> completion) override {
        if (completion) completion(false);
    }

    void becomeReady() { reportReadyToPlay(); }
    void fail(core::ErrorPtr error) { reportFailure(std::move(error)); }
    void reachEnd() { reportDidPlayToEnd(); }
    // Its playback waits for the network's data, or plays on.
    void waitForData(bool waiting) { reportWaitingForData(waiting); }
    // The end-of-item notification even after drop(): what a player would
    // still send to a controller that forgot to stop listening to it.
    void postEndRegardless() { core::NotificationCenter::defaultCenter().post(DidPlayToEndTimeNotification, this); }

    int plays = 0;
    int pauses = 0;
    // The item's length: none, as a live stream's, unless a test gives one.
    std::optional<double> length;
};

// Makes `controller` prepare scripted players, collected in `players` (the
// newest last) for the test to drive.
inline void useScriptedPlayers(KRAudioController& controller, std::vector<core::Ref<ScriptedAudioPlayer>>& players) {
    controller.setPlayerFactory(
        [&players](const core::URL& url) { return players.emplace_back(std::make_shared<ScriptedAudioPlayer>(url)); });
}
