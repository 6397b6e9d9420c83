#pragma once
// media::MPRISService: the desktop's media controls and lock screen. It
// publishes `org.mpris.MediaPlayer2` and `org.mpris.MediaPlayer2.Player` at
// /org/mpris/MediaPlayer2 on the session bus under the name
// "org.mpris.MediaPlayer2.kestrel" (identity "Kestrel Radio"), over GDBus on
// the GLib default main context (so every call arrives on the main run loop).
//
// What it shows follows media::NowPlayingInfoCenter: Metadata from the
// now-playing information (xesam:title, xesam:artist, xesam:album,
// mpris:artUrl, mpris:length where known) and PlaybackStatus from its
// playbackState. Play, Pause, Stop and PlayPause from the desktop become the
// remote-control events 100 to 103, handed to the callback the application
// installs (which sends them through ui::Application to the first
// responder); this layer knows nothing of the toolkit.
//
//   auto mpris = media::MPRISService::create();
//   mpris->setRemoteControlHandler([](int subtype) {
//       ui::Application::sharedApplication()->sendRemoteControlEvent(ui::EventSubtype(subtype));
//   });
//   mpris->start();   // no session bus: one log line, answers false
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

namespace media {

class MPRISService : public core::Object {
    CORE_OBJECT(MPRISService)
public:
    static constexpr const char* BusName = "org.mpris.MediaPlayer2.kestrel";
    static constexpr const char* Identity = "Kestrel Radio";
    // The remote-control events, as the toolkit numbers them.
    enum RemoteControl : int {
        RemoteControlPlay = 100,
        RemoteControlPause = 101,
        RemoteControlStop = 102,
        RemoteControlTogglePlayPause = 103,
    };
    using RemoteControlHandler = std::function<void(int subtype)>;

    static core::Ref<MPRISService> create();
    MPRISService();
    ~MPRISService() override;

    void setRemoteControlHandler(RemoteControlHandler handler) { handler_ = std::move(handler); }

    // Connects to the session bus (or to the bus at `busAddress`, given by
    // tests that start their own), registers the two interfaces and asks for
    // the bus name. Answers whether the interfaces are registered; without a
    // bus it logs one line and answers false. The name arrives on a later
    // turn of the run loop (ownsBusName).
    bool start(const std::string& busAddress = {});
    // Leaves the bus: the name is released and the interfaces removed.
    void stop();
    bool isPublished() const;
    bool ownsBusName() const;

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    RemoteControlHandler handler_;
    bool observing_ = false;
};

}  // namespace media
