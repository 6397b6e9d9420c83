#pragma once
// media::NowPlayingInfoCenter: what is playing now, for the system's media
// controls (the lock screen on the phone; the desktop's media controls will
// read it from here). It keeps the information it was last given, as one
// dictionary under the keys below; `nowPlayingInfo` is observable, so the
// desktop integration (MPRISService) can follow it. The application also
// reports here whether it plays (`playbackState`, observable) and the
// player of a recording that plays (`player`, observable; none for a live
// stream): the desktop's controls read its position and length, and seek it;
// and whether it is a live stream (`liveStream`, observable), which is
// stopped, never paused. The desktop's controls also set the application's volume here (`volume`,
// observable), which the application gives to the player that plays.
//
//   media::NowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(core::Dictionary{
//       {media::NowPlayingInfoCenter::TitleKey, "Morning Show"},
//       {media::NowPlayingInfoCenter::ArtistKey, "Kestrel Radio"}});

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"
#include "platform/core/objects/Value.h"
#include "platform/media/AudioPlayer.h"

namespace media {

class NowPlayingInfoCenter : public core::Object, public core::Singleton<NowPlayingInfoCenter> {
    CORE_OBJECT(NowPlayingInfoCenter)
public:
    static constexpr const char* TitleKey = "media.NowPlayingTitle";
    static constexpr const char* ArtistKey = "media.NowPlayingArtist";
    static constexpr const char* AlbumTitleKey = "media.NowPlayingAlbumTitle";
    // The artwork: the image value as it was given.
    static constexpr const char* ArtworkKey = "media.NowPlayingArtwork";
    // The artwork's address (a text URL), for controls that load it themselves.
    static constexpr const char* ArtworkURLKey = "media.NowPlayingArtworkURL";
    // The length of what plays, in seconds (a number); absent for a live stream.
    static constexpr const char* PlaybackDurationKey = "media.NowPlayingPlaybackDuration";

    enum class PlaybackState : int { Stopped = 0, Playing = 1, Paused = 2 };

    static const core::Ref<NowPlayingInfoCenter>& defaultCenter() { return Singleton::sharedInstance(); }

    // Observable as "nowPlayingInfo". Empty when nothing was set.
    const core::Dictionary& nowPlayingInfo() const noexcept { return info_; }
    // Replaces the whole information.
    void setNowPlayingInfo(core::Dictionary info);
    // Observable as "playbackState"; stopped until the application says otherwise.
    PlaybackState playbackState() const noexcept { return playbackState_; }
    void setPlaybackState(PlaybackState state);
    // Observable as "player": the player of the recording that plays now;
    // none for a live stream or when nothing plays.
    const core::Ref<AudioPlayer>& player() const noexcept { return player_; }
    void setPlayer(core::Ref<AudioPlayer> player);
    // Observable as "liveStream": whether what plays (or was last prepared)
    // is a live stream, which is never paused, only stopped. False at first.
    bool isLiveStream() const noexcept { return liveStream_; }
    void setLiveStream(bool liveStream);
    // Observable as "volume": the application's volume, 0 (silent) to 1 (the
    // media as it is), 1 at first; a value outside is brought inside.
    double volume() const noexcept { return volume_; }
    void setVolume(double volume);

private:
    friend class core::Singleton<NowPlayingInfoCenter>;
    NowPlayingInfoCenter() = default;

    core::Dictionary info_;
    PlaybackState playbackState_ = PlaybackState::Stopped;
    core::Ref<AudioPlayer> player_;
    double volume_ = 1;
    bool liveStream_ = false;
};

}  // namespace media
