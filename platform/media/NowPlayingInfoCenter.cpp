#include "platform/media/NowPlayingInfoCenter.h"

#include "platform/core/diagnostics/Log.h"

namespace media {

CORE_DEFINE_CLASS(NowPlayingInfoCenter, core::Object, [](core::ClassBuilder<NowPlayingInfoCenter>& c) {
    c.property("nowPlayingInfo", "NSDictionary", [](const core::Object& o) {
        return core::Value(static_cast<const NowPlayingInfoCenter&>(o).nowPlayingInfo());
    });
})

void NowPlayingInfoCenter::setNowPlayingInfo(core::Dictionary info) {
    CORE_LOG("now playing: %@", core::Value(info));
    setProperty("nowPlayingInfo", info_, std::move(info));
}

}  // namespace media
