#pragma once
// core::ProgramEnd: the one way a program ends. Every program's main holds
// one from its first lines, right after naming itself (core::Paths); however
// main ends (its last line, an early return), when the holder goes, or at
// ProgramEnd::end() before that, it
//
//   1. runs the stops that the program's parts registered (ProgramEnd::add),
//      in the order they were registered, each once, on the main thread, the
//      queues still running: the store's waits for its background saves
//      and for the reads of its fetches over turns, so that no row is lost;
//   2. stops the dispatch queues (DispatchQueue::stopAll): work not begun is
//      dropped, long work ends at its next step (DispatchQueue::stopping():
//      the pipelines' stages, the loops of their decoders), and every thread
//      of the queues is joined;
//
// so that nothing of the program's threads runs while exit() tears down the
// statics and the libraries' state (OpenSSL's locks, GObject's types) that
// their work uses. A part registers its stop when it first starts the work
// that the stop ends, so that no program's main names a stop of its own:
//
//   int main(int argc, char** argv) {
//       core::Paths::setApplicationFolderName("kestrel-news");
//       core::ProgramEnd programEnd;
//       ...
//
//   static std::once_flag once;   // where the part's work first begins
//   std::call_once(once, [] { core::ProgramEnd::add(waitForTheWrites); });
//
// The platform's layer holds the object, and the layers above register with
// it: the platform includes nothing above it (scripts/check-folders.py).
// The main run loop turns no more during the end: a stop waits for its
// queues (sync), never for the main loop. One ProgramEnd is held at a time,
// on the main thread.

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

    // Registers `stop` for the program's end, from any thread. A stop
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
