#include "libs/bindings/HSMediumStyleDateValueTransformer.h"

#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <mutex>
#include <string>

CORE_DEFINE_CLASS(HSMediumStyleDateValueTransformer, core::ValueTransformer)

namespace {

// One formatter for every instance, made on the first transformation. ICU
// formatters are not safe to share between threads, so its use is guarded.
struct SharedFormatter {
    std::mutex mutex;
    UDateFormat* format = nullptr;
};

SharedFormatter& sharedFormatter() {
    static SharedFormatter* shared = [] {
        auto* s = new SharedFormatter();  // kept for the process: one formatter serves every transformer
        UErrorCode status = U_ZERO_ERROR;
        s->format = udat_open(UDAT_NONE, UDAT_MEDIUM, nullptr, nullptr, -1, nullptr, -1, &status);
        if (U_FAILURE(status)) s->format = nullptr;
        return s;
    }();
    return *shared;
}

}  // namespace

core::Value HSMediumStyleDateValueTransformer::transformedValue(const core::Value& value) const {
    if (!value.isDate()) return core::Value();
    SharedFormatter& shared = sharedFormatter();
    std::lock_guard lock(shared.mutex);
    if (!shared.format) return core::Value();
    UErrorCode status = U_ZERO_ERROR;
    UChar buffer[128];
    int32_t length = udat_format(shared.format, value.date().secondsSince1970 * 1000.0, buffer, 128, nullptr, &status);
    if (U_FAILURE(status) || length > 128) return core::Value();
    char utf8[512];
    int32_t utf8Length = 0;
    u_strToUTF8(utf8, sizeof utf8, &utf8Length, buffer, length, &status);
    if (U_FAILURE(status)) return core::Value();
    return core::Value(std::string(utf8, static_cast<std::size_t>(utf8Length)));
}
