#include "platform/core/threads/AfterFirstFrame.h"

#include <utility>
#include <vector>

#include "platform/core/threads/RunLoop.h"

namespace core {

namespace {

struct Gate {
    bool held = false;
    // Released, with held work still to run on the run loop: work given
    // meanwhile queues behind it, so everything runs in the order given.
    bool draining = false;
    std::vector<std::function<void()>> waiting;
};

Gate& gate() {
    static Gate* shared = new Gate;  // lives for the process
    return *shared;
}

void drain() {
    Gate& g = gate();
    // Work may give more work: it runs in this same turn, in order. Held
    // again meanwhile, what is left waits for the next release.
    while (!g.held && !g.waiting.empty()) {
        auto work = std::move(g.waiting.front());
        g.waiting.erase(g.waiting.begin());
        work();
    }
    g.draining = false;
}

}  // namespace

void AfterFirstFrame::perform(std::function<void()> work) {
    if (!work) return;
    Gate& g = gate();
    if (g.held || g.draining) {
        g.waiting.push_back(std::move(work));
        return;
    }
    work();
}

bool AfterFirstFrame::isHeld() { return gate().held; }

void AfterFirstFrame::hold() { gate().held = true; }

void AfterFirstFrame::release() {
    Gate& g = gate();
    if (!g.held) return;
    g.held = false;
    if (g.waiting.empty() || g.draining) return;
    g.draining = true;
    RunLoop::main().post(drain);
}

}  // namespace core
