#pragma once
// The project's fuzz targets. Each is one function that reads an input of
// any bytes and returns 0; it aborts when the code under test breaks one of
// its own rules, so that libFuzzer records the input as a crash and the
// replay test (tests/fuzz) fails on it.
//
// A target's source ends with KESTREL_FUZZ_TARGET(function): in a fuzz
// build (kestrel_fuzz_target in fuzz/CMakeLists.txt) that makes the
// function libFuzzer's entry point; elsewhere it adds nothing, so the replay
// test links the same sources and feeds them the kept inputs of
// tests/fixtures/fuzz/<name>/.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Aborts with the broken rule when `condition` does not hold.
#define KESTREL_FUZZ_CHECK(condition, rule)                                         \
    do {                                                                            \
        if (!(condition)) {                                                         \
            std::fprintf(stderr, "fuzz check failed: %s (%s)\n", rule, #condition); \
            std::abort();                                                           \
        }                                                                           \
    } while (0)

#ifdef KESTREL_FUZZ_ENTRY_POINT
#define KESTREL_FUZZ_TARGET(function) \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return function(data, size); }
#else
#define KESTREL_FUZZ_TARGET(function)
#endif

namespace fuzz {

// JSON text to core::Value, and the writer's text read back.
int jsonToValues(const std::uint8_t* data, std::size_t size);
// An XML document parsed and walked through the element layer.
int xmlDocument(const std::uint8_t* data, std::size_t size);
// A URL reference resolved against a base ("BASE\nREFERENCE", or a
// reference alone against a few fixed bases).
int urlResolution(const std::uint8_t* data, std::size_t size);
// An XML answer through the Atom decoder of the pipeline.
int atomDecoder(const std::uint8_t* data, std::size_t size);
// A JSON answer through the radio service's decoder.
int radioDecoder(const std::uint8_t* data, std::size_t size);
// An answer body through the HTTP fetcher's content decoder.
int contentDecoder(const std::uint8_t* data, std::size_t size);
// A JSON answer of the news service through the pipeline to a saved store.
int newsPipeline(const std::uint8_t* data, std::size_t size);
// Image file bytes through gfx and the remote images' decoder.
int imageDecoders(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
