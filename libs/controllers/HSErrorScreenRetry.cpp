#include "libs/controllers/HSErrorScreenRetry.h"

#include "libs/controllers/HSDocumentController.h"

HSErrorScreenRetry::HSErrorScreenRetry(Owner owner) : owner_(std::move(owner)) {
    auto& center = core::NotificationCenter::defaultCenter();
    // The window back at the front: the error screen lists again at once.
    tokens_.push_back(center.addObserver(HSApplicationDidBecomeActiveNotification, nullptr, [this](const auto&) {
        if (owner_.showsErrorScreen()) schedule_.tryNow();
    }));
    // No listing starts once the program ends.
    tokens_.push_back(
        center.addObserver(HSApplicationWillTerminateNotification, nullptr, [this](const auto&) { schedule_.end(); }));
}

HSErrorScreenRetry::~HSErrorScreenRetry() {
    for (auto token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
}

void HSErrorScreenRetry::rootDidChange() {
    if (!owner_.showsErrorScreen()) schedule_.stop();
}

void HSErrorScreenRetry::listingDidFail() {
    // A listing still under way asks when it ends, or leaves the screen.
    if (owner_.showsErrorScreen() && !owner_.listingUnderWay()) schedule_.scheduleNext();
}

void HSErrorScreenRetry::tryListing() {
    // A listing under way ends on the error screen, which asks for the next
    // try, or leaves it.
    if (!owner_.showsErrorScreen() || owner_.listingUnderWay()) return;
    listingAgain_ = true;
    owner_.listNow();
    listingAgain_ = false;
    // One that could not start leaves the screen as it was: later, then.
    if (!owner_.listingUnderWay() && owner_.showsErrorScreen() && !schedule_.isScheduled()) schedule_.scheduleNext();
}
