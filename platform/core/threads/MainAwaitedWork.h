#pragma once
// Work that a thread shares with the main thread: the thread posts the main
// thread's part and waits for it to begin, working beside it meanwhile (a
// sync would block it). Like a sync's work, that part is run by the
// program's end (DispatchQueue::stopAll) and by a run loop that drops its
// pending work, never dropped, so that the thread is never left waiting.
//
//   auto begun = std::make_shared<std::latch>(1);
//   core::postMainAwaitedWork([&, begun] { begun->count_down(); ... });
//   begun->wait();

#include <functional>

namespace core {

// Runs `work` on the main thread later; returns at once.
void postMainAwaitedWork(std::function<void()> work);

}  // namespace core
