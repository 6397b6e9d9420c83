// What every fuzz executable shares: libFuzzer's start-up hook.

#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/core/diagnostics/Log.h"

// libFuzzer calls this once before the first input. A run reads millions
// of inputs and the code logs many of them as refused: the log is turned
// off, so that the run's own report stays readable (and quick).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    core::setLogSink([](const std::string&) {});
    return 0;
}
