#pragma once
// The processor time of the calling thread: what a piece of work costs the
// thread that runs it, whatever else the machine runs meanwhile (a wall
// clock counts the waits of a loaded machine too).

namespace core {

// The processor time the calling thread has taken since it started, in
// seconds.
double threadProcessorSeconds();

}  // namespace core
