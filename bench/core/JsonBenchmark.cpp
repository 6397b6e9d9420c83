// Reading JSON into core::Value against simdjson's own parse of the same bytes.
//
// The document is made here, the same at every run: a news answer of about
// 5 MB, the envelope {"status":0,"items":[...]} around article records with
// HTML-ish texts, an author object, tags and numbers. BM_JsonRatio prints the
// two speeds side by side and their ratio (value_vs_simdjson, aim: 3 or less).
// Freeing the Value tree is left out of the main timings, as simdjson's
// parser frees nothing between documents; value_with_free_MB/s counts it in.
// glibc's malloc finishes part of the work of free() later, at the next large
// allocation (it merges the small freed blocks then), so releaseMemory()
// makes it do that outside the timed parse.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/formats/JSON.h"
#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"

namespace {

class Random {
public:
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    std::uint32_t below(std::uint32_t n) { return next() % n; }

private:
    std::uint64_t state_ = 0x4b657374726c;
};

const char* const kWords[] = {"radio",     "kestrel",   "musique",  "concert", "album",    "artiste",
                              "scène",     "live",      "festival", "chanson", "émission", "playlist",
                              "studio",    "nouveau",   "tournée",  "rock",    "jazz",     "électro",
                              "classique", "interview", "week-end", "Paris",   "Lyon",     "ce soir"};
constexpr std::size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

void appendWords(std::string& out, Random& random, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) out += ' ';
        out += kWords[random.below(kWordCount)];
    }
}

std::string makeNewsDocument(std::size_t targetBytes) {
    Random random;
    std::string out = R"({"status":0,"count":0,"items":[)";
    for (int id = 1; out.size() < targetBytes; ++id) {
        if (id > 1) out += ',';
        out += R"({"id":)" + std::to_string(100000 + id);
        out += R"(,"title":")";
        appendWords(out, random, 6 + static_cast<int>(random.below(6)));
        out += R"(","date":"2015-06-)" + std::to_string(10 + random.below(20)) + " 1" +
               std::to_string(random.below(10)) + R"(:30:00","published_date":)" +
               std::to_string(1433161800 + random.below(1000000));
        out += R"(,"text":"<p class=\"intro\">)";
        appendWords(out, random, 30);
        out += R"(</p>\n<p>)";
        for (int p = 0; p < 4; ++p) {
            appendWords(out, random, 40 + static_cast<int>(random.below(40)));
            out += R"( \u00ab cit\u00e9 \u00bb <a href=\"https://news.example/a/)" + std::to_string(id) +
                   R"(\">lien</a>.</p>\n<p>)";
        }
        out += R"(</p>","author":{"id":)" + std::to_string(random.below(500)) + R"(,"name":")";
        appendWords(out, random, 2);
        out += R"(","avatar":"https://media.example/membre/)" + std::to_string(random.below(500)) +
               R"(/1/140/ab12cd.jpg","premium":)" + (random.below(2) ? "true" : "false") + "}";
        out += R"(,"tags":[)";
        int tags = 1 + static_cast<int>(random.below(5));
        for (int t = 0; t < tags; ++t) {
            if (t > 0) out += ',';
            out += '"';
            out += kWords[random.below(kWordCount)];
            out += '"';
        }
        out += R"(],"comments_count":)" + std::to_string(random.below(300));
        out += R"(,"score":)" + std::to_string(random.below(10000) / 100.0);
        out += R"(,"ratio":1.5,"dossier":)";
        out += random.below(3) == 0 ? R"({"id":)" + std::to_string(random.below(50)) + R"(,"title":"Dossier"})"
                                    : std::string("null");
        out += R"(,"url":"https://news.example/articles/)" + std::to_string(100000 + id) + R"(.html"})";
    }
    out += "]}";
    return out;
}

