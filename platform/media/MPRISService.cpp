/*
 * Publishes the now-playing center's state over D-Bus as an MPRIS player and turns the desktop's
 * calls into remote-control events for the application. start connects to a bus, registers the
 * root and player interfaces on one object path with one vtable, claims the bus name and begins
 * observing the center. From then on each change the center reports becomes a PropertiesChanged
 * signal, a change of playback status only once it has held for StatusSettleDelay. The service
 * also follows the center's current player, for its readiness and its seeks. Property reads are
 * answered live from the center. stop and destruction unpublish in the same order: name,
 * registrations, connection.
 */
#include "platform/media/MPRISService.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/core/diagnostics/Log.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/media/NowPlayingInfoCenter.h"

namespace media {

CORE_DEFINE_CLASS(media::MPRISService, core::Object)

namespace {

constexpr const char* ObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* RootInterface = "org.mpris.MediaPlayer2";
constexpr const char* PlayerInterface = "org.mpris.MediaPlayer2.Player";
// Only the addresses of these two matter: they tell the center's observations apart from the
// followed player's status observation in observeValueForKeyPath.
const char ObservingContext = 0;
const char PlayerStatusContext = 1;
// The track id the standard reserves for "no track", given whenever the now-playing information is
// empty.
constexpr const char* NoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// The name under which a change of PlaybackStatus waits to be announced.
constexpr const char* AnnounceStatusAction = "announcePlaybackStatus";

// The two interfaces as the MPRIS standard (freedesktop.org) writes them: the members
// this player has (the optional Fullscreen, CanSetFullscreen, LoopStatus
// and Shuffle are left out; DesktopEntry, optional too, is added when the
// application has one), with their types, access and the standard's
// EmitsChangedSignal annotations (Position changes without a signal, the
// Seeked signal tells of jumps; CanControl is never announced).
constexpr const char* RootInterfaceXML = R"(
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>)";
// Inserted after the Identity property, with DesktopEntryXML between the two pieces when the
// application has one.
constexpr const char* RootInterfaceEndXML = R"(
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>)";
constexpr const char* DesktopEntryXML = R"(
    <property name="DesktopEntry" type="s" access="read"/>)";
constexpr const char* PlayerInterfaceXML = R"(
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read">
      <annotation name="org.freedesktop.DBus.Property.EmitsChangedSignal" value="false"/>
    </property>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read">
      <annotation name="org.freedesktop.DBus.Property.EmitsChangedSignal" value="false"/>
    </property>
  </interface>)";

// The only rate this player plays at: MinimumRate and MaximumRate.
constexpr double PlaybackRate = 1.0;

// Builds the XML that start parses once into nodeInfo. Its interfaces stay in this order, root
// first, player second, because start picks them by index as interfaces[0] and interfaces[1].
std::string introspectionXML(const MPRISService::Application& application) {
    return std::string("<node>") + RootInterfaceXML + (application.desktopEntry.empty() ? "" : DesktopEntryXML) +
           RootInterfaceEndXML + PlayerInterfaceXML + "\n</node>";
}

// Falls through to "Stopped" for the Stopped state and for any value the switch does not name.
const char* playbackStatusName() {
    switch (NowPlayingInfoCenter::defaultCenter()->playbackState()) {
        case NowPlayingInfoCenter::PlaybackState::Playing:
            return "Playing";
        case NowPlayingInfoCenter::PlaybackState::Paused:
            return "Paused";
        case NowPlayingInfoCenter::PlaybackState::Stopped:
            break;
    }
    return "Stopped";
}

// A live stream is stopped, never paused (the application stops it for a
// Pause): the desktop then offers Stop. Pause and PlayPause still reach the
// application, whose media keys send them whatever this says.
bool canPause() { return !NowPlayingInfoCenter::defaultCenter()->isLiveStream(); }

// The length of the center's player in seconds, when it has one (a live
// stream has none): only such a player can be sought.
std::optional<double> seekableLength() {
    // Playing a seekable player needs all of these: one exists, it has not been dropped, and it is
    // ReadyToPlay. A player that is still loading therefore reports CanSeek false.
    const core::Ref<AudioPlayer>& player = NowPlayingInfoCenter::defaultCenter()->player();
    if (!player || player->isDropped() || player->status() != AudioPlayerStatus::ReadyToPlay) return std::nullopt;
    std::optional<double> length = player->duration();
    // Rejects a missing, infinite or NaN duration, and also zero. A live stream without an end is
    // therefore never seekable.
    if (!length || !std::isfinite(*length) || *length <= 0) return std::nullopt;
    return length;
}

