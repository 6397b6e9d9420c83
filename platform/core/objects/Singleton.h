#pragma once
// core::Singleton: the shared instances of the libraries (sharedInstance,
// sharedClient, defaultDocument...): made once, on first use, under a lock
// on their class; a second construction is an assertion ("Attempted to
// allocate a second instance of a singleton."), and so is a copy ("Attempted
// to copy the singleton.").
//
//   class KRSyncCoordinator : public core::Object, public core::Singleton<KRSyncCoordinator> {
//       CORE_OBJECT(KRSyncCoordinator)
//   public:
//       static const core::Ref<KRSyncCoordinator>& sharedCoordinator() { return sharedInstance(); }
//   private:
//       friend class core::Singleton<KRSyncCoordinator>;
//       KRSyncCoordinator();  // private: only sharedInstance() makes it
//   };
//
// The instance lives as long as the process (it is never destroyed, so it
// may be used during static destruction at exit). The lock is recursive so
// that a constructor that reaches for its own sharedInstance() stops on the
// assertion rather than hanging.

#include <memory>
#include <mutex>

#include "platform/core/diagnostics/Assert.h"

namespace core {

template <class T>
class Singleton {
public:
    // The one instance, made on first call. Safe from any thread.
    static const std::shared_ptr<T>& sharedInstance() {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (!*s.shared) {
            // new, not make_shared: T may keep its constructor private and
            // befriend Singleton<T>.
            *s.shared = std::shared_ptr<T>(new T());
        }
        return *s.shared;
    }

    // Whether the instance exists (without making it).
    static bool hasInstance() {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        return s.instance != nullptr;
    }

    // A singleton cannot be copied: copy() is always an assertion.
    [[noreturn]] std::shared_ptr<T> copy() const {
        core::assertionFailed(__func__, __LINE__, "false", "Attempted to copy the singleton.");
    }

protected:
    Singleton() {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        CORE_ASSERT(s.instance == nullptr, "Attempted to allocate a second instance of a singleton.");
        s.instance = this;
    }
    // A copy is reached only by classes that are copyable otherwise (a
    // core::Object never is).
    Singleton(const Singleton&) {
        core::assertionFailed(__func__, __LINE__, "false", "Attempted to copy the singleton.");
    }
    Singleton& operator=(const Singleton&) {
        core::assertionFailed(__func__, __LINE__, "false", "Attempted to copy the singleton.");
    }
    ~Singleton() {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (s.instance == this) s.instance = nullptr;
    }

private:
    struct State {
        std::recursive_mutex mutex;
        const Singleton* instance = nullptr;
        // Leaked on purpose: the instance outlives static destruction.
        std::shared_ptr<T>* shared = new std::shared_ptr<T>;
    };
    static State& state() {
        static State* s = new State;
        return *s;
    }
};

}  // namespace core
