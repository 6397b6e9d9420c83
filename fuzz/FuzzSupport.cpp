// What every fuzz executable shares: libFuzzer's start-up hook.

#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Paths.h"

// libFuzzer calls this once before the first input. The program names
// itself, as every program does first thing (the news target's store
// reaches its folders). A run reads millions of inputs and the code logs
// many of them as refused: the log is turned off, so that the run's own
// report stays readable (and quick). libFuzzer owns main and the process's
// end: no core::ProgramEnd is held here, and the targets use no part that
// registers a stop with one (the store's background saves).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    core::Paths::setApplicationFolderName("kestrel-fuzz");
    core::setLogSink([](const std::string&) {});
    return 0;
}
