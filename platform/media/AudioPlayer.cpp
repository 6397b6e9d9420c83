#include "platform/media/AudioPlayer.h"

#include "platform/core/objects/NotificationCenter.h"
#include "platform/media/PlaybinAudioPlayer.h"

namespace media {

CORE_DEFINE_CLASS(AudioPlayer, core::Object, [](core::ClassBuilder<AudioPlayer>& c) {
    c.property("status", "NSInteger", [](const core::Object& o) {
        return core::Value(static_cast<int>(static_cast<const AudioPlayer&>(o).status()));
    });
})

core::Ref<AudioPlayer> AudioPlayer::playerWithURL(const core::URL& url) { return PlaybinAudioPlayer::create(url); }

AudioPlayer::AudioPlayer(core::URL url) : url_(std::move(url)) {}

AudioPlayer::~AudioPlayer() = default;

void AudioPlayer::drop() {
    if (dropped_) return;
    dropped_ = true;
    dropPlayback();
}

void AudioPlayer::reportReadyToPlay() {
    if (dropped_ || status_ != AudioPlayerStatus::Unknown) return;
    setStatus(AudioPlayerStatus::ReadyToPlay);
}

void AudioPlayer::reportFailure(core::ErrorPtr error) {
    if (dropped_ || status_ == AudioPlayerStatus::Failed) return;
    error_ = std::move(error);
    setStatus(AudioPlayerStatus::Failed);
}

void AudioPlayer::reportDidPlayToEnd() {
    if (dropped_ || status_ == AudioPlayerStatus::Failed) return;
    core::NotificationCenter::defaultCenter().post(DidPlayToEndTimeNotification, this);
}

void AudioPlayer::reportDidSeek() {
    if (dropped_ || status_ == AudioPlayerStatus::Failed) return;
    core::NotificationCenter::defaultCenter().post(DidSeekNotification, this);
}

void AudioPlayer::setStatus(AudioPlayerStatus status) { setProperty("status", status_, status); }

}  // namespace media
