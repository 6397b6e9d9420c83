#pragma once
// media::NowPlayingInfoCenter: what is playing now, for the system's media
// controls (the lock screen on the phone; the desktop's media controls will
// read it from here). It keeps the information it was last given, as one
// dictionary under the keys below; `nowPlayingInfo` is observable, so the
// desktop integration can follow it.
//
//   media::NowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(core::Dictionary{
//       {media::NowPlayingInfoCenter::TitleKey, "Morning Show"},
//       {media::NowPlayingInfoCenter::ArtistKey, "Kestrel Radio"}});

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"
#include "platform/core/objects/Value.h"

namespace media {

class NowPlayingInfoCenter : public core::Object, public core::Singleton<NowPlayingInfoCenter> {
    CORE_OBJECT(NowPlayingInfoCenter)
public:
    static constexpr const char* TitleKey = "media.NowPlayingTitle";
    static constexpr const char* ArtistKey = "media.NowPlayingArtist";
    static constexpr const char* AlbumTitleKey = "media.NowPlayingAlbumTitle";
    // The artwork: the image value as it was given.
    static constexpr const char* ArtworkKey = "media.NowPlayingArtwork";

    static const core::Ref<NowPlayingInfoCenter>& defaultCenter() { return Singleton::sharedInstance(); }

    // Observable as "nowPlayingInfo". Empty when nothing was set.
    const core::Dictionary& nowPlayingInfo() const noexcept { return info_; }
    // Replaces the whole information.
    void setNowPlayingInfo(core::Dictionary info);

private:
    friend class core::Singleton<NowPlayingInfoCenter>;
    NowPlayingInfoCenter() = default;

    core::Dictionary info_;
};

}  // namespace media
