/*
 * Runs one decoder worker to completion and hands back its result and error. Its completion block
 * records what it delivers, and the main run loop is pumped until that block has run. The run
 * aborts through KESTREL_FUZZ_CHECK when the block is not called exactly once, or when a failure
 * also comes with resources.
 */
#include "fuzz/DecodeOnce.h"

#include "fuzz/FuzzTarget.h"
#include "platform/core/threads/RunLoop.h"

namespace fuzz {

Decoded decodeOnce(RUDDecoderWorker& worker) {
    int calls = 0;
    Decoded decoded;
    worker.decodeWithCompletionBlock([&](const core::Value& result, core::ErrorPtr failure) {
        ++calls;
        decoded.resources = result;
        decoded.error = std::move(failure);
    });
    // The loop is pumped until the block has run or the limit of 30 passes; a second call made
    // during the same pumping still raises calls above 1.
    bool done = core::RunLoop::main().runUntil([&] { return calls > 0; }, 30);
    KESTREL_FUZZ_CHECK(done && calls == 1, "the decoder completes once");
    if (decoded.error) KESTREL_FUZZ_CHECK(decoded.resources.isNil(), "a failed decode gives no resources");
    return decoded;
}

}  // namespace fuzz
