#include "libs/pipeline/registry/RUDRegistrationScan.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "libs/plugins/HSPluginLoader.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/formats/URL.h"

namespace rud {

std::int32_t registrationPriority(const core::Class& cls) {
    if (!cls.answersClassFunction("registrationPriority")) return 0;
    core::Value v = cls.callClassFunction("registrationPriority");
    return v.isNumber() ? static_cast<std::int32_t>(v.integerValue()) : 0;
}

std::vector<std::string> registrationKeys(const core::Class& cls, std::string_view single, std::string_view list) {
    std::vector<std::string> keys;
    auto add = [&keys](const core::Value& v) {
        if (v.isString() && std::find(keys.begin(), keys.end(), v.string()) == keys.end()) keys.push_back(v.string());
    };
    if (cls.answersClassFunction(single)) add(cls.callClassFunction(single));
    if (cls.answersClassFunction(list)) {
        core::Value many = cls.callClassFunction(list);
        if (many.isArray()) {
            for (const auto& v : many.array()) add(v);
        } else if (many.isSet()) {
            for (const auto& v : many.set()) add(v);
        }
    }
    return keys;
}

namespace {

// Compiled patterns are immutable and shared between threads; each match
// makes its own matcher, which is not.
struct PatternCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<icu::RegexPattern>, std::less<>> patterns;
};

std::shared_ptr<icu::RegexPattern> compiled(const std::string& expression) {
    static PatternCache cache;
    std::lock_guard lock(cache.mutex);
    auto it = cache.patterns.find(expression);
    if (it != cache.patterns.end()) return it->second;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::shared_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(expression), 0, parseError, status));
    if (U_FAILURE(status)) {
        CORE_LOG("invalid path expression %@: %@", expression, std::string(u_errorName(status)));
        pattern.reset();
    }
    cache.patterns.emplace(expression, pattern);
    return pattern;
}

}  // namespace

bool pathMatches(const std::string& expression, std::string_view path) {
    auto pattern = compiled(expression);
    if (!pattern) return false;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(path.data(), static_cast<int32_t>(path.size())));
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status)) return false;
    bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

std::string registryPath(const core::URL& url) {
    std::string path = url.path();
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

void ContentRegistryTable::scan(std::string_view protocol) {
    for (const core::Class* cls : HSPluginLoader::classesConformingTo(protocol)) {
        RUDContentRegistrationInfo info;
        info.workerClassName = cls->name();
        info.priority = registrationPriority(*cls);
        for (const auto& type : registrationKeys(*cls, "supportedContentType", "supportedContentTypes")) {
            info.contentType = type;
            info.urlPath.clear();
            add(info);
        }
        for (const auto& path : registrationKeys(*cls, "supportedURLPath", "supportedURLPaths")) {
            info.contentType.clear();
            info.urlPath = path;
            add(info);
        }
    }
}

namespace {
void store(std::vector<RUDContentRegistrationInfo>& mapping, const RUDContentRegistrationInfo& info,
           const std::string RUDContentRegistrationInfo::*key) {
    for (auto& stored : mapping) {
        if (stored.*key != info.*key) continue;
        if (stored.priority < info.priority) stored = info;
        return;
    }
    mapping.push_back(info);
}
}  // namespace

void ContentRegistryTable::add(const RUDContentRegistrationInfo& info) {
    if (!info.contentType.empty()) store(byContentType_, info, &RUDContentRegistrationInfo::contentType);
    if (!info.urlPath.empty()) store(byPath_, info, &RUDContentRegistrationInfo::urlPath);
}

const core::Class* ContentRegistryTable::classForContentType(std::string_view contentType) const {
    for (const auto& record : byContentType_)
        if (record.contentType == contentType) return core::Class::named(record.workerClassName);
    return nullptr;
}

const core::Class* ContentRegistryTable::classForURL(const core::URL& url) const {
    std::string path = registryPath(url);
    const RUDContentRegistrationInfo* kept = nullptr;
    for (const auto& record : byPath_) {
        if (!pathMatches(record.urlPath, path)) continue;
        if (!kept || record.priority > kept->priority) kept = &record;
    }
    return kept ? core::Class::named(kept->workerClassName) : nullptr;
}

}  // namespace rud
