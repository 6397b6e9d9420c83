#pragma once
// core::ThreadChecker: checks that an object confined to one thread is used
// on that thread only. A class whose header says "main thread only" holds one
// as a member and checks it at the top of its members; use from any other
// thread then stops the program, in every build, with a message that names
// both threads.
//
//   class KRClient : public core::Object {
//       ...
//       core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
//   };
//   void KRClient::listRadios(Completion completion) {
//       CORE_CHECK_THREAD(threadChecker_);
//       ...
//   }
//
// A checker made with ThreadChecker::mainThread belongs to the main thread
// (the process's first) wherever it is made; a default one belongs to the
// thread that made it. An object built on one thread and handed to the
// thread that will use it calls detach() once it is handed over: the checker
// then belongs to the next thread that checks it. A copy belongs to the same
// thread as its source.

#include <atomic>
#include <string>

#include "platform/core/diagnostics/Assert.h"

namespace core {

class ThreadChecker {
public:
    struct MainThreadTag {
        explicit MainThreadTag() = default;
    };
    static constexpr MainThreadTag mainThread{};

    // Belongs to the calling thread.
    ThreadChecker();
    // Belongs to the main thread.
    explicit ThreadChecker(MainThreadTag);

    ThreadChecker(const ThreadChecker& other);
    ThreadChecker& operator=(const ThreadChecker& other);

    // Belongs to no thread until the next check, which binds it to its thread.
    void detach();

    // Binds a detached checker to the calling thread; does nothing otherwise.
    // CORE_CHECK_THREAD calls it before it asserts.
    void bindIfDetached() const;
    // Whether the calling thread is the one the checker belongs to.
    bool isCurrent() const;
    // The assertion message for use on the calling thread: which thread
    // uses the object, and which one it belongs to.
    std::string misuseMessage() const;

    // The kernel's id of the calling thread (the process id on the main
    // thread).
    static int currentThreadId();

private:
    // The owning thread's kernel id; 0 while detached. Atomic, as a detached
    // checker is bound by whichever thread checks it first.
    mutable std::atomic<int> owner_;
};

}  // namespace core

// Asserts that the calling thread is the one `checker` belongs to.
#define CORE_CHECK_THREAD(checker)                                                                   \
    do {                                                                                             \
        const ::core::ThreadChecker& coreThreadChecker = (checker);                                  \
        coreThreadChecker.bindIfDetached();                                                          \
        CORE_ASSERT(coreThreadChecker.isCurrent(), "%s", coreThreadChecker.misuseMessage().c_str()); \
    } while (0)
