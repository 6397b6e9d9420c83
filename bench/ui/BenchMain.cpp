// The one main of ui_bench: points the program at the project's resources
// (fonts.conf, images) unless the environment already does, then runs every
// benchmark registered by the files of this folder.
#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("KESTREL_RESOURCES", KESTREL_BENCH_RESOURCES, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
