#pragma once
// media::MPRISService: the desktop's media controls and lock screen. It
// publishes `org.mpris.MediaPlayer2` and `org.mpris.MediaPlayer2.Player` at
// /org/mpris/MediaPlayer2 on the session bus, as the MPRIS standard
// (freedesktop.org) writes them (names, types, access, EmitsChangedSignal
// annotations), under the application's own name "org.mpris.MediaPlayer2.<name>" (the radio:
// "org.mpris.MediaPlayer2.kestrel-radio", with its identity and desktop
// entry), over GDBus on the GLib default main context (so every call
// arrives on the main run loop).
//
// What it shows follows media::NowPlayingInfoCenter: Metadata from the
// now-playing information (xesam:title, xesam:artist, xesam:album,
// mpris:artUrl, mpris:length where known; the length of the center's player
// when the information gives none) and PlaybackStatus from its
// playbackState (announced once a new state has held for
// StatusSettleDelay, and only when it differs from the status announced
// before: a state that flickers and comes back sends no signal). A player that has a length (a recording, not a live
// stream) can be sought: CanSeek is true, Position is its time, Seek and
// SetPosition move it, and every seek that reaches its position, whoever
// asked for it, is announced with Seeked. Play, Pause, Stop and PlayPause
// from the desktop become the remote-control events 100 to 103, handed to
// the callback the application installs (which sends them through
// ui::Application to the first responder); Raise calls the raise callback
// (CanRaise is true once one is set). Volume and Rate can be set: the
// volume becomes the now-playing center's (which the application gives to
// its player) and is announced; a rate between MinimumRate and MaximumRate
// (both 1) is accepted, 0 acts as Pause, any other is ignored. This layer
// knows nothing of the toolkit.
//
//   auto mpris = media::MPRISService::create({.name = "kestrel-radio", .identity = "Kestrel Radio",
//                                             .desktopEntry = "kestrel-radio"});
//   mpris->setRemoteControlHandler([](int subtype) {
//       ui::Application::sharedApplication()->sendRemoteControlEvent(ui::EventSubtype(subtype));
//   });
//   mpris->setRaiseHandler([&] { host.present(); });
//   mpris->start();   // no session bus: one log line, answers false
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/threads/ThreadChecker.h"

namespace media {

class MPRISService : public core::Object {
    CORE_OBJECT(MPRISService)
public:
    // The application the service speaks for. Two applications never share
    // a name: each has its own bus name.
    struct Application {
        // The last part of the bus name: "org.mpris.MediaPlayer2.<name>".
        std::string name;
        // Identity: the name a person reads ("Kestrel Radio").
        std::string identity;
        // DesktopEntry: the desktop entry's name without ".desktop"; none
        // leaves the optional property out.
        std::string desktopEntry;
    };
    static constexpr const char* BusNamePrefix = "org.mpris.MediaPlayer2.";
    // The remote-control events, as the toolkit numbers them.
    enum RemoteControl : int {
        RemoteControlPlay = 100,
        RemoteControlPause = 101,
        RemoteControlStop = 102,
        RemoteControlTogglePlayPause = 103,
    };
    using RemoteControlHandler = std::function<void(int subtype)>;
    using RaiseHandler = std::function<void()>;

    static core::Ref<MPRISService> create(Application application);
    explicit MPRISService(Application application);
    ~MPRISService() override;

    const Application& application() const noexcept { return application_; }
    // "org.mpris.MediaPlayer2.<name>".
    std::string busName() const { return BusNamePrefix + application_.name; }

    void setRemoteControlHandler(RemoteControlHandler handler);
    // Brings the application's window to the front; none: CanRaise is false.
    void setRaiseHandler(RaiseHandler handler);

    // Connects to the session bus (or to the bus at `busAddress`, given by
    // tests that start their own), registers the two interfaces and asks for
    // the bus name. Answers whether the interfaces are registered; without a
    // bus it logs one line and answers false. The session bus is the one of
    // $DBUS_SESSION_BUS_ADDRESS or $XDG_RUNTIME_DIR/bus; none is started when
    // neither is there. The name arrives on a later
    // turn of the run loop (ownsBusName).
    bool start(const std::string& busAddress = {});
    // Leaves the bus: the name is released and the interfaces removed.
    void stop();
    bool isPublished() const;
    bool ownsBusName() const;

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

    // How long a new playback state must hold before PlaybackStatus
    // announces it, in seconds of the run loop's clock.
    static constexpr double StatusSettleDelay = 0.25;

    struct Impl;

private:
    // Follows the center's player: its status (the length and whether it
    // can be sought come with readiness) and its seeks.
    void followPlayer();
    // Announces PlaybackStatus when it differs from the status last announced.
    void announcePlaybackStatus();

    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
    const Application application_;
    std::unique_ptr<Impl> impl_;
    RemoteControlHandler handler_;
    RaiseHandler raiseHandler_;
    bool observing_ = false;
};

}  // namespace media
