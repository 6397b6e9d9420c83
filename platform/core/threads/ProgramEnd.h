#pragma once
// core::ProgramEnd: the one way a program ends. Every main holds one right
// after naming itself (core::Paths). When it goes, or at end(), it runs the
// stops the parts registered as their work first began (the store's wait for
// its background saves and reads, the media's bounded wait for the players it
// let go of), then stops the dispatch queues and joins their threads, so that
// nothing of theirs runs while exit() tears down the statics and libraries.
// The platform holds it and the layers above register, so no main names a
// stop of its own. One at a time, on the main thread.

#include <functional>

namespace core {

class ProgramEnd {
public:
    // `queueLimitSeconds`: how long the queues' threads may take to end
    // (DispatchQueue::stopAll).
    explicit ProgramEnd(double queueLimitSeconds = 10);
    // Ends the program (end()) unless it has ended already.
    ~ProgramEnd();
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    // Registers `stop` for the program's end, from any thread, once (where
    // the work it ends first begins: std::call_once). A stop may wait for
    // queues (sync), never for the main loop, which turns no more. A stop
    // registered during the end (by an earlier stop) runs in its turn; one
    // registered after the end is dropped, as the work it would end can no
    // longer run. Registering in a program that never held a ProgramEnd is
    // an assertion: the stop would never run.
    static void add(std::function<void()> stop);

    // Ends the program now, in the order above, rather than when its holder
    // goes (a test program, before it removes its home). Once: later calls,
    // and the holder's going, do nothing more. Main thread, a ProgramEnd held.
    static void end();
};

}  // namespace core
