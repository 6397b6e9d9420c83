#pragma once
// The harness the decoder targets share: one decoder worker run with its
// completion on the main run loop, checked against the rules every decoder
// keeps (it completes once; a failed decode gives no resources).

#include "libs/pipeline/decode/RUDDecoderWorker.h"

namespace fuzz {

struct Decoded {
    core::Value resources;
    core::ErrorPtr error;
};

// Runs `worker` (its document set) until it completes; aborts when it
// breaks one of the rules above.
Decoded decodeOnce(RUDDecoderWorker& worker);

}  // namespace fuzz
