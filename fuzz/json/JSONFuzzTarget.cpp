// JSON text to core::Value. A text that parses gives a value whose written
// form is valid JSON again, and reads back to the same written form; a text
// that does not parse gives nil and an error.

#include <string>
#include <string_view>

#include "fuzz/FuzzTarget.h"
#include "platform/core/formats/JSON.h"

namespace fuzz {

int jsonToValues(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    core::ErrorPtr error;
    core::Value value = core::JSON::parse(text, &error);
    if (error) {
        KESTREL_FUZZ_CHECK(value.isNil(), "a refused text gives nil");
        return 0;
    }
    std::string written = core::JSON::write(value);
    core::ErrorPtr again;
    core::Value reread = core::JSON::parse(written, &again);
    KESTREL_FUZZ_CHECK(!again, "the writer's text is valid JSON");
    KESTREL_FUZZ_CHECK(core::JSON::write(reread) == written, "the written form reads back to itself");
    return 0;
}

}  // namespace fuzz

KESTREL_FUZZ_TARGET(fuzz::jsonToValues)
