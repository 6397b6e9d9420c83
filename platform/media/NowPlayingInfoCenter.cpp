/*
 * Registers the center's observable properties with the object system and implements their
 * setters, each passing the new value to setProperty under the property's name.
 */
#include "platform/media/NowPlayingInfoCenter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/diagnostics/Log.h"

namespace media {

// Only volume and liveStream are registered with setters; playbackState is exposed as its int
// value (Stopped 0, Playing 1, Paused 2).
CORE_DEFINE_CLASS(NowPlayingInfoCenter, core::Object, [](core::ClassBuilder<NowPlayingInfoCenter>& c) {
    c.property("nowPlayingInfo", "NSDictionary", [](const core::Object& o) {
        return core::Value(static_cast<const NowPlayingInfoCenter&>(o).nowPlayingInfo());
    });
    c.property("playbackState", "NSInteger", [](const core::Object& o) {
        return core::Value(static_cast<int>(static_cast<const NowPlayingInfoCenter&>(o).playbackState()));
    });
    c.property("player", "AudioPlayer", [](const core::Object& o) {
        return core::Value(
            std::static_pointer_cast<core::Object>(static_cast<const NowPlayingInfoCenter&>(o).player()));
    });
    c.property("volume", &NowPlayingInfoCenter::volume, &NowPlayingInfoCenter::setVolume);
    c.property("liveStream", &NowPlayingInfoCenter::isLiveStream, &NowPlayingInfoCenter::setLiveStream);
})

void NowPlayingInfoCenter::setNowPlayingInfo(core::Dictionary info) {
    // There is no equality check here: every call logs and goes through setProperty, even with the
    // same dictionary.
    CORE_LOG("now playing: %@", core::Value(info));
    setProperty("nowPlayingInfo", info_, std::move(info));
}

void NowPlayingInfoCenter::setPlaybackState(PlaybackState state) {
    // An unchanged state returns early, so nothing goes through setProperty.
    if (state == playbackState_) return;
    setProperty("playbackState", playbackState_, state);
}

}  // namespace media

namespace media {

void NowPlayingInfoCenter::setPlayer(core::Ref<AudioPlayer> player) {
    if (player == player_) return;
    setProperty("player", player_, std::move(player));
}

}  // namespace media

namespace media {

void NowPlayingInfoCenter::setVolume(double volume) {
    // A value that is not finite becomes 1, and others are clamped: 1.5 becomes 1, -0.2 becomes 0;
    // the check below then skips a value already held.
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0;
    if (volume == volume_) return;
    setProperty("volume", volume_, volume);
}

}  // namespace media

namespace media {

void NowPlayingInfoCenter::setLiveStream(bool liveStream) {
    if (liveStream == liveStream_) return;
    setProperty("liveStream", liveStream_, liveStream);
}

}  // namespace media
