#pragma once
// HSErrorScreenRetry: an application's start-up lists again by itself while
// its error screen shows, on HSRetrySchedule's waits after each failed
// listing, at once when the application becomes active, never again after
// will-terminate; leaving the screen stops the tries. Its owner says how to
// list and whether the error screen shows or a listing runs, and tells it
// when the root changed and when a listing failed. Main thread only.
//
//   HSErrorScreenRetry retry_{{.listNow = [this] { list(); },
//                               .showsErrorScreen = [this] { return errorShown(); },
//                               .listingUnderWay = [this] { return inFlight_ > 0; }}};

#include <functional>
#include <vector>

#include "libs/controllers/HSRetrySchedule.h"
#include "platform/core/objects/NotificationCenter.h"

// The application's notification (the toolkit posts it; the controllers do
// not link the toolkit).
inline constexpr const char* HSApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";

class HSErrorScreenRetry {
public:
    struct Owner {
        std::function<void()> listNow;
        std::function<bool()> showsErrorScreen;
        std::function<bool()> listingUnderWay;
    };

    explicit HSErrorScreenRetry(Owner owner);
    ~HSErrorScreenRetry();
    HSErrorScreenRetry(const HSErrorScreenRetry&) = delete;
    HSErrorScreenRetry& operator=(const HSErrorScreenRetry&) = delete;

    // True while one of its tries starts a listing: that listing keeps the
    // error screen (no loading screen) until it succeeds.
    bool isListingAgain() const { return listingAgain_; }
    // The window's root changed: off the error screen, nothing more is tried
    // and the waits start over.
    void rootDidChange();
    // A listing failed: with the error screen shown and no listing left
    // running, the next try is scheduled.
    void listingDidFail();

private:
    void tryListing();

    Owner owner_;
    bool listingAgain_ = false;
    std::vector<core::NotificationCenter::Token> tokens_;
    HSRetrySchedule schedule_{[this] { tryListing(); }};
};
