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

// Runs the first piece of held work, then posts itself again for the next:
// each piece has a turn of its own, so that the pieces (the stream's
// preparation, the session bus, the network monitor, the icon) never add
// up to one long turn, and the window's frames and a second launch's
// hand-over are served between them. Work given meanwhile queues behind,
// in order. Held again meanwhile, what is left waits for the next release.
void drain() {
    Gate& g = gate();
    if (!g.held && !g.waiting.empty()) {
        auto work = std::move(g.waiting.front());
        g.waiting.erase(g.waiting.begin());
        work();
    }
    if (!g.held && !g.waiting.empty()) {
        RunLoop::main().post(drain);
        return;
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
