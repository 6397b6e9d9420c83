// The one main of ui_bench: points the program at the project's resources
// (fonts.conf, images) unless the environment already does, then runs every
// benchmark registered by the files of this folder.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"

int main(int argc, char** argv) {
    core::Paths::setApplicationFolderName("ui_bench");
    core::ProgramEnd programEnd;
    setenv("KESTREL_RESOURCES", KESTREL_BENCH_RESOURCES, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