// Rounds to the nearest microsecond, so 245.3 s becomes 245300000 and 1.0000004 s becomes 1000000.
gint64 microseconds(double seconds) { return static_cast<gint64>(std::llround(seconds * 1e6)); }

// The position of the center's player, in microseconds; 0 for one that cannot be sought.
gint64 positionMicroseconds() {
    // The player is only dereferenced after seekableLength has confirmed that it exists and is
    // ready.
    if (!seekableLength()) return 0;
    double seconds = NowPlayingInfoCenter::defaultCenter()->player()->currentTime();
    // A NaN or negative current time reads as 0, never as a negative Position.
    return std::isfinite(seconds) && seconds > 0 ? microseconds(seconds) : 0;
}

// The id changes with each new piece of now-playing information, because trackNumber is bumped on
// each change. A SetPosition aimed at an earlier track then no longer matches. With trackNumber 3
// the path ends in /3.
std::string trackPath(unsigned long trackNumber) {
    if (NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo().size() == 0) return NoTrack;
    return "/org/kestrel/track/" + std::to_string(trackNumber);
}

// The Metadata dictionary (a floating a{sv}) of the now-playing information.
GVariant* metadataVariant(unsigned long trackNumber) {
    using Center = NowPlayingInfoCenter;
    // The info is read fresh on each call, so Metadata always reflects the center at the moment of
    // the read or the signal.
    const core::Dictionary& info = Center::defaultCenter()->nowPlayingInfo();
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    std::string trackID = trackPath(trackNumber);
    // mpris:trackid is the only entry that is always present, NoTrack when the info is empty.
    // Every other key is added only when its value exists.
    g_variant_builder_add(&builder, "{sv}", "mpris:trackid", g_variant_new_object_path(trackID.c_str()));
    // Treats a missing key, a non-string value and an empty string alike, so none of them produces
    // an empty xesam field.
    auto text = [&](const char* key) -> const std::string* {
        const core::Value& value = info[key];
        return value.isString() && !value.string().empty() ? &value.string() : nullptr;
    };
    if (auto title = text(Center::TitleKey))
        g_variant_builder_add(&builder, "{sv}", "xesam:title", g_variant_new_string(title->c_str()));
    if (auto artist = text(Center::ArtistKey)) {
        // xesam:artist is a list of strings by the standard, so the single artist becomes a
        // one-element strv.
        const char* artists[] = {artist->c_str(), nullptr};
        g_variant_builder_add(&builder, "{sv}", "xesam:artist", g_variant_new_strv(artists, 1));
    }
    if (auto album = text(Center::AlbumTitleKey))
        g_variant_builder_add(&builder, "{sv}", "xesam:album", g_variant_new_string(album->c_str()));
    // The artwork's address: given as such, or an artwork that is itself a URL text.
    const std::string* artURL = text(Center::ArtworkURLKey);
    if (!artURL) {
        const std::string* artwork = text(Center::ArtworkKey);
        // An artwork value without "://" is not treated as an address and yields no artUrl.
        if (artwork && artwork->find("://") != std::string::npos) artURL = artwork;
    }
    if (artURL) g_variant_builder_add(&builder, "{sv}", "mpris:artUrl", g_variant_new_string(artURL->c_str()));
    // The length given with the information, else the player's own; none
    // for a live stream, whose position stays 0: a desktop would draw a bar
    // that never moves (a programme's length is no length of the stream).
    std::optional<double> length;
    const core::Value& duration = info[Center::PlaybackDurationKey];
    if (Center::defaultCenter()->isLiveStream())
        length = std::nullopt;
    else if (duration.isNumber() && std::isfinite(duration.doubleValue()) && duration.doubleValue() > 0)
        length = duration.doubleValue();
    else if (info.size() != 0)
        length = seekableLength();
    if (length) g_variant_builder_add(&builder, "{sv}", "mpris:length", g_variant_new_int64(microseconds(*length)));
    // The result is floating; the builder or emitChange that receives it takes ownership.
    return g_variant_builder_end(&builder);
}

}  // namespace

