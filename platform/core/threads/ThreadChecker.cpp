/*
 * Implements the ownership checks behind CORE_CHECK_THREAD. Each checker holds its owner's kernel
 * thread id, or 0 while detached, and compares it with the caller's id, which is cached per
 * thread. When the two differ, it builds a message that names both threads.
 */
#include "platform/core/threads/ThreadChecker.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace core {

namespace {

// A thread's id and, when the kernel knows one, its name ("123 \"core.delayed\"").
std::string describeThread(int id) {
    std::string description = std::to_string(id);
    char name[16] = {};
    // The name can only be read for the calling thread, as it is asked of pthread_self(), so the
    // owner's name shows only when the owner is the caller.
    if (id == ThreadChecker::currentThreadId() && pthread_getname_np(pthread_self(), name, sizeof name) == 0 && name[0])
        description += " \"" + std::string(name) + "\"";
    if (id == static_cast<int>(::getpid())) description += " (the main thread)";
    return description;
}

}  // namespace

ThreadChecker::ThreadChecker() : owner_(currentThreadId()) {}

// On Linux the main thread's tid equals the process id, so getpid names it from any thread.
ThreadChecker::ThreadChecker(MainThreadTag) : owner_(static_cast<int>(::getpid())) {}

ThreadChecker::ThreadChecker(const ThreadChecker& other) : owner_(other.owner_.load()) {}

ThreadChecker& ThreadChecker::operator=(const ThreadChecker& other) {
    owner_ = other.owner_.load();
    return *this;
}

void ThreadChecker::detach() { owner_ = 0; }

void ThreadChecker::bindIfDetached() const {
    int detached = 0;
    // The caller's id is stored only if owner_ is still 0. When two threads check a detached
    // checker at once, the first binds it and the other then fails isCurrent.
    owner_.compare_exchange_strong(detached, currentThreadId());
}

bool ThreadChecker::isCurrent() const { return owner_.load() == currentThreadId(); }

std::string ThreadChecker::misuseMessage() const {
    return "used on thread " + describeThread(currentThreadId()) + ", but it belongs to thread " +
           describeThread(owner_.load());
}

int ThreadChecker::currentThreadId() {
    // Asked of the kernel once per thread.
    thread_local const int id = static_cast<int>(::syscall(SYS_gettid));
    return id;
}

}  // namespace core
