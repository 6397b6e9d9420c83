#pragma once
// core::NotificationCenter: named notifications sent to the handlers that
// observe them.
//
// Delivery is synchronous, on the posting thread, to the observers in the
// order in which they were added. An observer filters by name (empty for
// every name) and by sender (null for every sender). An observer removed
// during a post, even by another observer of the same post, is not called
// afterwards; an observer added during a post hears the next post. Adding
// and removing are safe from any thread.
//
//   token_ = core::NotificationCenter::defaultCenter().addObserver(
//       "BCClientDidLogoutNotification", nullptr, [this](const core::Notification& n) { clientDidLogout(n); });
//   ...  // in the teardown:
//   core::NotificationCenter::defaultCenter().removeObserver(token_);
//
//   core::NotificationCenter::defaultCenter().post(
//       "diz.tenvora.kestrelradio.KRRadioPlayerControllerUpdateTrackNotificationName", this,
//       core::Dictionary{{"radio", radio}, {"track", track}});

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Notification.h"

namespace core {

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    // Names one registration. A default token names none: removing it does
    // nothing.
    class Token {
    public:
        Token() = default;
        explicit operator bool() const noexcept { return id_ != 0; }
        friend bool operator==(Token a, Token b) noexcept { return a.id_ == b.id_; }

    private:
        friend class NotificationCenter;
        explicit Token(std::uint64_t id) : id_(id) {}
        std::uint64_t id_ = 0;
    };

    NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;
    ~NotificationCenter();

    // The process's center (made once, never destroyed).
    static NotificationCenter& defaultCenter();

    // Calls `handler` for each notification named `name` (empty: any name)
    // posted by `sender` (null: any sender). A sender owned through a
    // core::Ref is remembered weakly: once it is gone the registration
    // matches nothing, even an object later made at the same address.
    Token addObserver(std::string_view name, const Object* sender, Handler handler);
    // Removes a registration; unknown or already removed tokens are ignored.
    void removeObserver(Token token);

    void post(std::string_view name, const Object* sender = nullptr, Dictionary userInfo = {});
    void post(const Notification& notification);

    // The number of registrations (for tests and diagnostics).
    std::size_t observerCount() const;
    // Whether a notification named `name` posted by `sender` would reach any
    // registration now: a poster may then skip building a costly user info.
    bool hasObservers(std::string_view name, const Object* sender) const;

private:
    struct Registration {
        std::uint64_t id = 0;
        std::string name;
        const Object* sender = nullptr;
        std::weak_ptr<const Object> weakSender;
        bool senderWasShared = false;
        Handler handler;
        std::atomic<bool> removed{false};
    };

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Registration>> registrations_;  // in the order added
    std::uint64_t nextId_ = 1;
};

}  // namespace core