// Frees the tree, then asks malloc for one large block, which merges the
// blocks that freeing the tree left in malloc's small-block lists.
void releaseMemory(core::Value& value) {
    value = core::Value();
    void* block = std::malloc(64 * 1024);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

const std::string& document() {
    static const std::string text = makeNewsDocument(5 * 1024 * 1024);
    return text;
}

void BM_SimdjsonParse(benchmark::State& state) {
    simdjson::padded_string padded(document());
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        auto error = parser.parse(padded).get(root);
        if (error) state.SkipWithError(simdjson::error_message(error));
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_SimdjsonParse)->Unit(benchmark::kMillisecond);

void BM_ValueParse(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        core::Value value = core::JSON::parse(text);
        if (!value.isDictionary()) state.SkipWithError("the document did not parse");
        state.PauseTiming();
        releaseMemory(value);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ValueParse)->Unit(benchmark::kMillisecond);

// Both parses in each iteration, timed apart, so that one run gives the ratio.
void BM_JsonRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string& text = document();
    simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    Clock::duration simdjsonTime{};
    Clock::duration valueTime{};
    Clock::duration freeTime{};
    for (auto _ : state) {
        auto start = Clock::now();
        simdjson::dom::element root;
        auto error = parser.parse(padded).get(root);
        benchmark::DoNotOptimize(root);
        auto middle = Clock::now();
        core::Value value = core::JSON::parse(text);
        auto end = Clock::now();
        if (error || !value.isDictionary()) state.SkipWithError("the document did not parse");
        releaseMemory(value);
        simdjsonTime += middle - start;
        valueTime += end - middle;
        freeTime += Clock::now() - end;
    }
    double bytes = static_cast<double>(text.size()) * static_cast<double>(state.iterations());
    double simdjsonSeconds = std::chrono::duration<double>(simdjsonTime).count();
    double valueSeconds = std::chrono::duration<double>(valueTime).count();
    double freeSeconds = std::chrono::duration<double>(freeTime).count();
    state.counters["document_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["simdjson_MB/s"] = bytes / simdjsonSeconds / 1e6;
    state.counters["value_MB/s"] = bytes / valueSeconds / 1e6;
    state.counters["value_vs_simdjson"] = valueSeconds / simdjsonSeconds;
    state.counters["value_with_free_MB/s"] = bytes / (valueSeconds + freeSeconds) / 1e6;
}
BENCHMARK(BM_JsonRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMegabytes(const char* field) {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return 0;
    char line[256];
    double kilobytes = 0;
    std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            kilobytes = std::strtod(line + length + 1, nullptr);
            break;
        }
    }
    std::fclose(file);
    return kilobytes / 1024;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The figure the goal is judged on, after the benchmarks: the median of 21
// reads of the document into values against the median of 21 warm simdjson
// parses, each pair timed back to back; then the resident size with the last
// tree held, after it is freed, and after the large-text parser's idle time
// (it gives its buffers back 3 s after its last parse).
bool reportGoal() {
    using Clock = std::chrono::steady_clock;
    const std::string& text = document();
    simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    simdjson::dom::element warm;
    if (parser.parse(padded).get(warm)) return false;
    std::vector<double> simdjsonTimes, valueTimes;
    core::Value value;
    for (int i = 0; i < 21; ++i) {
        releaseMemory(value);
        auto start = Clock::now();
        simdjson::dom::element root;
        auto error = parser.parse(padded).get(root);
        benchmark::DoNotOptimize(root);
        auto middle = Clock::now();
        value = core::JSON::parse(text);
        auto end = Clock::now();
        if (error || !value.isDictionary()) return false;
        simdjsonTimes.push_back(std::chrono::duration<double, std::milli>(middle - start).count());
        valueTimes.push_back(std::chrono::duration<double, std::milli>(end - middle).count());
    }
    parser = simdjson::dom::parser();  // simdjson's own buffers are not the reader's
    double held = statusMegabytes("VmRSS");
    releaseMemory(value);
    double freed = statusMegabytes("VmRSS");
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    double idle = statusMegabytes("VmRSS");
    double simdjsonMs = median(simdjsonTimes), valueMs = median(valueTimes);
    double ratio = valueMs / simdjsonMs;
    std::printf("\n%.1f MB JSON document (median of 21): simdjson warm parse %.2f ms, into values %.2f ms: %.2fx\n",
                static_cast<double>(text.size()) / 1e6, simdjsonMs, valueMs, ratio);
    std::printf(
        "resident after the read: %.0f MB with the tree held, %.0f MB once freed, %.0f MB 3.5 s later "
        "(large-text parser released); peak %.0f MB\n",
        held, freed, idle, statusMegabytes("VmHWM"));
    bool met = ratio <= 3;
    std::printf("goal (into values <= 3x simdjson's warm parse for a 5 MB document): %s\n", met ? "met" : "NOT met");
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    core::Paths::setApplicationFolderName("core_bench");
    core::ProgramEnd programEnd;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    reportGoal();
    return 0;
}
