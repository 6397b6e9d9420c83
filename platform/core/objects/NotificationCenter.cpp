#include "platform/core/objects/NotificationCenter.h"

#include <algorithm>

namespace core {

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: objects may still post or remove their observers
    // during static destruction at exit.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string_view name, const Object* sender,
                                                          Handler handler) {
    auto registration = std::make_shared<Registration>();
    registration->name = std::string(name);
    registration->sender = sender;
    if (sender) {
        registration->weakSender = sender->weak_from_this();
        registration->senderWasShared = !registration->weakSender.expired();
    }
    registration->handler = std::move(handler);
    std::lock_guard<std::mutex> lock(mutex_);
    registration->id = nextId_++;
    registrations_.push_back(registration);
    return Token(registration->id);
}

void NotificationCenter::removeObserver(Token token) {
    if (!token) return;
    std::shared_ptr<Registration> removed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(registrations_.begin(), registrations_.end(),
                               [&](const auto& registration) { return registration->id == token.id_; });
        if (it == registrations_.end()) return;
        removed = *it;
        registrations_.erase(it);
        // A post under way holds the registration; the flag tells it to skip.
        removed->removed = true;
    }
    // The handler (and what it captured) goes with the last holder of the
    // registration, outside the lock.
}

void NotificationCenter::post(std::string_view name, const Object* sender, Dictionary userInfo) {
    post(Notification{std::string(name), const_cast<Object*>(sender), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Drop the registrations whose sender is gone: they match nothing.
        std::erase_if(registrations_, [](const auto& registration) {
            if (registration->senderWasShared && registration->weakSender.expired()) {
                registration->removed = true;
                return true;
            }
            return false;
        });
        for (const auto& registration : registrations_) {
            if (!registration->name.empty() && registration->name != notification.name) continue;
            if (registration->sender && registration->sender != notification.object) continue;
            matching.push_back(registration);
        }
    }
    // Handlers run outside the lock: they may post, add and remove.
    for (const auto& registration : matching) {
        if (!registration->removed) registration->handler(notification);
    }
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return registrations_.size();
}

bool NotificationCenter::hasObservers(std::string_view name, const Object* sender) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& registration : registrations_) {
        if (registration->senderWasShared && registration->weakSender.expired()) continue;
        if (!registration->name.empty() && registration->name != name) continue;
        if (registration->sender && registration->sender != sender) continue;
        return true;
    }
    return false;
}

}  // namespace core
