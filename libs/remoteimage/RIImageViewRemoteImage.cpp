/*
 * Keeps a process-wide table, used only on the main thread, from an image view's address to the
 * remote controller that fills that view. setImageURL makes a controller the first time a view is
 * given a non-nil URL. That controller holds the view weakly and is stored in the table, which
 * owns it. A nil URL hands nil to the controller and then drops the entry. Every entry point first
 * sweeps out entries whose view has expired, so a dead view's controller lasts only until the next
 * call.
 */
#include "libs/remoteimage/RIImageViewRemoteImage.h"

#include <unordered_map>

#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/core/MainThread.h"
#include "platform/ui/controls/ImageView.h"

namespace RIImageViewRemoteImage {

namespace {

// The table owns the controller, while the view is held only weakly.
struct Entry {
    core::WeakRef<ui::ImageView> view;
    core::Ref<RIRemoteController> controller;
};

// By the view's address. The weak reference tells a live view from a new
// one that happens to get a dead view's address.
std::unordered_map<const ui::ImageView*, Entry>& table() {
    // Allocated once and never deleted, so no destructor runs for it at exit.
    static auto* entries = new std::unordered_map<const ui::ImageView*, Entry>;
    return *entries;
}

// Drops the entries whose view is gone, and with them their controllers.
void dropEntriesOfGoneViews() {
    auto& entries = table();
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.view.expired())
            it = entries.erase(it);
        else
            ++it;
    }
}

}  // namespace

core::Ref<RIRemoteController> remoteController(const ui::ImageView& view) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    dropEntriesOfGoneViews();
    // The sweep has just run and the caller holds `view` alive, so an entry under this address
    // belongs to this view and not to an earlier one at the same address.
    auto found = table().find(&view);
    return found == table().end() ? nullptr : found->second.controller;
}

void setRemoteController(ui::ImageView& view, core::Ref<RIRemoteController> controller) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    dropEntriesOfGoneViews();
    if (!controller) {
        table().erase(&view);
        return;
    }
    // Any earlier entry for this address is replaced, and its controller released.
    auto weakView = std::static_pointer_cast<ui::ImageView>(view.ref());
    table()[&view] = Entry{weakView, std::move(controller)};
}

void setImageURL(ui::ImageView& view, const core::Value& url) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto controller = remoteController(view);
    // A nil URL on a view with no entry makes nothing and leaves the table untouched.
    if (!controller && !url.isNil()) {
        controller = std::make_shared<RIRemoteController>();
        controller->setHoldsImageViewWeakly(true);
        controller->setImageView(std::static_pointer_cast<ui::ImageView>(view.ref()));
        setRemoteController(view, controller);
    }
    if (controller) controller->setUrl(url);
    // `controller` is still held locally here, so it outlives its removal from the table until the
    // function returns.
    if (url.isNil() && controller) setRemoteController(view, nullptr);
}

core::Value imageURL(const ui::ImageView& view) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto controller = remoteController(view);
    return controller ? controller->url() : core::Value();
}

std::size_t controllerCount() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    dropEntriesOfGoneViews();
    return table().size();
}

}  // namespace RIImageViewRemoteImage