// Holds the bus-side state of one service. The registrations and nameOwner are 0 while it is
// unpublished, and connection is then null. GDBus calls the static callbacks with this Impl as
// user data, and they reach the service through owner.
struct MPRISService::Impl {
    MPRISService* owner = nullptr;
    GDBusConnection* connection = nullptr;
    GDBusNodeInfo* nodeInfo = nullptr;
    guint rootRegistration = 0;
    guint playerRegistration = 0;
    guint nameOwner = 0;
    bool ownsName = false;
    // Counts now-playing changes from 0 and feeds trackPath. It keeps counting across stop and
    // start.
    unsigned long trackNumber = 0;
    // The PlaybackStatus last announced with PropertiesChanged.
    std::string announcedStatus;
    // The center's player this service follows, and its seek notice.
    core::Ref<AudioPlayer> player;
    // The token of the DidSeekNotification observer on the followed player. It is reset whenever
    // the player changes.
    core::NotificationCenter::Token seekToken;

    // Moves the center's player to `seconds`, when it can be sought and the
    // position lies within its length; Seeked follows once it is reached.
    static void seekTo(double seconds) {
        std::optional<double> length = seekableLength();
        // The negated comparison also rejects NaN. A target past the end is dropped rather than
        // clamped to the end.
        if (!length || !(seconds >= 0) || seconds > *length) return;
        NowPlayingInfoCenter::defaultCenter()->player()->seekToTime(seconds);
    }

