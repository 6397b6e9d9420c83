/*
 * Reads a worker class's registration class functions and keeps the parser and decoder tables. A
 * scan turns each conforming class into records: one per content type and one per path expression.
 * Records are stored in per-key vectors, with a strictly higher priority replacing an existing
 * one. URL lookups compile every stored path expression through a shared, mutex-guarded cache and
 * test it against the URL's trimmed path, so each expression is compiled at most once per process.
 */
#include "libs/pipeline/registry/RUDRegistrationScan.h"

#include <glib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "libs/plugins/HSPluginLoader.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/formats/URL.h"

namespace rud {

std::int32_t registrationPriority(const core::Class& cls) {
    // A missing or non-numeric answer reads as 0, the default priority.
    if (!cls.answersClassFunction("registrationPriority")) return 0;
    core::Value v = cls.callClassFunction("registrationPriority");
    return v.isNumber() ? static_cast<std::int32_t>(v.integerValue()) : 0;
}

std::vector<std::string> registrationKeys(const core::Class& cls, std::string_view single, std::string_view list) {
    std::vector<std::string> keys;
    auto add = [&keys](const core::Value& v) {
        // Duplicates are dropped while keeping first-seen order: single "a" and list ["a","b"]
        // give {"a","b"}.
        if (v.isString() && std::find(keys.begin(), keys.end(), v.string()) == keys.end()) keys.push_back(v.string());
    };
    if (cls.answersClassFunction(single)) add(cls.callClassFunction(single));
    if (cls.answersClassFunction(list)) {
        core::Value many = cls.callClassFunction(list);
        // Only arrays and sets are walked; any other answer from the list function contributes
        // nothing.
        if (many.isArray()) {
            for (const auto& v : many.array()) add(v);
        } else if (many.isSet()) {
            for (const auto& v : many.set()) add(v);
        }
    }
    return keys;
}

namespace {

// Compiled patterns are immutable and shared between threads (GLib's
// regular expressions, which the process has loaded already; a match keeps
// its state in a match of its own).
struct PatternCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<GRegex>, std::less<>> patterns;
};

std::shared_ptr<GRegex> compiled(const std::string& expression) {
    // A function-local static, so it is created on first use. The lock is held during compilation
    // as well, so two threads never compile the same expression twice.
    static PatternCache cache;
    std::lock_guard lock(cache.mutex);
    auto it = cache.patterns.find(expression);
    if (it != cache.patterns.end()) return it->second;
    GError* error = nullptr;
    std::shared_ptr<GRegex> pattern(g_regex_new(expression.c_str(), GRegexCompileFlags(0), GRegexMatchFlags(0), &error),
                                    [](GRegex* regex) {
                                        if (regex) g_regex_unref(regex);
                                    });
    // A failed compile is cached as a null pattern, so the expression is logged only the first
    // time and then simply never matches.
    if (!pattern.get()) {
        CORE_LOG("invalid path expression %@: %@", expression, std::string(error ? error->message : "unknown error"));
        pattern.reset();
    }
    g_clear_error(&error);
    cache.patterns.emplace(expression, pattern);
    return pattern;
}

}  // namespace

bool pathMatches(const std::string& expression, std::string_view path) {
    auto pattern = compiled(expression);
    if (!pattern) return false;
    // Searched as text: bytes that are not UTF-8 read as replacement
    // characters, so that a path of any bytes is still looked at.
    if (g_utf8_validate_len(path.data(), path.size(), nullptr))
        return g_regex_match_full(pattern.get(), path.data(), static_cast<gssize>(path.size()), 0, GRegexMatchFlags(0),
                                  nullptr, nullptr);
    // The repaired copy is NUL-terminated and owned here, so it is matched by plain g_regex_match
    // and freed right after.
    gchar* text = g_utf8_make_valid(path.data(), static_cast<gssize>(path.size()));
    bool found = g_regex_match(pattern.get(), text, GRegexMatchFlags(0), nullptr);
    g_free(text);
    return found;
}

std::string registryPath(const core::URL& url) {
    std::string path = url.path();
    // A single "/" is kept, so the root stays "/", while "/stations/" becomes "/stations".
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

void ContentRegistryTable::scan(std::string_view protocol) {
    for (const core::Class* cls : HSPluginLoader::classesConformingTo(protocol)) {
        // One record is reused for all keys of a class. The other key is cleared each time, so add
        // files each record in exactly one table.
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
// Deduplicates by whichever string member `key` selects, so content types and paths share the same
// replacement rule.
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
    // A record with both keys set would go into both tables; an empty key is never stored.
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
    // Every path record is tested, not only the first match. A later match wins only with a
    // strictly higher priority, so equal priorities keep registration order.
    for (const auto& record : byPath_) {
        if (!pathMatches(record.urlPath, path)) continue;
        if (!kept || record.priority > kept->priority) kept = &record;
    }
    return kept ? core::Class::named(kept->workerClassName) : nullptr;
}

}  // namespace rud
