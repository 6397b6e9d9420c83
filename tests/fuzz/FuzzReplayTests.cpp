// Every kept input of a fuzz target (tests/fixtures/fuzz/<name>/) passes
// that target: the seeds, and the inputs that once crashed it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "tests/support/FixtureServer.h"

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;  // the folder of its inputs, and the fuzz_<name> executable
    int (*function)(const std::uint8_t* data, std::size_t size);
};

void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }

class FuzzReplay : public testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, KeptInputsPassTheTarget) {
    fs::path folder = fs::path(testsupport::FixtureServer::fixturesDirectory()) / "fuzz" / GetParam().name;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << "every target keeps at least one seed";
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        std::ifstream file(input, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A broken rule aborts inside the target, naming the rule.
        EXPECT_EQ(GetParam().function(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay,
                         testing::Values(Target{"json", fuzz::jsonToValues}, Target{"xml", fuzz::xmlDocument},
                                         Target{"url", fuzz::urlResolution}, Target{"atom", fuzz::atomDecoder},
                                         Target{"radio", fuzz::radioDecoder}, Target{"http", fuzz::contentDecoder},
                                         Target{"news", fuzz::newsPipeline}, Target{"image", fuzz::imageDecoders}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