    static void methodCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interfaceName,
                           const gchar* methodName, GVariant* parameters, GDBusMethodInvocation* invocation,
                           gpointer data) {
        // Every method on both interfaces arrives here; the interface name tells Raise and Quit
        // apart from the player's methods.
        auto* self = static_cast<Impl*>(data);
        std::string method = methodName;
        int subtype = 0;
        bool player = g_strcmp0(interfaceName, PlayerInterface) == 0;
        if (player) {
            if (method == "Play") subtype = RemoteControlPlay;
            if (method == "Pause") subtype = RemoteControlPause;
            if (method == "Stop") subtype = RemoteControlStop;
            if (method == "PlayPause") subtype = RemoteControlTogglePlayPause;
        }
        // Answer first, so the caller is not kept waiting on the application.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Holds a reference to the owning service until the call returns, so a handler that lets
        // go of the service cannot destroy it mid-call.
        auto keep = self->owner->ref();
        if (player && method == "Seek") {
            gint64 offset = 0;
            g_variant_get(parameters, "(x)", &offset);
            // Offset is relative and in microseconds. At 10 s, an offset of −15000000 lands at −5
            // s, is raised to 0, and the seek goes to the start. At 10 s of a 12 s track, +5000000
            // asks for 15 s, which seekTo ignores.
            if (seekableLength()) seekTo(std::max(0.0, (positionMicroseconds() + offset) / 1e6));
            return;
        }
        if (player && method == "SetPosition") {
            const gchar* track = nullptr;
            gint64 position = 0;
            // "&o" borrows the path from parameters without copying it. That is enough, since it
            // is only compared before returning.
            g_variant_get(parameters, "(&ox)", &track, &position);
            // A position for another track than the one shown is stale: ignored.
            if (trackPath(self->trackNumber) == track) seekTo(position / 1e6);
            return;
        }
        if (!player && method == "Raise") {
            if (self->owner->raiseHandler_) self->owner->raiseHandler_();
            return;
        }
        // The early return also covers any unknown method name, which has already received the
        // empty reply.
        if (subtype == 0) return;  // Quit, Next, Previous, OpenUri: nothing to do
        CORE_LOG("remote control %d from the media controls", subtype);
        if (self->owner->handler_) self->owner->handler_(subtype);
    }

    // Replies are computed at each read rather than cached. Every returned variant is floating,
    // and GDBus takes ownership of it.
    static GVariant* getProperty(GDBusConnection*, const gchar*, const gchar*, const gchar* interfaceName,
                                 const gchar* propertyName, GError** error, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        std::string name = propertyName;
        // Any interface other than the root one is answered as the player interface.
        if (g_strcmp0(interfaceName, RootInterface) == 0) {
            if (name == "CanQuit" || name == "HasTrackList") return g_variant_new_boolean(FALSE);
            if (name == "CanRaise") return g_variant_new_boolean(self->owner->raiseHandler_ != nullptr);
            if (name == "Identity") return g_variant_new_string(self->owner->application_.identity.c_str());
            if (name == "DesktopEntry") return g_variant_new_string(self->owner->application_.desktopEntry.c_str());
            // This player opens no URIs, so both lists are empty arrays.
            if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes") return g_variant_new_strv(nullptr, 0);
        } else {
            if (name == "PlaybackStatus") return g_variant_new_string(playbackStatusName());
            if (name == "Metadata") return metadataVariant(self->trackNumber);
            if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate")
                return g_variant_new_double(PlaybackRate);
            if (name == "Volume") return g_variant_new_double(NowPlayingInfoCenter::defaultCenter()->volume());
            // Position is never pushed by signal; clients read it here, and Seeked reports jumps.
            if (name == "Position") return g_variant_new_int64(positionMicroseconds());
            if (name == "CanSeek") return g_variant_new_boolean(seekableLength().has_value());
            if (name == "CanGoNext" || name == "CanGoPrevious") return g_variant_new_boolean(FALSE);
            if (name == "CanPause") return g_variant_new_boolean(canPause());
            if (name == "CanPlay" || name == "CanControl") return g_variant_new_boolean(TRUE);
        }
        // Reached by any name not listed above, including a player-only name asked of the root
        // interface.
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", propertyName);
        return nullptr;
    }

    // Volume and Rate, the two properties a client may set. A volume is the
    // center's (brought within 0 to 1), announced once the center has it; a
    // rate within MinimumRate..MaximumRate is the rate already played, 0
    // acts as Pause (as the standard asks), any other is ignored.
    static gboolean setProperty(GDBusConnection*, const gchar*, const gchar*, const gchar* interfaceName,
                                const gchar* propertyName, GVariant* value, GError** error, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        std::string name = propertyName;
        // Any write that is not a double on the player interface, whether to a read-only property
        // or Volume given another type, ends in PROPERTY_READ_ONLY.
        if (g_strcmp0(interfaceName, PlayerInterface) == 0 && g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) {
            double number = g_variant_get_double(value);
            auto keep = self->owner->ref();
            if (name == "Volume") {
                // A NaN or infinite volume is accepted without effect. Clients then see no error
                // and no change.
                if (std::isfinite(number)) NowPlayingInfoCenter::defaultCenter()->setVolume(number);
                return TRUE;
            }
            if (name == "Rate") {
                // Any non-zero rate, whether inside the range or outside it, is accepted and
                // changes nothing.
                if (number == 0.0) {
                    CORE_LOG("rate 0 from the media controls: pause");
                    if (self->owner->handler_) self->owner->handler_(RemoteControlPause);
                }
                return TRUE;
            }
        }
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "the property %s cannot be set",
                    propertyName);
        return FALSE;
    }

    // Sends PropertiesChanged for one property, with the empty list of invalidated properties. It
    // takes ownership of a floating value in both branches.
    void emitChange(const char* interface, const char* property, GVariant* value) {
        if (connection == nullptr || playerRegistration == 0) {
            // While unpublished, the floating value is sunk and released here so it does not leak.
            g_variant_unref(g_variant_ref_sink(value));
            return;
        }
        GVariantBuilder changed;
        g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&changed, "{sv}", property, value);
        // A null destination broadcasts the signal to every listener on the bus.
        g_dbus_connection_emit_signal(connection, nullptr, ObjectPath, "org.freedesktop.DBus.Properties",
                                      "PropertiesChanged", g_variant_new("(sa{sv}as)", interface, &changed, nullptr),
                                      nullptr);
    }
    void emitPlayerChange(const char* property, GVariant* value) { emitChange(PlayerInterface, property, value); }

    // What a change of the player, or of its readiness, changes: the
    // length in the metadata and whether it can be sought.
    void emitSeekingChange() {
        // Metadata is sent again because its mpris:length can come from the player's own duration.
        emitPlayerChange("Metadata", metadataVariant(trackNumber));
        emitPlayerChange("CanSeek", g_variant_new_boolean(seekableLength().has_value()));
    }

    void emitSeeked() {
        // A seek while unpublished is not announced. The Seeked signal carries the position read
        // at the moment of the notice.
        if (connection == nullptr || playerRegistration == 0) return;
        g_dbus_connection_emit_signal(connection, nullptr, ObjectPath, PlayerInterface, "Seeked",
                                      g_variant_new("(x)", positionMicroseconds()), nullptr);
    }

    // Runs in reverse order of start: the name is released first, then both objects are
    // unregistered. The flush sends the signals and replies already queued before the last
    // reference to the connection is dropped. It can run when only part of start succeeded, since
    // every step checks its own handle.
    void unpublish() {
        if (nameOwner != 0) g_bus_unown_name(nameOwner);
        nameOwner = 0;
        ownsName = false;
        if (connection != nullptr) {
            if (rootRegistration != 0) g_dbus_connection_unregister_object(connection, rootRegistration);
            if (playerRegistration != 0) g_dbus_connection_unregister_object(connection, playerRegistration);
            g_dbus_connection_flush_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        // Cleared even without a connection, so that isPublished reads false and start can publish
        // again.
        rootRegistration = playerRegistration = 0;
        connection = nullptr;
    }
};

