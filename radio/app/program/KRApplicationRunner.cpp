#include "radio/app/program/KRApplicationRunner.h"

#include <glib.h>

#include "libs/environments/HSEnvironment.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/formats/CurlLibrary.h"
#include "platform/core/formats/URL.h"
#include "platform/core/memory/StartUpHeap.h"
#include "platform/core/threads/AfterFirstFrame.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/media/AudioEngine.h"
#include "platform/net/Reachability.h"
#include "platform/ui/core/Application.h"
#include "radio/app/KRBootstrapController.h"
#include "radio/screens/base/KRBarButtonItem.h"
#include "radio/screens/shell/KRErrorViewController.h"
#include "radio/screens/shell/KRSideViewPanelController.h"

KRApplicationRunner::KRApplicationRunner() = default;

KRApplicationRunner::~KRApplicationRunner() {
    // Every way out of the program posts will-terminate (once): the delegate
    // then stops the audio before the process ends.
    if (delegate_) ui::Application::sharedApplication()->terminate();
    if (mpris_) mpris_->stop();
}

bool KRApplicationRunner::start(std::string* error) {
    // The program's name is the window's class, which the desktop matches
    // with the entry kestrel-radio.desktop (StartupWMClass).
    g_set_prgname(KestrelRadioAppDelegate::ApplicationName);
    g_set_application_name(KestrelRadioAppDelegate::DisplayName);
    // libcurl loads on a global queue while the window opens: the first
    // URL, after it, waits for it if need be.
    core::loadCurlInBackground();
    if (!ui::WindowHost::openDisplay(error)) return false;
    host_ = std::make_unique<ui::WindowHost>();
    // GStreamer loads on a global queue from the first frame on (in a fresh
    // home its plug-in registry is a scan of every plug-in, over a second of
    // processor time that the first frame must not share): the stream's
    // preparation, given after it, waits for it from the run loop.
    core::AfterFirstFrame::perform([] { media::prepareAudioEngineInBackground(); });
    // The heap's usual trimming once the first frame is out.
    core::AfterFirstFrame::perform([] { core::StartUpHeap::end(); });
    // The icon of the desktop entry, from the main bundle.
    core::AfterFirstFrame::perform([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock())
            host_->setIcon(KestrelRadioAppDelegate::ApplicationName,
                           core::Bundle::mainBundle()->bundlePath() + "/icons");
    });

    // The desktop's media controls reach the player on display, else the
    // audio's player, and bring the window to the front; they go under the
    // application's own name, which the desktop ties to its entry.
    mpris_ = media::MPRISService::create({.name = KestrelRadioAppDelegate::ApplicationName,
                                          .identity = KestrelRadioAppDelegate::DisplayName,
                                          .desktopEntry = KestrelRadioAppDelegate::ApplicationName});
    mpris_->setRemoteControlHandler([this](int subtype) {
        if (delegate_) delegate_->receiveRemoteControlEvent(static_cast<ui::EventSubtype>(subtype));
    });
    mpris_->setRaiseHandler([this] { host_->present(); });
    // Joining the bus waits for the first frame, as the stream's preparation does.
    std::weak_ptr<media::MPRISService> mpris = mpris_;
    core::AfterFirstFrame::perform([mpris] {
        if (auto service = mpris.lock()) service->start();
    });

    KRBarButtonItem::installForNewsKit();

    // The web service's host, watched: a listing starts again when it comes
    // back (also a server on this machine's loopback, which the system's
    // network status does not see).
    core::Value setting = HSEnvironment::sharedEnvironment()->settings()["kestrelradio.hostname"];
    if (auto url = setting.isString() ? core::URL::parse(setting.string()) : std::nullopt;
        url && !url->host().empty()) {
        std::string host = url->host();
        int port = url->port().value_or(url->scheme() == "https" ? 443 : 80);
        KRErrorViewController::setReachabilityFactory(
            [host, port] { return net::Reachability::reachabilityWithHost(host, port); });
    }

    delegate_ = std::make_shared<KestrelRadioAppDelegate>();
    auto application = ui::Application::sharedApplication();
    application->setDelegate(delegate_);
    // The launch (the first screen made, the stores opened) runs on the
    // run loop's second turn, the opening of the display being the first:
    // the loop serves the window system and a second launch between the
    // two, which never add up to one long turn. Nothing is drawn before
    // it: the window shows once the launch makes its window visible.
    core::RunLoop::main().post([alive = std::weak_ptr<bool>(alive_)] {
        core::RunLoop::main().post([alive] {
            if (alive.lock()) ui::Application::sharedApplication()->didFinishLaunching();
        });
    });
    return true;
}

bool KRApplicationRunner::homeShows() const {
    if (!delegate_) return false;
    auto window = delegate_->window();
    auto panel = std::dynamic_pointer_cast<KRSideViewPanelController>(window->rootViewController());
    if (!panel || delegate_->bootstrap()->listingsInFlight() > 0) return false;
    auto home = panel->homeVC();
    return home && home->isViewLoaded() && home->view()->window() != nullptr;
}
