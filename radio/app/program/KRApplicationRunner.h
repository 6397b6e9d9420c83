#pragma once
// KRApplicationRunner: what the kestrel-radio program does before its run
// loop turns, kept apart from main() so that the smoke test runs the same
// start-up. It makes the window host (with the application's icon), the
// desktop's media controls (MPRIS: the remote-control events go to the
// delegate, Raise brings the window to the front), the radio's bar buttons for the news
// kit, the monitor of the web service's host used by the bootstrap
// controller and the error screen, then the application delegate, and
// launches the application on the run loop's second turn.
//
//   KRApplicationRunner runner;
//   if (!runner.start(&error)) { ... }
//   core::RunLoop::main().run();
//
// The web services are those of the environment's settings, which
// KESTREL_SITE_BASE_URL, KESTREL_MEDIA_BASE_URL and KESTREL_ADSERVER_BASE_URL
// set at run time (radio/app/KREnvironmentPlugin).

#include <memory>
#include <string>

#include "platform/media/MPRISService.h"
#include "platform/uiwindow/WindowHost.h"
#include "radio/app/KestrelRadioAppDelegate.h"

class KRApplicationRunner {
public:
    KRApplicationRunner();
    ~KRApplicationRunner();

    // Opens the display and launches on the run loop's second turn (the
    // loop turns once between the two); false with `error` set when no
    // display can be opened.
    bool start(std::string* error);

    ui::WindowHost& host() { return *host_; }
    const core::Ref<KestrelRadioAppDelegate>& delegate() const { return delegate_; }

    // Whether the home screen shows: the side panel is the root, no listing
    // runs and its home screen's view is on screen.
    bool homeShows() const;

private:
    std::unique_ptr<ui::WindowHost> host_;
    // Work held for the first frame finds the runner gone once this is.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    core::Ref<media::MPRISService> mpris_;
    core::Ref<KestrelRadioAppDelegate> delegate_;
};