core::Ref<MPRISService> MPRISService::create(Application application) {
    // The service lives in a shared_ptr, which owner->ref() in the callbacks relies on.
    return std::make_shared<MPRISService>(std::move(application));
}

MPRISService::MPRISService(Application application)
    : application_(std::move(application)), impl_(std::make_unique<Impl>()) {
    // A back pointer the D-Bus callbacks use to reach the handlers and the application
    // description. It stays valid because impl_ lives and dies with the service.
    impl_->owner = this;
}

MPRISService::~MPRISService() {
    // The center's observers exist only after a successful start, so only then are they removed.
    if (observing_) {
        NowPlayingInfoCenter::defaultCenter()->removeObserver(*this, "nowPlayingInfo", &ObservingContext);
        NowPlayingInfoCenter::defaultCenter()->removeObserver(*this, "playbackState", &ObservingContext);
        NowPlayingInfoCenter::defaultCenter()->removeObserver(*this, "player", &ObservingContext);
        NowPlayingInfoCenter::defaultCenter()->removeObserver(*this, "volume", &ObservingContext);
        NowPlayingInfoCenter::defaultCenter()->removeObserver(*this, "liveStream", &ObservingContext);
    }
    if (impl_->player) impl_->player->removeObserver(*this, "status", &PlayerStatusContext);
    // Removed before impl_ is destroyed, because the seek observer's closure captures the raw Impl
    // pointer.
    core::NotificationCenter::defaultCenter().removeObserver(impl_->seekToken);
    impl_->unpublish();
    // nodeInfo outlives unpublish; it is built on the first start and reused by later starts, then
    // released only here.
    if (impl_->nodeInfo != nullptr) g_dbus_node_info_unref(impl_->nodeInfo);
}

void MPRISService::setRemoteControlHandler(RemoteControlHandler handler) {
    CORE_CHECK_THREAD(threadChecker_);
    handler_ = std::move(handler);
}

void MPRISService::setRaiseHandler(RaiseHandler handler) {
    CORE_CHECK_THREAD(threadChecker_);
    bool could = raiseHandler_ != nullptr;
    raiseHandler_ = std::move(handler);
    // CanRaise is signalled only when a handler appears or disappears; replacing one handler with
    // another sends nothing. Like every emitChange, nothing is sent while unpublished.
    if (could != (raiseHandler_ != nullptr))
        impl_->emitChange(RootInterface, "CanRaise", g_variant_new_boolean(raiseHandler_ != nullptr));
}

bool MPRISService::isPublished() const {
    CORE_CHECK_THREAD(threadChecker_);
    // playerRegistration is set only after the root object is registered too, so a non-zero value
    // means both interfaces are live.
    return impl_->playerRegistration != 0;
}

// Set from the bus-name callbacks, which run after start returns. Right after start this can still
// read false.
bool MPRISService::ownsBusName() const {
    CORE_CHECK_THREAD(threadChecker_);
    return impl_->ownsName;
}

