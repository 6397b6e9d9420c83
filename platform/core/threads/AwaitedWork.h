#pragma once
// Inside the core's threads: work posted to the main run loop that another
// thread blocks on until it has run (DispatchQueue::main().sync from a
// thread other than main). RunLoop::discardPendingWork runs such work
// rather than dropping it, so that no waiter is left blocked for ever; any
// other posted work it drops.

#include <functional>

namespace core::detail {

struct AwaitedWork {
    std::function<void()> fn;
    void operator()() const { fn(); }
};

}  // namespace core::detail