namespace {

// A session bus this process can reach without starting one: its address in
// the environment, or the per-user bus socket of the runtime folder.
bool sessionBusIsThere() {
    // A non-empty address is taken as reachable without any connection attempt. A wrong address
    // then fails later, in g_bus_get_sync.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat info {};
    std::string socket = std::string(runtime) + "/bus";
    // Only a socket counts: a plain file or a folder named bus does not.
    return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

bool MPRISService::start(const std::string& busAddress) {
    CORE_CHECK_THREAD(threadChecker_);
    // Calling start a second time while published changes nothing and reports success.
    if (isPublished()) return true;
    GError* error = nullptr;
    GDBusConnection* connection = nullptr;
    if (busAddress.empty()) {
        // Only a bus that is there: without one GIO would start a bus of its
        // own (dbus-launch), which no desktop's media controls listen to.
        if (!sessionBusIsThere()) {
            CORE_LOG("no session bus, the media controls are not published: no session bus address and no %s",
                     "$XDG_RUNTIME_DIR/bus");
            return false;
        }
        connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    } else {
        // A bus given by address needs the client handshake and the Hello of a message bus, as the
        // session bus gets from g_bus_get_sync.
        auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        connection = g_dbus_connection_new_for_address_sync(busAddress.c_str(), flags, nullptr, nullptr, &error);
    }
    if (connection == nullptr) {
        CORE_LOG("no session bus, the media controls are not published: %s",
                 error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        return false;
    }
    // Without this, the default of a shared bus connection would end the process when the bus
    // closes.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    if (impl_->nodeInfo == nullptr)
        impl_->nodeInfo = g_dbus_node_info_new_for_xml(introspectionXML(application_).c_str(), nullptr);
    // Static because GDBus keeps the pointer for as long as the objects stay registered. One table
    // serves both interfaces.
    static const GDBusInterfaceVTable vtable = {&Impl::methodCall, &Impl::getProperty, &Impl::setProperty, {}};
    impl_->connection = connection;
    // Both interfaces share ObjectPath and the same Impl as user data; neither registration has a
    // free function, since the Impl outlives them.
    impl_->rootRegistration = g_dbus_connection_register_object(connection, ObjectPath, impl_->nodeInfo->interfaces[0],
                                                                &vtable, impl_.get(), nullptr, &error);
    // The player interface is tried only if the root one succeeded. A failure at either step
    // leaves playerRegistration at 0 and goes to the cleanup below.
    if (impl_->rootRegistration != 0)
        impl_->playerRegistration = g_dbus_connection_register_object(
            connection, ObjectPath, impl_->nodeInfo->interfaces[1], &vtable, impl_.get(), nullptr, &error);
    if (impl_->playerRegistration == 0) {
        CORE_LOG("the media controls could not be registered on the bus: %s",
                 error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        impl_->unpublish();
        return false;
    }
    // Claimed without replacement flags, so if another process holds the name, the lost callback
    // runs. The objects stay registered on the connection either way.
    impl_->nameOwner = g_bus_own_name_on_connection(
        connection, busName().c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer data) { static_cast<Impl*>(data)->ownsName = true; },
        [](GDBusConnection*, const gchar* name, gpointer data) {
            // Another player of ours holds it, or the bus went away.
            CORE_LOG("the bus name %s is taken or lost", name);
            static_cast<Impl*>(data)->ownsName = false;
        },
        impl_.get(), nullptr);
    // The observers outlive stop, so a later start adds none twice. While unpublished, their
    // changes fall into emitChange's no-op branch.
    if (!observing_) {
        NowPlayingInfoCenter::defaultCenter()->addObserver(*this, "nowPlayingInfo", core::ObservingOptionNone,
                                                           &ObservingContext);
        NowPlayingInfoCenter::defaultCenter()->addObserver(*this, "playbackState", core::ObservingOptionNone,
                                                           &ObservingContext);
        NowPlayingInfoCenter::defaultCenter()->addObserver(*this, "player", core::ObservingOptionNone,
                                                           &ObservingContext);
        NowPlayingInfoCenter::defaultCenter()->addObserver(*this, "volume", core::ObservingOptionNone,
                                                           &ObservingContext);
        NowPlayingInfoCenter::defaultCenter()->addObserver(*this, "liveStream", core::ObservingOptionNone,
                                                           &ObservingContext);
        observing_ = true;
    }
    // What a client reads now is what it was last told.
    core::RunLoop::main().cancelPreviousPerformRequests(*this, AnnounceStatusAction, core::Value());
    impl_->announcedStatus = playbackStatusName();
    // Attaches to the center's current player, which may have changed while the service was
    // unpublished.
    followPlayer();
    return true;
}

void MPRISService::stop() {
    CORE_CHECK_THREAD(threadChecker_);
    // Cancelled first so that no announcement fires after unpublish and is lost in the no-op
    // branch.
    core::RunLoop::main().cancelPreviousPerformRequests(*this, AnnounceStatusAction, core::Value());
    impl_->unpublish();
}

void MPRISService::announcePlaybackStatus() {
    CORE_CHECK_THREAD(threadChecker_);
    const char* status = playbackStatusName();
    // Emits only on a real change, so a status that returns to its last announced value within the
    // delay sends nothing.
    if (impl_->announcedStatus == status) return;
    impl_->announcedStatus = status;
    impl_->emitPlayerChange("PlaybackStatus", g_variant_new_string(status));
}

void MPRISService::followPlayer() {
    const core::Ref<AudioPlayer>& player = NowPlayingInfoCenter::defaultCenter()->player();
    // Comparing the references keeps a repeated notice about the same player from adding a second
    // pair of observers.
    if (player == impl_->player) return;
    if (impl_->player) impl_->player->removeObserver(*this, "status", &PlayerStatusContext);
    core::NotificationCenter::defaultCenter().removeObserver(impl_->seekToken);
    // Cleared so that a null player leaves no stale token for the next removal.
    impl_->seekToken = {};
    impl_->player = player;
    if (!player) return;
    player->addObserver(*this, "status", core::ObservingOptionNone, &PlayerStatusContext);
    Impl* impl = impl_.get();
    // The closure holds the raw Impl pointer. It stays valid because this token is removed before
    // the Impl goes, here on the next player or in the destructor.
    impl_->seekToken = core::NotificationCenter::defaultCenter().addObserver(
        AudioPlayer::DidSeekNotification, player.get(), [impl](const core::Notification&) { impl->emitSeeked(); });
}

void MPRISService::observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                          core::ObservationContext context) {
    CORE_CHECK_THREAD(threadChecker_);
    // The status notice counts only if it comes from the player followed now; a stray one from an
    // earlier player is ignored.
    if (context == &PlayerStatusContext) {
        if (&object == impl_->player.get()) impl_->emitSeekingChange();
        return;
    }
    if (context != &ObservingContext) {
        core::Object::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    if (keyPath == "nowPlayingInfo") {
        // Bumped before Metadata is built, so the signal already carries the new track id.
        ++impl_->trackNumber;
        impl_->emitPlayerChange("Metadata", metadataVariant(impl_->trackNumber));
    } else if (keyPath == "playbackState") {
        // Announced once it holds: a status that flickers (stopped for the
        // instant a player is replaced, or a stall of a fraction of a
        // second) and comes back is no change.
        auto& runLoop = core::RunLoop::main();
        // Each change restarts the wait. Playing, then Stopped, then Playing again inside
        // StatusSettleDelay leaves one request, which finds Playing already announced and sends
        // nothing.
        runLoop.cancelPreviousPerformRequests(*this, AnnounceStatusAction, core::Value());
        runLoop.performAfterDelay(*this, AnnounceStatusAction, core::Value(), StatusSettleDelay,
                                  [](MPRISService& self) { self.announcePlaybackStatus(); });
    } else if (keyPath == "player") {
        followPlayer();
        // Sent even when followPlayer found the same player, since readiness and length may
        // differ.
        impl_->emitSeekingChange();
    } else if (keyPath == "volume") {
        impl_->emitPlayerChange("Volume", g_variant_new_double(NowPlayingInfoCenter::defaultCenter()->volume()));
    } else if (keyPath == "liveStream") {
        impl_->emitPlayerChange("CanPause", g_variant_new_boolean(canPause()));
        // A live stream has no mpris:length, so the Metadata changes along with CanPause.
        impl_->emitPlayerChange("Metadata", metadataVariant(impl_->trackNumber));  // its length
    }
}

}  // namespace media
